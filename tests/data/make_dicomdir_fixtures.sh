#!/usr/bin/env bash
# Builds the DICOMDIR fixtures into the folder given as the only argument, with Debian's DICOM
# toolkits as independent makers (the program never links or reads them). Exits 77 when a tool
# is missing, so callers can skip.
#
#   make_dicomdir_fixtures.sh OUT
#
# OUT/tree           2 patients, 3 studies, 6 series, 11 image files in nested folders, made
#                    with dump2dcm from the table below (upper-case names of at most 8
#                    characters, as on a disc)
# OUT/dcmmkdir       the same files with a DICOMDIR written by dcmmkdir
# OUT/gdcmgendir     the same files with a DICOMDIR written by gdcmgendir
# OUT/lower          the same files with lower-case names and ISO 9660 ";1" forms, the
#                    DICOMDIR of dcmmkdir (upper-case file IDs)
# OUT/unordered      the same files with a DICOMDIR made with dump2dcm whose records are not
#                    depth first (all PATIENT records, then all STUDY records, ...) and whose
#                    offsets are right
# The oracle programs the tests run on the fixtures (dciodvfy, dcdirdmp) are checked for too.
set -euo pipefail

out=${1:?usage: make_dicomdir_fixtures.sh OUT}
for tool in dump2dcm dcmdump dcmmkdir gdcmgendir dciodvfy dcdirdmp python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_dicomdir_fixtures.sh: $tool is not installed" >&2
        exit 77
    fi
done
mkdir -p "$out/tree"

# path | patient name | patient id | study uid suffix | study date | study id | study description |
# series uid suffix | series number | modality | series description | instance number
images=(
    "IMG0|ROE^JANE|P002|3|20230105|S3|HEAD|31|1|MR|AX T1|1"
    "PAT1/STU1/SER10/IM1|DOE^JOHN|P001|1|20220101|S1|CHEST|11|10|CT|LUNG|3"
    "PAT1/STU1/SER10/IM2|DOE^JOHN|P001|1|20220101|S1|CHEST|11|10|CT|LUNG|1"
    "PAT1/STU1/SER10/IM3|DOE^JOHN|P001|1|20220101|S1|CHEST|11|10|CT|LUNG|2"
    "PAT1/STU1/SER2/IM1|DOE^JOHN|P001|1|20220101|S1|CHEST|12|2|CT|SCOUT|1"
    "PAT1/STU1/SER9/IM1|DOE^JOHN|P001|1|20220101|S1|CHEST|13|9|CT|MEDIAST|1"
    "PAT1/STU2/A/B/IM1|DOE^JOHN|P001|2|20220202|S2|ABDOMEN|21|1|CT|ABD|2"
    "PAT1/STU2/A/B/IM2|DOE^JOHN|P001|2|20220202|S2|ABDOMEN|21|1|CT|ABD|1"
    "PAT2/IM1|ROE^JANE|P002|3|20230105|S3|HEAD|31|1|MR|AX T1|2"
    "PAT2/IM2|ROE^JANE|P002|3|20230105|S3|HEAD|32|2|MR|SAG T2|1"
    "PAT2/SUB/IM3|ROE^JANE|P002|3|20230105|S3|HEAD|32|2|MR|SAG T2|2"
)

root=1.2.826.0.1.3680043.10.1234
n=0
for row in "${images[@]}"; do
    IFS='|' read -r path name id study date studyid studydesc series number modality seriesdesc instance <<<"$row"
    n=$((n + 1))
    if [[ $modality == CT ]]; then class=1.2.840.10008.5.1.4.1.1.2; else class=1.2.840.10008.5.1.4.1.1.4; fi
    mkdir -p "$out/tree/$(dirname "$path")"
    dump=$(mktemp)
    cat >"$dump" <<DUMP
