// dicom-probe dump FILE: loads the file as the program's full load does and writes the header
// text dump of the whole data set to standard output, as the header export writes it: UTF-16LE
// with a byte-order mark, one line per element, lines ending in CR LF.
#include "ProbeCommand.h"

#include "dicom/DicomHeader.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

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
    QTextStream stream(&output);
    stream.setEncoding(QStringConverter::Utf16LE);
    stream.setGenerateByteOrderMark(true);
    const QString characterSet = header.GetSpecificCharacterSet();
    for (CDicomTag* element : header.m_Tags)
        header.WriteTagText(stream, element, -1, characterSet);
    stream.flush();
    return stream.status() == QTextStream::Ok ? 0 : probe::Fail("writing the dump failed");
}

const probe::RegisterCommand registration("dump", "FILE", DumpHeader);

} // namespace
