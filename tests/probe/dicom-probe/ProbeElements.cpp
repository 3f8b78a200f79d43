// dicom-probe elements FILE: loads the file as the program's full load does and prints one line
// per element, depth first, items and fragments included:
//   DEPTH (GGGG,EEEE) VR LENGTH ["VALUE"]
// LENGTH is decimal or "undefined"; text VRs add their display text (decoded with the data set's
// Specific Character Set, written as UTF-8). Control characters in a value are written as \xHH
// so that every element stays on one line; a VR the element lacks is written as "--".
#include "ProbeCommand.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomVR.h"

#include <QByteArray>
#include <cstdio>
#include <string>

namespace {

std::string OneLine(const QByteArray& text)
{
    std::string line;
    line.reserve(static_cast<size_t>(text.size()));
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            line += escaped;
        } else {
            line += c;
        }
    }
    return line;
}

void PrintElement(const CDicomTag* element, int depth, const QString& characterSet, std::string& out)
{
    const QString vr = element->GetTagVR();
    const uint32_t length = element->GetLength();
    char head[64];
    std::snprintf(head, sizeof head, "%d (%04X,%04X) ", depth, element->m_nGroup, element->m_nElement);
    out += head;
    out += vr.isEmpty() ? std::string("--") : vr.toStdString();
    out += ' ';
    out += length == 0xFFFFFFFF ? std::string("undefined") : std::to_string(length);
    if (element->m_nGroup != 0xFFFE && vr != QLatin1String("SQ") && IsTextVR(vr))
        out += " \"" + OneLine(element->FormatTagValue(characterSet).toUtf8()) + '"';
    out += '\n';
    for (const CDicomTag* child : element->m_Children)
        PrintElement(child, depth + 1, characterSet, out);
}

int PrintElements(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("elements takes one file");
    CDicomHeader header;
    if (!header.LoadFile(QString::fromStdString(args[0]), true))
        return probe::Fail("cannot load " + args[0]);
    const QString characterSet = header.GetSpecificCharacterSet();
    std::string out;
    for (const CDicomTag* element : header.m_Tags)
        PrintElement(element, 0, characterSet, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : probe::Fail("writing to standard output failed");
}

const probe::RegisterCommand kElements("elements", "FILE", PrintElements);

} // namespace
