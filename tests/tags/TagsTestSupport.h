#pragma once
// What the header and editor tests share: a prompter that records the modal dialogs it was
// asked to run, and small data sets.
#include "../dicom/DataSetBuilder.h"
#include "RecordingPrompter.h"
#include "SeriesOnDisk.h"

#include "pixel/DicomFile.h"
#include "series/DicomSeries.h"
#include "tags/CDlgDicomHeader.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tagstest {

class Prompter : public RecordingPrompter {
public:
    int RunModal(QDialog& dialog) override
    {
        opened << dialog.objectName();
        return RecordingPrompter::RunModal(dialog);
    }
    QStringList opened; // "dlg<template>" of every dialog run
};

// A file with one element of each kind the header list tells apart.
inline std::unique_ptr<CDicomFile> MixedFile()
{
    using namespace testdata;
    auto file = std::make_unique<CDicomFile>();
    Fill(*file, {
        Element(0x0008, 0x0000, "UL", Numbers<uint32_t>({40})),
        Text(0x0008, 0x0005, "CS", "ISO_IR 100"),
        Text(0x0008, 0x0008, "CS", "ORIGINAL"),
        Text(0x0008, 0x0050, "SH", "ACC1"),
        Sequence(0x0008, 0x1115, {}),
        Sequence(0x0008, 0x1140, {Item({Text(0x0008, 0x1150, "UI", "1.23")}),
                                  Item({Text(0x0008, 0x0005, "CS", "ISO_IR 100"), Text(0x0010, 0x0010, "PN", "M\xFCller"),
                                        Sequence(0x0040, 0xA730, {Item({Text(0x0040, 0xA160, "UT", "deep")})})})}),
        Text(0x0009, 0x0010, "LO", "PRIVATE"),
        Text(0x0010, 0x0010, "PN", "Doe^John"),
        Element(0x0010, 0x0030, "DA", QByteArray()),
        Text(0x0018, 0x0050, "DS", "1.0\\2.5\\-3"),
        Element(0x0028, 0x0010, "US", Numbers<uint16_t>({64, 65535})),
        Text(0x0029, 0x1010, "OB", "ab"),
        Text(0x0029, 0x1011, "", "xy"),
    });
    return file;
}

// A CT series of columns x rows frames (stored values Hounsfield + 1024) written into a
// temporary folder and loaded.
struct CtSeriesOnDisk {
    QTemporaryDir folder;
    QStringList paths;
    CDicomSeries series;
    explicit CtSeriesOnDisk(int frames = 1, int columns = 16, int rows = 12)
    {
        seriesondisk::CtSeries ct;
        ct.frames = frames;
        ct.columns = columns;
        ct.rows = rows;
        paths = seriesondisk::WriteCtSeries(folder.path(), ct);
        series.LoadFiles(paths);
    }
};

// The error lines dciodvfy reports for a file, sorted.
inline QStringList VerifierErrors(const QString& path)
{
    QProcess verify;
    verify.start(QStringLiteral("dciodvfy"), {path});
    verify.waitForFinished(30000);
    QStringList errors;
    for (const QString& line : QString::fromLatin1(verify.readAllStandardError() + verify.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Error")))
            errors << line.trimmed();
    errors.sort();
    return errors;
}

// What dciodvfy finds wrong with the saved file that it did not find with its source, apart from
// the values of the named pixel module attributes (a CT image admits only 16 bits and MONOCHROME):
// whatever else is left would be a fault of the saved file itself.
inline QStringList ErrorsAdded(const QString& source, const QString& saved)
{
    const QStringList before = VerifierErrors(source);
    QStringList added;
    for (const QString& error : VerifierErrors(saved))
        if (!before.contains(error) && !error.contains(QLatin1String("Unrecognized enumerated value")))
            added << error;
    return added;
}

// Puts the header dialog into editing mode and opens it; the Ctrl key is held as ctrl says.
inline bool StartEditing(CDlgDicomHeader& dialog, std::function<bool()> ctrl = [] { return false; })
{
    dialog.m_bEditable = 1;
    dialog.m_ControlKeyHeld = std::move(ctrl);
    return dialog.InitDialog();
}

} // namespace tagstest
