// dicom-probe dump FILE: loads the file as the program's full load does and writes the header
// text export of the whole data set to standard output (UTF-16LE with a byte-order mark, one
// line per element, lines ending in CR LF).
// dicom-probe header-text FILE OUT: the same export written to the file OUT by the writer the
// header dialog uses.
#include "ProbeCommand.h"

#include "dicom/DicomHeader.h"
#include "dicom/HeaderTextExport.h"

#include <QFile>

namespace {

int DumpHeader(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("dump takes one file");
    CDicomHeader header;
    if (!header.LoadFile(QString::fromStdString(args[0]), true))
        return probe::Fail("cannot load " + args[0]);
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        return probe::Fail("cannot write to standard output");
    const QByteArray bytes = HeaderTextBytes(header);
    return output.write(bytes) == bytes.size() ? 0 : probe::Fail("writing the dump failed");
}

int WriteHeaderText(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return probe::Fail("header-text takes a file and an output file");
    CDicomHeader header;
    if (!header.LoadFile(QString::fromStdString(args[0]), true))
        return probe::Fail("cannot load " + args[0]);
    return WriteHeaderTextFile(header, QString::fromStdString(args[1])) ? 0 : probe::Fail("cannot write " + args[1]);
}

const probe::RegisterCommand dump("dump", "FILE", DumpHeader);
const probe::RegisterCommand headerText("header-text", "FILE OUT", WriteHeaderText);

} // namespace