(0002,0001) OB 00\\01
(0002,0002) UI [$class]
(0002,0003) UI [$root.3.$n]
(0002,0010) UI [1.2.840.10008.1.2.1]
(0008,0008) CS [ORIGINAL\\PRIMARY\\AXIAL]
(0008,0016) UI [$class]
(0008,0018) UI [$root.3.$n]
(0008,0020) DA [$date]
(0008,0023) DA [$date]
(0008,0030) TM [101500]
(0008,0033) TM [1016$(printf '%02d' $n)]
(0008,0050) SH [ACC$study]
(0008,0060) CS [$modality]
(0008,0070) LO [ORVEK FIXTURES]
(0008,0090) PN [HOUSE^G]
(0008,1030) LO [$studydesc]
(0008,103e) LO [$seriesdesc]
(0010,0010) PN [$name]
(0010,0020) LO [$id]
(0010,0030) DA [19700101]
(0010,0040) CS [O]
(0018,0015) CS [$studydesc]
(0020,000d) UI [$root.1.$study]
(0020,000e) UI [$root.2.$series]
(0020,0010) SH [$studyid]
(0020,0011) IS [$number]
(0020,0013) IS [$instance]
(0028,0002) US 1
(0028,0004) CS [MONOCHROME2]
(0028,0010) US 4
(0028,0011) US 4
(0028,0100) US 16
(0028,0101) US 12
(0028,0102) US 11
(0028,0103) US 0
(7fe0,0010) OW 0000\\0001\\0002\\0003\\0004\\0005\\0006\\0007\\0008\\0009\\000a\\000b\\000c\\000d\\000e\\$(printf '%04x' $n)
DUMP
    dump2dcm -q "$dump" "$out/tree/$path"
    rm -f "$dump"
done

copy() { rm -rf "$out/$1"; cp -r "$out/tree" "$out/$1"; }

copy dcmmkdir
(cd "$out/dcmmkdir" && dcmmkdir -q +r +D DICOMDIR IMG0 PAT1 PAT2)

copy gdcmgendir
(cd "$out/gdcmgendir" && gdcmgendir -i . -o DICOMDIR -r >/dev/null)

# Lower-case names, the DICOMDIR still naming them in upper case; IMG0 as "img0;1", the
# folder SUB as "sub." (ISO 9660 forms).
copy lower
(cd "$out/lower" && dcmmkdir -q +r +D DICOMDIR IMG0 PAT1 PAT2)
(cd "$out/lower" && find . -depth -mindepth 1 ! -name DICOMDIR | while read -r entry; do
    base=$(basename "$entry")
    lower=$(echo "$base" | tr 'A-Z' 'a-z')
    case $base in
    IMG0) lower='img0;1' ;;
    SUB) lower='sub.' ;;
    esac
    [[ $base != "$lower" ]] && mv "$entry" "$(dirname "$entry")/$lower"
done)

# A DICOMDIR whose records come level by level: dump2dcm writes it twice, first with zero
# offsets to learn where each record lands (dcmdump reports the offsets), then with the
# offsets filled in.
copy unordered
python3 - "$out/unordered" <<'PY'
import os, subprocess, sys, re
folder = sys.argv[1]
tree = []  # (level, type, attributes, children)
def image_attrs(path):
    dump = subprocess.run(["dcmdump", "-q", "+L", os.path.join(folder, path)], capture_output=True, text=True).stdout
    def value(tag):
        m = re.search(r"^\(" + tag + r"\) \S\S \[([^\]]*)\]", dump, re.M)
        return m.group(1) if m else ""
    return value
paths = []
for dirpath, dirs, files in os.walk(folder):
    for f in files:
        paths.append(os.path.relpath(os.path.join(dirpath, f), folder))
patients = {}
for path in sorted(paths):
    v = image_attrs(path)
    p = patients.setdefault(v("0010,0020"), {"name": v("0010,0010"), "id": v("0010,0020"), "studies": {}})
    s = p["studies"].setdefault(v("0020,000d"), {"uid": v("0020,000d"), "date": v("0008,0020"), "time": v("0008,0030"),
                                                  "sid": v("0020,0010"), "desc": v("0008,1030"), "acc": v("0008,0050"), "series": {}})
    r = s["series"].setdefault(v("0020,000e"), {"uid": v("0020,000e"), "num": v("0020,0011"), "mod": v("0008,0060"), "images": []})
    r["images"].append({"id": path.replace("/", "\\"), "cls": v("0008,0016"), "inst": v("0008,0018"), "num": v("0020,0013")})
