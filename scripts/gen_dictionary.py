#!/usr/bin/env python3
"""Writes src/dicom/DicomDictionaryTable.cpp, the data dictionary compiled into the program,
and checks a built dictionary against the registry of data elements.

    gen_dictionary.py [--output FILE]   write the table source (default: the one in the tree)
    gen_dictionary.py --check PROBE     compare the rows `PROBE dict` prints with the registry

Names and VRs come from the machine-readable registry of data elements shipped with pydicom
(Debian package python3-pydicom, run with /usr/bin/python3). Only this script reads it; the
program compiles the generated source, which is committed. The check exits with 77 (a skipped
test for CTest) when pydicom is not installed.
"""

import argparse
import os
import subprocess
import sys

SKIPPED = 77

# The tags of the table, group by group, in stored order (element numbers in hexadecimal).
# Repeating groups are held once under their first group: curves 5000, waveforms 5400,
# overlays 6000.
TAGS = """
0002: 0000 0001 0002 0003 0010 0012 0013 0016 0100 0102
0004: 0000 1130 1141 1142 1200 1202 1212 1220 1400 1410 1420 1430 1432 1500 1504 1510 1511 1512
      1600
0008: 0000 0001 0005 0008 0010 0012 0013 0014 0016 0018 001A 001B 0020 0021 0022 0023 0024 0025
      002A 0030 0031 0032 0033 0034 0035 0040 0041 0042 0050 0052 0054 0058 0060 0061 0064 0068
      0070 0080 0081 0082 0090 0092 0094 0096 0100 0102 0103 0104 0105 0106 0107 010B 010C 010D
      010F 0110 0112 0114 0115 0116 0201 1000 1010 1030 1032 103E 1040 1048 1049 1050 1052 1060
      1062 1070 1072 1080 1084 1090 1100 1110 1111 1115 1120 1125 1130 1140 1145 114A 114B 1150
      1155 1160 1195 1197 1198 1199 1200 1250 2110 2111 2112 2120 2122 2124 2128 2129 212A 2130
      2132 2142 2143 2144 2200 2204 2208 2218 2220 2228 2229 2230 2240 2242 2244 2246 3001 3010
      4000 9007 9092 9121 9123 9124 9154 9205 9206 9207 9208 9209 9215 9237
0010: 0000 0010 0020 0021 0022 0030 0032 0040 0050 0101 0102 1000 1001 1002 1005 1010 1020 1030
      1040 1060 1080 1081 1090 2000 2110 2150 2152 2154 2160 2180 21A0 21B0 21C0 21D0 21F0 2201
      2202 2203 2292 2293 2294 2295 2296 2297 2298 2299 4000
0012: 0010 0020 0021 0030 0031 0040 0042 0050 0051 0060 0062 0063 0064 0071 0072
0018: 0000 0010 0012 0014 0015 0020 0021 0022 0023 0024 0025 0026 0027 0028 0029 002A 0031 0034
      0035 0036 0037 0038 0039 0040 0050 0060 0070 0071 0072 0073 0074 0075 0080 0081 0082 0083
      0084 0085 0086 0087 0088 0089 0090 0091 0093 0094 0095 1000 1002 1003 1004 1005 1006 1007
      1008 1010 1011 1012 1014 1016 1017 1018 1019 101A 101B 1020 1022 1023 1030 1040 1041 1042
      1043 1044 1045 1046 1047 1048 1049 1050 1060 1061 1062 1063 1064 1065 1066 1067 1068 1069
      106A 106C 106E 1070 1071 1072 1073 1074 1075 1076 1077 1080 1081 1082 1083 1084 1085 1086
      1088 1090 1094 1100 1110 1111 1114 1120 1121 1130 1131 1134 1135 1136 1137 1138 113A 1140
      1141 1142 1143 1144 1145 1147 1149 1150 1151 1152 1153 1154 1155 115A 115E 1160 1161 1162
      1164 1166 1170 1180 1181 1182 1183 1184 1190 1191 11A0 11A2 1200 1201 1210 1242 1243 1244
      1250 1251 1260 1261 1300 1301 1302 1310 1312 1314 1315 1316 1318 1400 1401 1402 1403 1404
      1405 1450 1460 1470 1480 1500 1508 1510 1511 1520 1521 1530 1531 1600 1602 1604 1606 1608
      1610 1612 1620 1622 1623 1700 1702 1704 1706 1708 1710 1712 1720 1800 1801 1802 1803 2001
      2002 2003 2004 2005 2006 2010 2020 2030 3100 3101 3102 3103 3104 3105 4000 5000 5010 5012
      5020 5021 5022 5024 5026 5027 5028 5029 5050 5100 5101 5210 5212 6000 6011 6012 6014 6016
      6018 601A 601C 601E 6020 6022 6024 6026 6028 602A 602C 602E 6030 6031 6032 6034 6036 6038
      603A 603C 603E 6040 6042 6044 6046 6048 604A 604C 604E 6050 6052 6054 6056 6058 605A 7000
      7001 7004 7005 7006 7008 700A 700C 700E 7010 7011 7012 7014 7016 701A 7020 7022 7024 7026
      7028 7030 7032 7034 7040 7041 7042 7044 7046 7048 704C 7050 7052 7054 7060 7062 7064 7065
      8150 8151 9004 9005 9006 9008 9009 9010 9011 9012 9014 9015 9016 9017 9018 9019 9020 9021
      9022 9024 9025 9026 9027 9028 9029 9030 9032 9033 9034 9035 9036 9037 9041 9042 9043 9044
      9045 9046 9047 9048 9049 9050 9051 9052 9053 9054 9058 9059 9060 9061 9062 9063 9064 9065
      9066 9067 9069 9070 9073 9074 9075 9076 9077 9078 9079 9080 9081 9082 9083 9084 9085 9087
      9089 9090 9091 9093 9094 9095 9098 9100 9101 9103 9104 9105 9106 9107 9112 9114 9115 9117
      9118 9119 9125 9126 9127 9147 9151 9152 9155 9159 9166 9168 9169 9170 9171 9172 9173 9174
      9175 9176 9177 9178 9179 9180 9181 9182 9183 9184 9195 9196 9197 9198 9199 9200 9214 9217
      9218 9219 9220 9226 9227 9231 9232 9234 9236 9239 9240 9241 9295 9296 9301 9302 9303 9304
      9305 9306 9307 9308 9309 9310 9311 9312 9313 9314 9315 9316 9317 9318 9319 9320 9321 9322
      9323 9324 9325 9326 9327 9328 9329 9330 9332 9333 9334 9335 9337 9338 9340 9341 9342 9343
      9344 9345 9346 9351 9352 9353 9360 9401 9402 9403 9404 9405 9406 9407 9410 9412 9417 9420
      9423 9424 9425 9426 9427 9428 9429 9430 9432 9433 9434 9435 9436 9437 9438 9439 9440 9441
      9442 9447 9449 9451 9452 9455 9456 9457 9461 9462 9463 9464 9465 9466 9467 9468 9469 9470
      9471 9472 9473 9474 9476 9477 9504 9506 9507 9508 9509 9510 9511 9514 9515 9516 9517 9524
      9525 9526 9527 9528 9530 9531 9538 9601 9602 9603 9604 9605 9606 9607 9701 9715 9716 9717
      9718 9719 9720 9721 9722 9723 9724 9725 9726 9727 9729 9732 9733 9734 9735 9736 9737 9738
      9739 9740 9749 9751 9755 9756 9758 9759 9760 9761 9762 9763 9764 9765 9766 9767 9768 9769
      9770 9771 9772 9801 9803 9804 9805 9806 9807 9808 9809 980B 980C 980D 980E 980F A001 A002
      A003
0020: 0000 000D 000E 0010 0011 0012 0013 0020 0022 0024 0026 0030 0032 0035 0037 0050 0052 0060
      0062 0070 0080 0100 0105 0110 0200 1000 1001 1002 1004 1020 1040 1041 1070 1200 1202 1204
      1206 1208 1209 3100 3401 3402 3403 3404 3405 3406 4000 5000 5002 9056 9057 9071 9072 9111
      9113 9116 9128 9153 9156 9157 9158 9161 9162 9163 9164 9165 9167 9213 9221 9222 9228 9238
      9241 9245 9246 9247 9248 9249 9250 9251 9253 9254 9255 9256 9257 9301 9302 9307 9308 9309
      930A 930C 930D 930E 930F 9310 9311 9312 9313 9421 9450 9453 9518 9529 9536
0022: 0001 0002 0003 0004 0005 0006 0007 0008 0009 000A 000B 000C 000D 000E 0010 0011 0012 0013
      0014 0015 0016 0017 0018 0019 001A 001B 001C 001D 0020 0021 0022 0030 0031 0032 0035 0036
      0037 0038 0039 0041 0042 0048 0049 004E 0055 0056 0057 0058
0028: 0000 0002 0004 0005 0006 0008 0009 0010 0011 0012 0014 0030 0031 0032 0034 0040 0050 0051
      005F 0060 0061 0062 0063 0065 0066 0068 0069 0070 0071 0080 0081 0082 0090 0091 0092 0093
      0094 0100 0101 0102 0103 0104 0105 0106 0107 0108 0109 0110 0111 0120 0121 0200 0300 0301
      0400 0401 0402 0403 0404 0700 0701 0702 0710 0720 0721 0722 0730 0740 0800 0802 0803 0804
      0808 1040 1041 1050 1051 1052 1053 1054 1055 1056 1080 1090 1100 1101 1102 1103 1199 1201
      1202 1203 1221 1222 1223 2110 2112 2114 3000 3002 3003 3004 3006 3010 3110 5000 6010 6020
      6022 6030 6040 6100 6101 6102 6110 6112 6114 6120 6190 7FE0 9001 9002 9003 9099 9108 9110
      9132 9145 9235 9411 9415 9416 9422 9443 9444 9445 9446 9454 9474
0032: 0000 000A 000C 0012 0032 0033 0034 0035 1000 1001 1010 1011 1020 1021 1030 1032 1033 1040
      1041 1050 1051 1055 1060 1064 1070 4000
0038: 0000 0004 0008 0010 0011 0016 001A 001B 001C 001D 001E 0020 0021 0030 0032 0040 0044 0050
      0060 0061 0062 0100 0300 0400 0500 4000
003A: 0004 0005 0010 001A 0020 0200 0202 0203 0205 0208 0209 020A 020C 0210 0211 0212 0213 0214
      0215 0218 021A 0220 0221 0222 0223
0040: 0000 0001 0002 0003 0004 0005 0006 0007 0008 0009 000A 0010 0011 0012 0020 0100 0220 0241
      0242 0243 0244 0245 0250 0251 0252 0253 0254 0255 0260 0270 0275 0280 0293 0294 0295 0296
      0300 0301 0302 0303 0306 0307 030E 0310 0312 0314 0316 0318 0320 0321 0324 0330 0340 0400
      050A 0550 0551 0555 0556 059A 06FA 071A 072A 073A 074A 08D8 08DA 08EA 1001 1002 1003 1004
      1005 1006 1007 1008 1009 100A 1010 1011 1101 1102 1103 1400 2001 2004 2005 2006 2007 2008
      2009 2010 2016 2017 2400 3001 4001 4002 4003 4004 4005 4006 4007 4009 4011 4015 4016 4018
      4019 4020 4021 4022 4023 4025 4026 4027 4028 4029 4030 4031 4032 4033 4034 4035 4036 4037
      8302 A010 A027 A030 A032 A040 A043 A050 A073 A075 A088 A0B0 A120 A121 A122 A123 A124 A130
      A132 A136 A138 A13A A160 A168 A170 A180 A195 A300 A30A A360 A370 A372 A375 A385 A390 A491
      A492 A493 A504 A525 A730 B020 DB00 DB06 DB07 DB0B DB0C DB0D DB73
0050: 0000 0004 0010 0014 0016 0017 0018 0019 0020
0054: 0000 0010 0011 0012 0013 0014 0015 0016 0017 0018 0020 0021 0022 0030 0031 0032 0033 0036
      0038 0050 0051 0052 0053 0060 0061 0062 0063 0070 0071 0072 0073 0080 0081 0090 0100 0101
      0200 0202 0210 0211 0220 0222 0300 0302 0304 0306 0308 0400 0410 0412 0414 1000 1001 1002
      1004 1100 1101 1102 1103 1104 1105 1200 1201 1202 1203 1210 1220 1300 1310 1311 1320 1321
      1322 1323 1324 1330 1400 1401
0060: 3000 3002 3004 3006 3008 3010 3020
0070: 0001 0002 0003 0004 0005 0006 0008 0009 0010 0011 0012 0014 0015 0020 0021 0022 0023 0024
      0041 0042 0052 0053 005A 0060 0062 0066 0067 0068 0080 0081 0082 0083 0084 0100 0101 0102
      0103 0306 0308 0309 030A 030C 030D 030F 0310 0311 0312 0314 0318 031A 031C 031E 0401 0402
      0403 0404 0405
0072: 0002 0004 0006 0008 000A 000C 000E 0010 0012 0014 0020 0022 0024 0026 0028 0030 0032 0034
      0038 003A 003C 003E 0040 0050 0052 0054 0056 0060 0062 0064 0066 0068 006A 006C 006E 0070
      0072 0074 0076 0078 007A 007C 007E 0080 0100 0102 0104 0106 0108 010A 010C 010E 0200 0202
      0203 0204 0206 0208 0210 0212 0214 0216 0218 0300 0302 0304 0306 0308 0310 0312 0314 0316
      0318 0320 0330 0400 0402 0404 0406 0500 0510 0512 0514 0516 0520 0600 0602 0604 0700 0702
      0704 0706 0710 0712 0714 0716 0717 0718
0088: 0000 0130 0140 0200 0904 0906 0910 0912
0100: 0000 0410 0420 0424 0426
0400: 0000 0005 0010 0015 0020 0100 0105 0110 0115 0120 0305 0310 0401 0402 0403 0404 0500 0510
      0520 0550 0561 0562 0563 0564 0565
2000: 0000 0010 0020 0030 0040 0050 0060 0062 0063 0065 0067 0069 006A 0500 0510
2010: 0000 0010 0030 0040 0050 0060 0080 0100 0110 0120 0130 0140 0150 015E 0160 0500 0510 0520
2020: 0000 0010 0020 0030 0110 0111 0130 0140
2030: 0000 0010 0020
2040: 0000 0010 0011 0060 0070 0080 0090 0100
2050: 0000 0010 0020 0500
2100: 0000 0010 0020 0030 0040 0050 0070 0140 0160 0170 0500
2110: 0000 0010 0020 0030 0099
2120: 0010 0050 0070
2130: 0010 0015 0030 0040 0050 0060 0080 00A0 00C0
3002: 0002 0003 0004 000A 000C 000E 0010 0011 0012 0020 0022 0024 0026 0028 0029 0030 0032
3004: 0001 0002 0004 0006 0008 000A 000C 000E 0010 0012 0014 0040 0042 0050 0052 0054 0056 0058
      0060 0062 0070 0072 0074
3006: 0002 0004 0006 0008 0009 0010 0012 0014 0016 0020 0022 0024 0026 0028 002A 002C 0030 0033
      0036 0038 0039 0040 0042 0044 0045 0046 0050 0080 0082 0084 0085 0086 0088 00A0 00A4 00A6
      00B0 00B2 00B4 00C0 00C2 00C4 00C6 00C8
300A: 0002 0003 0004 0006 0007 0009 000A 000B 000C 000E 0010 0012 0014 0016 0018 001A 0020 0021
      0022 0023 0025 0026 0027 0028 002A 002B 002C 002D 0040 0042 0043 0044 0046 0048 004A 004C
      004E 0051 0052 0053 0055 0070 0071 0078 0079 007A 007B 0080 0082 0084 0086 00A0 00A2 00A4
      00B0 00B2 00B3 00B4 00B6 00B8 00BA 00BC 00BE 00C0 00C2 00C3 00C4 00C6 00C8 00CA 00CC 00CE
      00D0 00D1 00D2 00D3 00D4 00D5 00D6 00D8 00DA 00E0 00E1 00E2 00E3 00E4 00E5 00E6 00E7 00E8
      00E9 00EA 00EB 00EC 00ED 00F0 00F2 00F4 00F5 00F6 00F8 00FA 00FC 00FE 0100 0102 0104 0106
      0107 0108 0109 010A 010C 010E 0110 0111 0112 0114 0115 0116 0118 011A 011C 011E 011F 0120
      0121 0122 0123 0124 0125 0126 0128 0129 012A 012C 012E 0130 0134 0180 0182 0184 0190 0192
      0194 0196 0198 01A0 01A2 01A4 01A6 01A8 01B0 01B2 01B4 01B6 01B8 01BA 01BC 01D0 01D2 01D4
      01D6 0200 0202 0206 0210 0212 0214 0216 0218 021A 0222 0224 0226 0228 022A 022C 022E 0230
      0232 0234 0236 0238 0240 0242 0244 0250 0260 0262 0263 0264 0266 026A 026C 0280 0282 0284
      0286 0288 028A 028C 0290 0291 0292 0294 0296 0298 029C 029E 02A0 02A2 02A4 02B0 02B2 02B3
      02B4 02B8 02BA 02C8 02D0 02D2 02D4 02D6
300C: 0002 0004 0006 0007 0008 0009 000A 000C 000E 0020 0022 0040 0042 0050 0051 0055 0060 006A
      0080 00A0 00B0 00C0 00D0 00E0 00F0
300E: 0002 0004 0005 0008
4008: 0000 0040 0042 0050 0100 0101 0102 0103 0108 0109 010A 010B 010C 0111 0112 0113 0114 0115
      0117 0118 0119 011A 0200 0202 0210 0212 0300 4000
4FFE: 0000 0001
5000: 0000 0005 0010 0020 0022 0030 0040 0103 0104 0105 0106 0110 0112 0114 2000 2002 2004 2006
      2008 200A 200C 200E 2500 2600 2610 3000
5200: 9229 9230
5400: 0100 0110 0112 1004 1006 100A 1010
6000: 0000 0010 0011 0012 0015 0022 0040 0045 0050 0051 0052 0060 0100 0102 0110 0200 1001 1100
      1101 1102 1103 1200 1201 1202 1203 1301 1302 1303 1500 3000
7FE0: 0000 0010
"""

