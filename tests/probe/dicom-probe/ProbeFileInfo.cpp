// dicom-probe file-info PATH: opens PATH as the viewer opens it (a file, a folder or a
// DICOMDIR) and prints the File Information text of its first series as UTF-8, line ends
// "\r\n" as the dialog shows them.
#include "ProbeCommand.h"
#include "ProbeSeriesLoad.h"

#include "series/DicomSeries.h"
#include "series/FileInformationText.h"

#include <cstdio>

namespace {

int PrintFileInformation(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("file-info takes one path");
    std::string error;
    const auto series = probe::LoadSeriesAt(QString::fromStdString(args[0]), false, &error);
    if (series.empty())
        return probe::Fail(error);
    const QByteArray text = FileInformationText(*series.front()).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

const probe::RegisterCommand kFileInfo("file-info", "PATH", PrintFileInformation);

}  // namespace
