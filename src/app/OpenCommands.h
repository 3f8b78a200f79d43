#pragma once
// The File menu's open commands that show a dialog of their own before they open anything, and
// File > New DICOMDIR.
#include <QString>

class CCommandTable;
class CUserOptions;
class QWidget;

// The series template of the DICOMDIR builders: the template file when the option is on.
QString DicomDirTemplatePath(const CUserOptions& options);

void RegisterOpenCommands(CCommandTable& table, const CUserOptions& options, QWidget& frame);
