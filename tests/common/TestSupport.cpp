/*
 * Runs outside programs for the tests, supplies their fixtures and decides what a missing tool
 * means. MakeFixtures first looks for a run made beforehand and otherwise starts the script
 * itself; both ways end in TakeScriptResult, which turns the exit code into a usable folder or an
 * error. The tool checks rest on ToolInstalled, and MissingToolFails chooses between a failure and
 * a skip, both here and in the header's macros.
 */
#include "TestSupport.h"

#include "pixel/MCImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray PixelBytes(const MCImage* image)
{
    if (!image || !image->m_pBuffer)
        return {};
    return QByteArray(reinterpret_cast<const char*>(image->GetPixels()), qsizetype(image->m_pBuffer->pixelBytes));
}

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An existing file is emptied, because WriteOnly truncates.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

ToolRun RunTool(const QString& program, const QStringList& args)
{
    ToolRun run;
    QProcess process;
    process.start(program, args);
    // Also false when the program could not be started. The result then keeps its exit code of -1
    // and empty outputs, and the QProcess destructor kills a program that is still running.
    if (!process.waitForFinished(60000))
        return run;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // A crashed program gives -1 too, but what it wrote before is kept.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString DataPath(const QString& relative)
{
    return QDir(QStringLiteral(ORVEK_TEST_DATA_DIR)).filePath(relative);
}

QString ProbePath()
{
    // The build tree's probe, unless the environment names another.
    if (const char* path = std::getenv("DICOM_PROBE"))
        return QString::fromLocal8Bit(path);
    return QStringLiteral(ORVEK_PROBE_PATH);
}

int RunProbe(const QStringList& args, QByteArray* out, QByteArray* err)
{
    QProcess process;
    process.start(ProbePath(), args);
    // On this path the caller's out and err keep their former contents.
    if (!process.waitForFinished(120000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool LocaleAvailable(const char* name)
{
    // Copied into a string, because later setlocale calls may overwrite the buffer behind the
    // returned pointer. The probing call below really switches the locale, so it has to be put
    // back.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, saved.c_str());
    return ok;
}

QString MadeFixtures::Folder(QString* why) const
{
    // Written on success as well, so a reused string does not keep an old reason.
    if (why)
        *why = error;
    return folder;
}

QString MadeFixtures::Path(const QString& name) const
{
    return QDir(Folder()).filePath(name);
}

namespace {

// Fills the result from the script's exit code (-1: it did not end normally) and output.
void TakeScriptResult(const QString& script, int exitCode, const QString& output, MadeFixtures* made)
{
    if (exitCode == 0)
        return;
    made->toolsMissing = exitCode == 77;
    // Output that already starts with the script's name is not prefixed a second time.
    made->error = output.startsWith(script) ? output : script + QStringLiteral(": ") + output;
    // Made() tests only the folder, so clearing it is what marks the failure.
    made->folder.clear();
}

// The run that make_fixture_folder.sh made for the whole test run, when CTest hands it to this
// test (ORVEK_FIXTURES_<STEM> names its folder) and the run is there: STEM.status holds the
// script's exit code on its first line, then its output; STEM/ the fixtures.
bool TakeSharedRun(const QString& script, MadeFixtures* made)
{
    // The stem names three things: for a script a.sh it is the end of the variable
    // ORVEK_FIXTURES_a, the file a.status and the folder a.
    const QString stem = QFileInfo(script).completeBaseName();
    const QString root = qEnvironmentVariable(qPrintable(QStringLiteral("ORVEK_FIXTURES_") + stem));
    if (root.isEmpty())
        return false;
    QFile status(QDir(root).filePath(stem + QStringLiteral(".status")));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool isNumber = false;
    const int exitCode = status.readLine().trimmed().toInt(&isNumber);
    // An empty or garbled status file counts as no shared run, and MakeFixtures then runs the
    // script itself.
    if (!isNumber)
        return false;
    // Set before TakeScriptResult, which clears it again if the script failed.
    made->folder = QDir(root).filePath(stem);
    TakeScriptResult(script, exitCode, QString::fromLocal8Bit(status.readAll()).trimmed(), made);
    return true;
}

} // namespace

MadeFixtures MakeFixtures(const QString& script, const QString& folderPrefix, int timeoutMs)
{
    MadeFixtures made;
    // owned stays null here, so destroying the result leaves the shared folder for the other
    // tests.
    if (TakeSharedRun(script, &made))
        return made;
    made.owned = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + folderPrefix + QStringLiteral("-XXXXXX"));
    if (!made.owned->isValid()) {
        made.error = QStringLiteral("no temporary folder for the fixtures");
        made.owned.reset();
        return made;
    }
    made.folder = made.owned->path();
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("bash"), {DataPath(script), made.folder});
    const bool finished = run.waitForFinished(timeoutMs);
    const QString output = QString::fromLocal8Bit(run.readAll()).trimmed();
    if (!finished || run.exitStatus() != QProcess::NormalExit)
        TakeScriptResult(script, -1, output, &made);
    else
        TakeScriptResult(script, run.exitCode(), output, &made);
    // Deletes a half-filled folder at once; the error text survives.
    if (!made.Made())
        made.owned.reset();
    return made;
}

bool MissingToolFails()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1";
}

std::string MissingToolFailure(const std::string& what)
{
    return what + ": with CI=true every outside tool the tests use must be present "
                  "(scripts/setup.sh installs them); unset CI to skip these tests instead";
}

bool ToolInstalled(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

std::string MissingTools(std::initializer_list<const char*> names)
{
    std::string missing;
    for (const char* name : names) {
        if (ToolInstalled(name))
            continue;
        if (!missing.empty())
            missing += ", ";
        missing += name;
    }
    return missing;
}

bool ProbeBuilt()
{
    return QFileInfo(ProbePath()).isExecutable();
}

bool OptionalToolInstalled(const char* name, const char* check)
{
    if (ToolInstalled(name))
        return true;
    const std::string why = std::string(name) + " is not installed";
    if (MissingToolFails())
        ADD_FAILURE() << MissingToolFailure(why);
    else
        std::printf("%s: %s is skipped\n", why.c_str(), check);
    // ADD_FAILURE does not end the test, so the caller gets false in both cases and must leave the
    // check out itself.
    return false;
}

} // namespace testsupport