# Rows per group; the table is checked against this on generation and on --check.
GROUP_ROWS = {
    "0002": 12, "0004": 19, "0008": 140, "0010": 47, "0012": 15, "0018": 650, "0020": 105,
    "0022": 48, "0028": 143, "0032": 26, "0038": 26, "003A": 25, "0040": 175, "0050": 9,
    "0054": 78, "0060": 7, "0070": 57, "0072": 98, "0088": 8, "0100": 5, "0400": 25,
    "2000": 15, "2010": 18, "2020": 8, "2030": 3, "2040": 8, "2050": 4, "2100": 11,
    "2110": 5, "2120": 3, "2130": 9, "3002": 17, "3004": 23, "3006": 44, "300A": 224,
    "300C": 25, "300E": 4, "4008": 28, "4FFE": 2, "5000": 26, "5200": 2, "5400": 7,
    "6000": 30, "7FE0": 2,
}
ROW_COUNT = 2236
DISTINCT_TAGS = 2229

# Element 0000 of every group that has one.
GROUP_LENGTH = ("Group Length", "UL")

# Names this table writes in a form of its own (typographic characters, older names).
OWN_NAMES = {
    "00102203": "Patient\u2019s Sex Neutered",
    "00401102": "Person\u2019s Address",
    "00401103": "Person\u2019s Telephone Numbers",
    "00188150": "Exposure Time in \u00b5S",
    "00188151": "X-Ray Tube Current in \u00b5A",
    "00209251": "R \u2013 R Interval Time Measured",
    "60001100": "Overlay Descriptor \u2013 Gray",
    "60001101": "Overlay Descriptor \u2013 Red",
    "60001102": "Overlay Descriptor \u2013 Green",
    "60001103": "Overlay Descriptor \u2013 Blue",
    "60001200": "Overlays \u2013 Gray",
    "60001201": "Overlays \u2013 Red",
    "60001202": "Overlays \u2013 Green",
    "60001203": "Overlays \u2013 Blue",
    "00203401": "Modifying Device ID",
    "00203402": "Modified Image ID",
    "7FE00010": "Frame Data",
}

