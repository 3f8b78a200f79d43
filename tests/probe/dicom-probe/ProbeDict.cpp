// dicom-probe dict: every row of the dictionary's static table in stored order, one a line:
// gggg,eeee TAB VR TAB altVR TAB name (hexadecimal upper case, name in UTF-8).
#include "ProbeCommand.h"

#include "dicom/DicomDictionary.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Takes the lowest four bits first and fills the array from its end, so the digits read high to
// low: 0x7FE0 stores '0', 'E', 'F', '7' at indexes 3 down to 0 and appends "7FE0". Leading zeros
// stay.
void AppendHex4(std::string& line, uint16_t value)
{
    char digits[4];
    for (int i = 3; i >= 0; --i, value >>= 4)
        digits[i] = "0123456789ABCDEF"[value & 0xF];
    // The array has no terminating NUL, so the length must be passed.
    line.append(digits, sizeof digits);
}

// Stops at the first NUL or after capacity bytes, so text that fills its field without a
// terminator is not read past the end.
void AppendField(std::string& line, const char* text, size_t capacity)
{
    line.append(text, strnlen(text, capacity));
}

int PrintDictionary(const std::vector<std::string>& args)
{
    if (!args.empty())
        return probe::Fail("dict takes no arguments");
    const CDicomDictionary& dictionary = g_DicomDictionary;
    std::string line;
    for (uint32_t i = 0; i < dictionary.m_nRowCount; ++i) {
        const CDictionaryRow& row = dictionary.m_pRows[i];
        // The buffer is shared by all rows; without this each line would repeat the earlier ones.
        line.clear();
        AppendHex4(line, row.group);
        line += ',';
        AppendHex4(line, row.element);
        line += '\t';
        AppendField(line, row.vr, sizeof row.vr);
        line += '\t';
        AppendField(line, row.altVR, sizeof row.altVR);
        line += '\t';
        AppendField(line, row.name, sizeof row.name);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // Flushing here lets a failure to write the rows still buffered reach the exit status.
    return std::fflush(stdout) == 0 ? 0 : probe::Fail("cannot write the rows");
}

const probe::RegisterCommand kDict("dict", "(prints the data dictionary's table)",
                                          PrintDictionary);

} // namespace
