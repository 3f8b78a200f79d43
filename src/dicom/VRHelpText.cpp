/*
 * Looks up the explanatory text for a DICOM value representation by its two-letter code. The data
 * is a constant table private to this source, and one function walks it from the top and returns a
 * fresh QString built from the matching text. The codes in the table are the ones that the text
 * editors and the number list in ValueEditorRules.cpp work with. Codes edited as raw bytes there,
 * such as OB, OW and UN, have no entry and give an empty result. Nothing is written after
 * start-up, so calls need no order and share no changing state.
 */
#include "dicom/VRHelpText.h"

namespace {

// The definitions of the value representations in the wording of the DICOM standard's table
// of value representations.
const struct {
    // The key of the entry, compared in full and with case. Each code occurs once, so the order of
    // the entries does not affect the result; if a code were entered twice, the lower entry would
    // never be reached. The comma after the code matters: without it the compiler would join code
    // and text into one literal, the key would become something like "AEAE Application Entity",
    // and the text pointer would be left null.
    const char* vr;
    // One long literal, which the compiler joins from the adjacent pieces without putting anything
    // between them. Every piece therefore carries its own CR LF, and a piece that is nothing but
    // CR LF makes a blank line. Quotes and backslashes of the shown text have to be escaped. FD
    // and FL hold a single sentence without the heading of code and name that the other entries
    // start with, so a caller cannot count on the first line being a heading.
    const char* text;
} kHelpTexts[] = {
    {"AE",
     "AE Application Entity\r\n"
      "\r\n"
      "A string of characters with leading and trailing spaces (20H) being non-significant. The value made of 16 spaces, meaning \"no application name specified\", shall not be used.\r\n"
      "\r\n"
      "Default Character Repertoire excluding control characters LF, FF, CR and ESC.\r\n"
      "\r\n"
      "Length: 16 bytes maximum\r\n"},
    {"AS",
     "AS Age String\r\n"
      "\r\n"
      "A string of characters with one of the following formats -- nnnD, nnnW, nnnM, nnnY; where nnn shall contain the number of days for D,weeks for W, months for M, or years for Y.Example: \"018M\" would represent an age of 18 months.\r\n"
      "\r\n"
      "\"0\"-\"9\", \"D\", \"W\", \"M\", \"Y\" of Default Character Repertoire\r\n"
      "\r\n"
      "Length: 4 bytes fixed\r\n"},
    {"AT",
     "AT Attribute Tag\r\n"
      "\r\n"
      "Ordered pair of 16-bit unsigned integers that is the value of a Data Element Tag (Group - Element).\r\n"
      "\r\n"
      "Length: 4 bytes fixed\r\n"},
    {"CS",
     "CS Code String\r\n"
      "\r\n"
      "A string of characters with leading or trailing spaces (20H) being non-significant.\r\n"
      "\r\n"
      "Uppercase characters, \"0\"-\"9\", the SPACE character, and underscore \"_\", of the Default Character Repertoire\r\n"
      "\r\n"
      "Length: 16 bytes maximum\r\n"},
    {"DA",
     "DA Date\r\n"
      "\r\n"
      "A string of characters of the format yyyymmdd; where yyyy shall contain year, mm shall contain the month, and dd shall contain the day. This conforms to the ANSI HISPP MSDS Date common data type.\r\n"
      "Example: \"19930822\" would represent August 22, 1993.\r\n"
      "Note: For reasons of backward compatibility with versions of this standard prior to V3.0, it is recommended that implementations also support a string of characters of the format yyyy.mm.dd for this VR.\r\n"
      "\r\n"
      "\"0\"-\"9\" of Default Character Repertoire Note: For reasons specified in the previous column, implementations may wish to support the \".\" character as well.\r\n"
      "\r\n"
      "Length: 8 bytes fixed\r\n"
      "Note: For reasons specified in the previous columns, implementations may also wish to support a 10 byte fixed length as well.\r\n"},
    {"DS",
     "DS Decimal String\r\n"
      "\r\n"
      "A string of characters representing either a fixed point number or a floating point number. A fixed point number shall contain only the characters 0-9 with an optional leading \"+\" or \"-\" and an optional \".\" to mark the decimal point. A floating point number shall be conveyed as defined in ANSI X3.9, with an \"E\" or \"e\" to indicate the start of the exponent. Decimal Strings may be padded with leading or trailing spaces. Embedded spaces are not allowed.\r\n"
      "\r\n"
      "\"0\"-\"9\", \"+\", \"-\",\"E\", \"e\", \".\" of Default Character Repertoire\r\n"
      "\r\n"
      "Length: 16 bytes maximum\r\n"},
    {"DT",
     "DT Date Time\r\n"
      "\r\n"
      "The Date Time common data type. Indicates a concatenated date-time ASCII string in the format: YYYYMMDDHHMMSS.FFFFFF&ZZZZ\r\n"
      "The components of this string, from left to right, are YYYY = Year, MM = Month, DD = Day, HH = Hour, MM = Minute, SS = Second, FFFFFF = Fractional Second, & = \"+\" or \"-\", and ZZZZ = Hours and Minutes of offset. &ZZZZ is an optional suffix for plus/minus offset from Coordinated Universal Time. A component that is omitted from the string is termed a null component. Trailing null components of Date Time are ignored. Non-trailing null components are prohibited, given that the optional suffix is not considered as a component.\r\n"
      "Note: For reasons of backward compatibility with versions of this standard prior to V3.0, many existing DICOM Data Elements use the separate DA and TM VRs. Standard and Private Data Elements defined in the future should use DT, when appropriate, to be more compliant with ANSI HISPP MSDS.\r\n"
      "\r\n"
      "\"0\"-\"9\", \"+\", \"-\", \".\" of Default Character Repertoire\r\n"
      "\r\n"
      "Length: 26 bytes maximum\r\n"},
    {"FD",
     "Double precision binary floating point number represented in IEEE 754:1985 64-bit Floating Point Number Format.\r\n"},
    {"FL",
     "Single precision binary floating point number represented in IEEE 754:1985 32-bit Floating Point Number Format.\r\n"},
    {"IS",
     "IS Integer String\r\n"
      "\r\n"
      "A string of characters representing an Integer in base-10 (decimal), shall contain only the characters 0 - 9, with an optional leading \"+\" or \"-\". It may be padded with leading and/or trailing spaces. Embedded spaces are not allowed.\r\n"
      "The integer, n, represented shall be in the range:\r\n"
      "-2^31 <= n <= (2^31 - 1).\r\n"
      "\r\n"
      "\"0\"-\"9\", \"+\", \"-\" of Default Character Repertoire\r\n"
      "\r\n"
      "Length: 12 bytes maximum\r\n"},
    {"LO",
     "LO Long String\r\n"
      "\r\n"
      "A character string that may be padded with leading and/or trailing spaces. The character code 5CH (the BACKSLASH \"\\\" in ISO-IR 6) shall not be present, as it is used as the delimiter between values in multiple valued data elements. The string shall not have Control Characters except for ESC.\r\n"
      "\r\n"
      "Default Character Repertoire and/or as defined by (0008,0005).\r\n"
      "\r\n"
      "Length: 64 chars maximum\r\n"},
    {"LT",
     "LT Long Text\r\n"
      "\r\n"
      "A character string that may contain one or more paragraphs. It may contain the Graphic Character set and the Control Characters, CR, LF, FF, and ESC. It may be padded with trailing spaces, which may be ignored, but leading spaces are considered to be significant. Data Elements with this VR shall not be multi-valued and therefore character code 5CH (the BACKSLASH \"\\\" in ISO-IR 6) may be used.\r\n"
      "\r\n"
      "Default Character Repertoire and/or as defined by (0008,0005).\r\n"
      "\r\n"
      "Length: 10240 chars maximum\r\n"},
    {"PN",
     "PN Person Name\r\n"
      "\r\n"
      "A character string encoded using a 5 component convention. The character code 5CH (the BACKSLASH \"\\\" in ISO-IR 6) shall not be present, as it is used as the delimiter between values in multiple valued data elements. The string may be padded with trailing spaces. The five components in their order of occurrence are: family name complex, given name complex, middle name, name prefix, name suffix. Any of the five components may be an empty string. The component delimiter shall be the caret \"^\" character (5EH). Delimiters are required for interior null components. Trailing null components and their delimiters may be omitted. Multiple entries are permitted in each component and are encoded as natural text strings, in the format preferred by the named person.\r\n"
      "This conforms to the ANSI HISPP MSDS Person Name common data type.\r\n"
      "This group of five components is referred to as a Person Name component group.\r\n"
      "For the purpose of writing names in ideographic characters and in phonetic characters, up to 3 groups of components may be used. The delimiter for component groups shall be the equals character \"=\" (3DH). The three component groups of components in their order of occurrence are: a single-byte character representation, an ideographic representation, and a phonetic representation.\r\n"
      "Any component group may be absent, including the first component group. In this case, the person name may start with one or more \"=\" delimiters. Delimiters are required for interior null component groups. Trailing null component groups and their delimiters may be omitted.\r\n"
      "Precise semantics are defined for each component group.\r\n"
      "Examples:\r\n"
      "Rev. John Robert Quincy Adams, B.A. M.Div.\r\n"
      "\"Adams^John Robert Quincy^^Rev.^B.A. M.Div.\"\r\n"
      "[One family name; three given names; no middle name; one prefix; two suffixes.]\r\n"
      "Susan Morrison-Jones, Ph.D., Chief Executive Officer\r\n"
      "\"Morrison-Jones^Susan^^^Ph.D., Chief\tExecutive Officer\"\r\n"
      "[Two family names; one given name; no middle name; no prefix; two suffixes.]\r\n"
      "John Doe\r\n"
      "\"Doe^John\"\r\n"
      "[One family name; one given name; no middle name, prefix, or suffix. Delimiters have been omitted for the three trailing null components.]\r\n"
      "Notes:\r\n"
      "1. This five component convention is also used by HL7 as defined in ASTM E-1238-91 and further specialized by the ANSI MSDS.\r\n"
      "2. In typical American and European usage the first occurrence of \"given name\" would represent the \"first name\". The second and subsequent occurrences of the \"given name\" would typically be treated as a middle name(s). The \"middle name\" component is retained for the purpose of backward compatibility with existing standards.\r\n"
      "3. The \"Degree\" component present in ASTM E-1238-91 is absorbed into the \"Suffix\" component.\r\n"
      "4. The implementor should remain mindful of earlier usage forms which represented \"given names\" as \"first\" and \"middle\" and that translations to and from this previous typical usage may be required.\r\n"
      "5. For reasons of backward compatibility with versions of this standard prior to V3.0, person names might be considered a single family name complex (single component without \"^\" delimiters).\r\n"
      "\r\n"
      "Default Character Repertoire and/or as defined by (0008,0005) excluding Control Characters LF, FF, and CR but allowing Control Character ESC.\r\n"
      "\r\n"
      "Length: 64 chars maximum per component group\r\n"},
    {"SH",
     "SH Short String\r\n"
      "\r\n"
      "A character string that may be padded with leading and/or trailing spaces. The character code 05CH (the BACKSLASH \"\\\" in ISO-IR 6) shall not be present, as it is used as the delimiter between values for multiple data elements. The string shall not have Control Characters except ESC.\r\n"
      "\r\n"
      "Default Character Repertoire and/or as defined by (0008,0005).\r\n"
      "\r\n"
      "Length: 16 chars maximum\r\n"},
    {"SL",
     "SL Signed Long\r\n"
      "\r\n"
      "Signed binary integer 32 bits long in 2's complement form.\r\n"
      "Represents an integer, n, in the range:\r\n"
      "- 2^31 <= n <= (2^31 - 1).\r\n"},
    {"SS",
     "SS Signed Short\r\n"
      "\r\n"
      "Signed binary integer 16 bits long in 2's complement form.\r\n"
      "Represents an integer, n, in the range:\r\n"
      "- 2^15 <= n <= (2^15 - 1).\r\n"},
    {"ST",
     "ST Short Text\r\n"
      "\r\n"
      "A character string that may contain one or more paragraphs. It may contain the Graphic Character set and the Control Characters, CR, LF, FF, and ESC. It may be padded with trailing spaces, which may be ignored, but leading spaces are considered to be significant. Data Elements with this VR shall not be multi-valued and therefore character code 5CH (the BACKSLASH \"\\\" in ISO-IR 6) may be used.\r\n"
      "\r\n"
      "Default Character Repertoire and/or as defined by (0008,0005).\r\n"
      "\r\n"
      "Length: 1024 chars maximum\r\n"},
    {"TM",
     "TM Time\r\n"
      "\r\n"
      "A string of characters of the format hhmmss.frac; where hh contains hours (range \"00\" - \"23\"), mm contains minutes (range \"00\" - \"59\"), ss contains seconds (range \"00\" - \"59\"), and frac contains a fractional part of a second as small as 1 millionth of a second (range \"000000\" - \"999999\"). A 24 hour clock is assumed. Midnight can be represented by only \"0000\" since \"2400\" would violate the hour range. The string may be padded with trailing spaces. Leading and embedded spaces are not allowed. One or more of the components mm, ss, or frac may be unspecified as long as every component to the right of an unspecified component is also unspecified. If frac is unspecified the preceding \".\" may not be included. Frac shall be held to six decimal places or less to ensure its format conforms to the ANSI HISPP MSDS Time common data type.\r\n"
      "Examples:\r\n"
      "1. \"070907.0705 \" represents a time of 7 hours, 9 minutes and 7.0705 seconds.\r\n"
      "2. \"1010\" represents a time of 10 hours, and 10 minutes.\r\n"
      "3. \"021 \" is an invalid value.\r\n"
      "Notes:\r\n"
      "1. For reasons of backward compatibility with versions of this standard prior to V3.0, it is recommended that implementations also support a string of characters of the format hh:mm:ss.frac for this VR.\r\n"
      "2. See also DT VR in this table.\r\n"
      "\r\n"
      "\"0\"-\"9\", \".\" of Default Character Repertoire\r\n"
      "\r\n"
      "Length: 16 bytes maximum\r\n"},
    {"UI",
     "UI Unique Identifier (UID)\r\n"
      "\r\n"
      "A character string containing a UID that is used to uniquely identify a wide variety of items. The UID is a series of numeric components separated by the period \".\" character. If a Value Field containing one or more UIDs is an odd number of bytes in length, the Value Field shall be padded with a single trailing NULL (00H) character to ensure that the Value Field is an even number of bytes in length.\r\n"
      "\r\n"
      "\"0\"-\"9\", \".\" of Default Character Repertoire\r\n"
      "\r\n"
      "Length: 64 bytes maximum\r\n"},
    {"UL",
     "UL Unsigned Long\r\n"
      "\r\n"
      "Unsigned binary integer 32 bits long.\r\n"
      "Represents an integer, n, in the range: 0 <= n < 2^32.\r\n"},
    {"US",
     "US Unsigned Short\r\n"
      "\r\n"
      "Unsigned binary integer 16 bits long.\r\n"
      "Represents an integer, n, in the range:\r\n"
      "0 <= n < 2^16.\r\n"},
    {"UT",
     "UT Unlimited Text\r\n"
      "\r\n"
      "A character string that may contain one or more paragraphs. It may contain the Graphic Character set and the Control Characters, CR, LF, FF, and ESC. It may be padded with trailing spaces, which may be ignored, but leading spaces are considered to be significant. Data Elements with this VR shall not be multi-valued and therefore character code 5CH (the BACKSLASH \"\\\" in ISO-IR 6) may be used.\r\n"
      "\r\n"
      "Default Character Repertoire and/or as defined by (0008,0005).\r\n"
      "\r\n"
      "Length: 2^32-2 chars maximum\r\n"},
};

} // namespace

// The code must match exactly: "DA" finds the date text, while "da", "DA " with a trailing space
// and an empty string find nothing, because the argument is neither trimmed nor changed in case.
// The search is linear, so "US" is compared with twenty other codes before its own, which is cheap
// for a table of this size. The returned string has its own storage and does not point into the
// table.
QString VRHelpText(const QString& vr)
{
    // The loop takes its bounds from the array itself, so a new entry needs no count to be
    // updated. A VR added to either table of ValueEditorRules.cpp needs an entry here as well, or
    // its help comes back empty. The texts are converted as Latin-1, one character per byte; they
    // are plain ASCII now, and a character typed in as UTF-8 with several bytes would come out as
    // several wrong characters.
    for (const auto& entry : kHelpTexts)
        if (vr == QLatin1String(entry.vr))
            return QString::fromLatin1(entry.text);
    // A missing entry is not an error. The null QString also answers true to isEmpty, so a caller
    // can use that one test to find out that there is no help to show.
    return QString();
}