# Elements whose VR is a choice and that keep the second choice as altVR: (VR, altVR).
SECOND_VR = {
    "00280104": ("SS", "US"),
    **{tag: ("US", "SS") for tag in (
        "00280105", "00280106", "00280107", "00280108", "00280109", "00280110", "00280111",
        "00280120", "00280121", "00281100", "00281101", "00281102", "00281103", "00283002",
        "00603004", "00603006")},
    "5000200C": ("OW", "OB"),
    "50003000": ("OW", "OB"),
    **{tag: ("OB", "OW") for tag in ("54000110", "54000112", "5400100A", "54001010", "7FE00010")},
}

# Other choices, settled to one VR. LUT Data and Overlay Data take OW, whose 32-bit length
# holds any size of table or plane (a US value stops at 64 KiB in explicit VR).
CHOSEN_VR = {
    "00280071": "US",
    "00283006": "OW",
    "60003000": "OW",
}

# Pixel Data Provider URL: the registry's newer VR UR is unknown to the program, which would
# write it with a short length; UT, the element's VR before UR existed, writes it soundly.
OWN_VRS = {
    "00287FE0": "UT",
}

# Rows the table holds twice or in an older meaning: each list follows the row of its key.
REPEATED_AFTER = {
    "00020001": [("00020000", None), ("00020001", None)],
    "00189022": [("00189022", None)],
    "00280404": [
        ("00280400", ("Rows For Nth Order Coefficients", "US")),
        ("00280401", ("Columns For Nth Order Coefficients", "US")),
        ("00280402", ("Coefficient Coding", "LO")),
        ("00280403", ("Coefficient Coding Pointers", "AT")),
    ],
}

