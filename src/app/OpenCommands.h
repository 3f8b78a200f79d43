#pragma once
// The File menu's open commands that show a dialog of their own before they open anything (Open
// File's preview file dialog of several files among them), File > New DICOMDIR, and the CD-ROM
// commands.
#include <QString>

class CCommandTable;
class COrvekDicomDoc;
class CUserOptions;
class QWidget;

// The series template of the DICOMDIR builders: the template file when the option is on.
QString DicomDirTemplatePath(const CUserOptions& options);

// The root of the optical drive the CD-ROM commands search: empty when none holds a medium (the
// command's message shown) or the choice among several was cancelled. One drive is taken
// without asking.
QString ChooseCdRomDrive(QWidget& frame);

void RegisterOpenCommands(CCommandTable& table, const CUserOptions& options, COrvekDicomDoc& document, QWidget& frame);
