#pragma once
// The document's export commands: Edit > Copy Image, Copy Annotated Image, Copy Patient Data;
// Image > Save As Image; File > Copy To Folder (file, series) and File > Export (header text
// files, frames as JPEG, TIFF, PNG or BMP files, HTML pages of the files or of the series).
#include <QString>
#include <functional>

class CCommandTable;
class CDicomSeries;
class QWidget;

struct ExportContext {
    // The series the clipboard and Save As Image act on (the document's current series).
    std::function<CDicomSeries*()> currentSeries;
    // The series at the document's current index, which the copies and exports act on.
    std::function<CDicomSeries*()> selectedSeries;
    // The series template file of the DICOMDIR built after a copy.
    std::function<QString()> templatePath;
    QWidget* window = nullptr;  // owner of the questions
};

void RegisterExportCommands(CCommandTable& table, const ExportContext& context);