NAME_BYTES = 128  # CDictionaryRow::name, NUL included


def parse_tags():
    """The distinct tags in stored order, as 8-digit upper-case hex strings."""
    tags = []
    group = None
    for line in TAGS.strip("\n").splitlines():
        if not line.startswith(" "):
            group, line = line.split(":", 1)
        tags.extend(group + element for element in line.split())
    return tags


def load_registry():
    """(DicomDictionary, RepeatersDictionary) of pydicom, or None when it is not installed."""
    try:
        from pydicom._dicom_dict import DicomDictionary, RepeatersDictionary
    except ImportError:
        return None
    return DicomDictionary, RepeatersDictionary


def registry_entry(registry, tag):
    """(VR choices, name) of the registry for a tag, or None. Masked entries ('60xx3000')
    answer for the repeating groups."""
    plain, repeaters = registry
    entry = plain.get(int(tag, 16))
    if entry is None:
        for mask, candidate in repeaters.items():
            if all(m in "xX" or m.upper() == t for m, t in zip(mask, tag)):
                entry = candidate
                break
    if entry is None:
        return None
    vr, _vm, name = entry[0], entry[1], entry[2]
    return [choice.strip() for choice in vr.split(" or ")], name


def standard_row(registry, tag):
    """The row of a tag as the registry and this table's own choices make it."""
    if tag.endswith("0000"):
        name, vr = GROUP_LENGTH
        return tag, name, vr, ""
    entry = registry_entry(registry, tag)
    if entry is None:
        raise SystemExit(f"({tag[:4]},{tag[4:]}) is not in the registry")
    choices, name = entry
    name = OWN_NAMES.get(tag, name)
    alt = ""
    if tag in SECOND_VR:
        vr, alt = SECOND_VR[tag]
    elif tag in CHOSEN_VR:
        vr = CHOSEN_VR[tag]
    elif tag in OWN_VRS:
        vr = OWN_VRS[tag]
    elif len(choices) == 1:
        vr = choices[0]
    else:
        raise SystemExit(f"({tag[:4]},{tag[4:]}) has the VR choice {choices}: settle it")
    return tag, name, vr, alt


