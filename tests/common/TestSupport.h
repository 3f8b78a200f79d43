#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QString>
#include <string>

namespace testsupport {

// Folder of committed fixtures (tests/data).
QString DataPath(const QString& relative);

// Path of the dicom-probe executable, from the DICOM_PROBE environment variable set by CTest.
QString ProbePath();

// Runs dicom-probe with the arguments; returns its exit code and fills the outputs.
int RunProbe(const QStringList& args, QByteArray* out, QByteArray* err = nullptr);

// Whether the C library accepts the given locale name (used to skip locale runs where absent).
bool LocaleAvailable(const char* name);

} // namespace testsupport
