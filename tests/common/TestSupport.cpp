#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <clocale>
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

MadeFixtures MakeFixtures(const QString& script, const QString& folderPrefix)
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
    const bool finished = run.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(run.readAll()).trimmed();
    if (!finished || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        made.toolsMissing = finished && run.exitCode() == 77;
        made.error = script + QStringLiteral(": ") + output;
        made.folder.reset();
    }
    return made;
}

} // namespace testsupport