# Records level by level; each knows its children.
records = []
def add(kind, elements):
    records.append({"kind": kind, "elements": elements, "next": None, "lower": None})
    return len(records) - 1
levels = [[], [], [], []]
for p in patients.values():
    pi = add("PATIENT", [("0010,0010", "PN", p["name"]), ("0010,0020", "LO", p["id"])])
    levels[0].append((pi, None))
    for s in p["studies"].values():
        si = add("STUDY", [("0008,0020", "DA", s["date"]), ("0008,0030", "TM", s["time"]), ("0008,0050", "SH", s["acc"]),
                           ("0008,1030", "LO", s["desc"]), ("0020,000d", "UI", s["uid"]), ("0020,0010", "SH", s["sid"])])
        levels[1].append((si, pi))
        for r in s["series"].values():
            ri = add("SERIES", [("0008,0060", "CS", r["mod"]), ("0020,000e", "UI", r["uid"]), ("0020,0011", "IS", r["num"])])
            levels[2].append((ri, si))
            for im in r["images"]:
                ii = add("IMAGE", [("0004,1500", "CS", im["id"]), ("0004,1510", "UI", im["cls"]), ("0004,1511", "UI", im["inst"]),
                                   ("0004,1512", "UI", "1.2.840.10008.1.2.1"), ("0020,0013", "IS", im["num"])])
                levels[3].append((ii, ri))
order = [i for level in levels for i, _ in level]
parent = {i: p for level in levels for i, p in level}
def dump(offsets):
    pos = {index: offsets[k] for k, index in enumerate(order)} if offsets else {i: 0 for i in order}
    children = {}
    for i in order:
        children.setdefault(parent[i], []).append(i)
    nxt, low = {}, {}
    for siblings in children.values():
        for a, b in zip(siblings, siblings[1:] + [None]):
            nxt[a] = pos[b] if b is not None else 0
    for i in order:
        low[i] = pos[children[i][0]] if i in children else 0
    lines = ["(0002,0001) OB 00\\01", "(0002,0002) UI [1.2.840.10008.1.3.10]", "(0002,0003) UI [1.2.826.0.1.3680043.10.1234.9]",
             "(0002,0010) UI [1.2.840.10008.1.2.1]", "(0004,1130) CS [UNORDERED]",
             "(0004,1200) up %d" % pos[levels[0][0][0]], "(0004,1202) up %d" % pos[levels[0][-1][0]], "(0004,1212) US 0", "(0004,1220) SQ"]
    for i in order:
        r = records[i]
        lines += ["(fffe,e000) na", "(0004,1400) up %d" % nxt[i], "(0004,1410) US 65535", "(0004,1420) up %d" % low[i],
                  "(0004,1430) CS [%s]" % r["kind"]]
        lines += ["(%s) %s [%s]" % e for e in r["elements"]]
        lines += ["(fffe,e00d) na"]
    lines += ["(fffe,e0dd) na"]
    return "\n".join(lines) + "\n"
target = os.path.join(folder, "DICOMDIR")
def write(text):
    with open(target + ".dump", "w") as f:
        f.write(text)
    subprocess.run(["dump2dcm", "-q", "+E", target + ".dump", target], check=True)
    os.remove(target + ".dump")
write(dump(None))
shown = subprocess.run(["dcmdump", "-q", target], capture_output=True, text=True).stdout
offsets = [int(m) for m in re.findall(r"Directory Record\" \S+ #=\d+\s+# .*\n?.*?offset=\$(\d+)", shown)]
if len(offsets) != len(order):
    offsets = [int(m) for m in re.findall(r"offset=\$(\d+)", shown)]
if len(offsets) != len(order):
    sys.exit("dcmdump gave %d record offsets for %d records" % (len(offsets), len(order)))
write(dump(offsets))
PY
