#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

QString DataPath(const QString& relative)
{
    return QDir(QStringLiteral(ORVEK_TEST_DATA_DIR)).filePath(relative);
}

QString ProbePath()
{
    // CTest names the probe; a test binary started by hand finds it in the build tree.
    if (const char* path = std::getenv("DICOM_PROBE"))
        return QString::fromLocal8Bit(path);
    return QDir(QStringLiteral(ORVEK_TEST_BINARY_DIR)).filePath(QStringLiteral("tools/dicom-probe"));
}

int RunProbe(const QStringList& args, QByteArray* out, QByteArray* err)
{
    QProcess process;
    process.start(ProbePath(), args);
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
    std::string saved = std::setlocale(LC_ALL, nullptr);
    bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, saved.c_str());
    return ok;
}

QString MadeFixtures::Folder(QString* why) const
{
    if (why)
        *why = error;
    return folder ? folder->path() : QString();
}

QString MadeFixtures::Path(const QString& name) const
{
    return QDir(Folder()).filePath(name);
}

MadeFixtures MakeFixtures(const QString& script, const QString& folderPrefix, int timeoutMs)
{
    MadeFixtures made;
    made.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + folderPrefix + QStringLiteral("-XXXXXX"));
    if (!made.folder->isValid()) {
        made.error = QStringLiteral("no temporary folder for the fixtures");
        made.folder.reset();
        return made;
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("bash"), {DataPath(script), made.folder->path()});
    const bool finished = run.waitForFinished(timeoutMs);
    const QString output = QString::fromLocal8Bit(run.readAll()).trimmed();
    if (!finished || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        made.toolsMissing = finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 77;
        made.error = output.startsWith(script) ? output : script + QStringLiteral(": ") + output;
        made.folder.reset();
    }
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
    return false;
}

} // namespace testsupport
