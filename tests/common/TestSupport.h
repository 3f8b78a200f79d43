#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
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

// The fixtures a script of tests/data makes (`bash SCRIPT FOLDER`) in a new temporary folder.
struct MadeFixtures {
    std::unique_ptr<QTemporaryDir> folder; // null when the script failed
    QString error;
    bool toolsMissing = false; // the script exited 77: a toolkit it needs is not installed

    // The folder, empty when the script failed (the reason in *why).
    QString Folder(QString* why = nullptr) const;
    QString Path(const QString& name) const;
};
MadeFixtures MakeFixtures(const QString& script, const QString& folderPrefix);

} // namespace testsupport
