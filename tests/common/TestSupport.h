#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>

class MCImage;

namespace testsupport {

// Folder of committed fixtures (tests/data).
QString DataPath(const QString& relative);

// Path of the dicom-probe executable: the build tree's, or the one the DICOM_PROBE environment
// variable names.
QString ProbePath();

// Runs dicom-probe with the arguments; returns its exit code and fills the outputs.
int RunProbe(const QStringList& args, QByteArray* out, QByteArray* err = nullptr);

// The whole file, empty when it cannot be read.
QByteArray ReadAll(const QString& path);

// The pixel bytes of an image, empty for none.
QByteArray PixelBytes(const MCImage* image);

// Makes an empty file there, with the folders above it (fails the test when it cannot).
void Touch(const QString& path);

// What an outside program did: its exit code (-1 when it did not finish normally within a
// minute) and what it wrote.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ToolRun RunTool(const QString& program, const QStringList& args);

// Whether the C library accepts the given locale name (used to skip locale runs where absent).
bool LocaleAvailable(const char* name);

// --- Outside tools (the DICOM toolkits used as oracles and fixture makers, and dicom-probe).
// A developer's machine may lack them, and then the tests that need them are skipped. On the
// continuous-integration machine (environment variable CI=true) a missing tool fails the test:
// a green run there means every check ran.

// Whether a missing tool fails the test instead of skipping it (CI=true).
bool MissingToolFails();

// The message a test fails with under CI=true when a tool is missing.
std::string MissingToolFailure(const std::string& what);

// Whether the program is on the PATH.
bool ToolInstalled(const char* name);

// The tools of the list that are not installed, e.g. "dcmdump, dciodvfy"; empty when all are.
std::string MissingTools(std::initializer_list<const char*> names);

// Whether the probe executable exists (CTest names it; by hand the build tree's is used).
bool ProbeBuilt();

// For a check inside a test that can go without the tool: whether it is installed. When it is
// not, the test fails under CI=true; otherwise a note says the check is skipped.
bool OptionalToolInstalled(const char* name, const char* check);

// Fixtures made by one of tests/data's scripts (which exit 77 when a tool they run is missing).
// Under CTest the script has run once for the whole test run, into a folder of the build tree
// (see MakeFixtures); the tests only read it.
struct MadeFixtures {
    std::unique_ptr<QTemporaryDir> owned; // the folder when this process made it
    QString folder;                       // empty when they could not be made
    QString error;
    bool toolsMissing = false; // the script exited 77: a tool it runs is not installed

    bool Made() const { return !folder.isEmpty(); }
    // The folder, empty when the script failed (the reason in *why).
    QString Folder(QString* why = nullptr) const;
    QString Path(const QString& name) const;
};

// The fixtures of the script (`bash SCRIPT FOLDER`). When the environment variable
// ORVEK_FIXTURES_<script name without .sh> names a folder holding the script's run (made by
// tests/common/make_fixture_folder.sh as a CTest fixture: STEM/ and STEM.status), that run is
// used; otherwise (a test binary started by hand) the script runs into a fresh temporary folder
// named after the prefix, removed when the result is destroyed.
MadeFixtures MakeFixtures(const QString& script, const QString& folderPrefix, int timeoutMs = 120000);

} // namespace testsupport

// Skips the calling test for the reason, or fails it under CI=true. Use only for a missing
// outside tool (or fixtures that only such a tool can make).
#define SKIP_OR_FAIL_WITHOUT_TOOL(reason)                                                          \
    do {                                                                                           \
        const std::string why_ = (reason);                                                         \
        if (testsupport::MissingToolFails())                                                       \
            FAIL() << testsupport::MissingToolFailure(why_);                                       \
        GTEST_SKIP() << why_;                                                                      \
    } while (0)

// Skips (or under CI=true fails) the calling test unless every named program is installed.
#define REQUIRE_TOOLS(...)                                                                         \
    do {                                                                                           \
        const std::string missing_ = testsupport::MissingTools({__VA_ARGS__});                     \
        if (!missing_.empty())                                                                     \
            SKIP_OR_FAIL_WITHOUT_TOOL(missing_ + " not installed");                                \
    } while (0)

// Skips (or under CI=true fails) the calling test when the fixtures' tools are missing; fails
// it when the tools are there and the fixtures could not be made.
#define REQUIRE_MADE_FIXTURES(made)                                                                \
    do {                                                                                           \
        const testsupport::MadeFixtures& made_ = (made);                                           \
        if (!made_.Made()) {                                                                       \
            if (made_.toolsMissing)                                                                \
                SKIP_OR_FAIL_WITHOUT_TOOL(made_.error.toStdString());                              \
            FAIL() << made_.error.toStdString();                                                   \
        }                                                                                          \
    } while (0)

// Skips (or under CI=true fails) the calling test unless dicom-probe is built.
#define REQUIRE_PROBE()                                                                            \
    do {                                                                                           \
        if (!testsupport::ProbeBuilt())                                                            \
            SKIP_OR_FAIL_WITHOUT_TOOL("dicom-probe is not built (" + testsupport::ProbePath().toStdString() + ")"); \
    } while (0)