def build_rows(registry):
    """Every row of the table in stored order: (tag, name, VR, altVR)."""
    rows = []
    for tag in parse_tags():
        rows.append(standard_row(registry, tag))
        for repeated, own in REPEATED_AFTER.get(tag, []):
            if own is None:
                rows.append(next(row for row in rows if row[0] == repeated))
            else:
                rows.append((repeated, own[0], own[1], ""))
    problems = structure_problems(rows)
    if problems:
        raise SystemExit("\n".join(problems))
    return rows


def structure_problems(rows):
    """What is wrong with the row count, the distinct tags and the group layout."""
    problems = []
    if len(rows) != ROW_COUNT:
        problems.append(f"{len(rows)} rows, expected {ROW_COUNT}")
    distinct = len({row[0] for row in rows})
    if distinct != DISTINCT_TAGS:
        problems.append(f"{distinct} distinct tags, expected {DISTINCT_TAGS}")
    groups = []
    for row in rows:
        if not groups or groups[-1][0] != row[0][:4]:
            groups.append([row[0][:4], 0])
        groups[-1][1] += 1
    if [tuple(group) for group in groups] != list(GROUP_ROWS.items()):
        problems.append(f"groups and their rows {groups} differ from {list(GROUP_ROWS.items())}")
    for tag, name, _vr, _alt in rows:
        if len(name.encode("utf-8")) >= NAME_BYTES:
            problems.append(f"({tag[:4]},{tag[4:]}) name is too long: {name}")
    return problems


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_table(rows, path):
    lines = [
        "// Generated by scripts/gen_dictionary.py from the registry of data elements: do not edit.",
        "// The data dictionary's static table in its stored order (UTF-8 names).",
        '#include "dicom/DicomDictionary.h"',
        "",
        "const CDictionaryRow g_DicomDictionaryTable[kDicomDictionaryRowCount] = {",
    ]
    for tag, name, vr, alt in rows:
        lines.append(f"    {{0x{tag[:4]}, 0x{tag[4:]}, {cpp_string(name)}, "
                     f"{cpp_string(vr)}, {cpp_string(alt)}, {{}}}},")
    lines.append("};")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def probe_rows(probe):
    """The rows `PROBE dict` prints: gggg,eeee TAB VR TAB altVR TAB name."""
    result = subprocess.run([probe, "dict"], stdout=subprocess.PIPE, check=False)
    if result.returncode != 0:
        raise SystemExit(f"{probe} dict failed with exit code {result.returncode}")
    rows = []
    for number, line in enumerate(result.stdout.decode("utf-8").split("\n")[:-1], 1):
        fields = line.split("\t")
        if len(fields) != 4 or len(fields[0]) != 9 or fields[0][4] != ",":
            raise SystemExit(f"line {number} is malformed: {line!r}")
        tag = fields[0][:4] + fields[0][5:]
        rows.append((tag, fields[3], fields[1], fields[2]))
    return rows


