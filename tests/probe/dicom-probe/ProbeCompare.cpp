// dicom-probe compare A B [OUT.html]: loads both files as the file comparison does (whole, no
// frame decoded) and prints the merged rows of their top-level elements, one line each:
//   GGGG,EEEE LEFT RIGHT COLOUR
// LEFT and RIGHT are the value texts the comparison list shows, in double quotes (UTF-8,
// control characters and '"' written as \xHH), or "-" for a side without the element; COLOUR
// is the name of the row's colour rule. A file that does not load is an absent side (every row
// "plain"). With OUT.html the comparison report is written there too, which needs both files.
#include "ProbeCommand.h"

#include "dicom/DicomTag.h"
#include "dicom/ElementRowText.h"
#include "dicom/TagListComparison.h"
#include "pixel/DicomFile.h"
#include "render/ComparisonReport.h"

#include <QByteArray>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string Quoted(const QString& text)
{
    std::string out = "\"";
    for (const char c : text.toUtf8()) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::unique_ptr<CDicomFile> LoadSide(const std::string& path)
{
    auto file = std::make_unique<CDicomFile>();
    if (!file->Load(QString::fromStdString(path), false)) {
        std::fprintf(stderr, "dicom-probe: %s does not load; that side stays empty\n", path.c_str());
        return nullptr;
    }
    return file;
}

std::string SideText(const CDicomTag* element, const QString& characterSet)
{
    return element ? Quoted(ListValueText(element->FormatTagValue(characterSet))) : std::string("-");
}

int CompareFiles(const std::vector<std::string>& args)
{
    if (args.size() != 2 && args.size() != 3)
        return probe::Fail("compare takes two files and an optional report path");
    const std::unique_ptr<CDicomFile> left = LoadSide(args[0]);
    const std::unique_ptr<CDicomFile> right = LoadSide(args[1]);
    const QString leftSet = left ? left->GetSpecificCharacterSet() : QString();
    const QString rightSet = right ? right->GetSpecificCharacterSet() : QString();
    std::string out;
    for (const TagComparisonRow& row : CompareDataSets(left.get(), right.get())) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%04X,%04X ", row.group, row.element);
        out += tag + SideText(row.left, leftSet) + ' ' + SideText(row.right, rightSet) + ' '
               + ComparisonColourName(row.colour) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0)
        return probe::Fail("writing to standard output failed");
    if (args.size() == 3) {
        if (!left || !right)
            return probe::Fail("the report needs both files");
        if (!ExportComparisonHtml(QString::fromStdString(args[2]), QString::fromStdString(args[0]), left.get(),
                                  QString::fromStdString(args[1]), right.get()))
            return probe::Fail("the report cannot be created: " + args[2]);
    }
    return 0;
}

const probe::RegisterCommand kCompare("compare", "A B [OUT.html]", CompareFiles);

} // namespace