def own_form(tag, position, rows):
    """Whether a row is one that the table holds in a form of its own, not the registry's."""
    if tag.endswith("0000") or tag in OWN_NAMES or tag in SECOND_VR or tag in CHOSEN_VR \
            or tag in OWN_VRS:
        return True
    return any(row[0] == tag for row in rows[:position])  # a repeated row


def check(probe):
    registry = load_registry()
    if registry is None:
        print("pydicom is not installed: the dictionary is not checked against the registry")
        if os.environ.get("CI", "").strip().lower() in ("true", "1"):
            print("with CI=true every outside tool the tests use must be present (scripts/setup.sh installs them)")
            return 1
        return SKIPPED
    actual = probe_rows(probe)
    expected = build_rows(registry)
    problems = structure_problems(actual)
    for position, (got, want) in enumerate(zip(actual, expected)):
        if got != want:
            problems.append(f"row {position}: {got} instead of {want}")
    for position, (tag, name, vr, alt) in enumerate(actual):
        if own_form(tag, position, actual):
            continue
        entry = registry_entry(registry, tag)
        if entry is None or name != entry[1] or vr not in entry[0] or alt:
            problems.append(f"row {position}: {(tag, name, vr, alt)} differs from the registry's "
                            f"{entry}")
    for problem in problems[:40]:
        print(problem)
    if problems:
        print(f"{len(problems)} differences")
        return 1
    print(f"{len(actual)} rows, {len({row[0] for row in actual})} distinct tags: "
          "the table matches the registry")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--output", default=os.path.join(here, "..", "src", "dicom",
                                                         "DicomDictionaryTable.cpp"))
    parser.add_argument("--check", metavar="PROBE", help="the dicom-probe executable")
    args = parser.parse_args()
    if args.check:
        return check(args.check)
    registry = load_registry()
    if registry is None:
        raise SystemExit("pydicom is not installed (Debian package python3-pydicom)")
    write_table(build_rows(registry), args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
