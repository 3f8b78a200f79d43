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
    const char* path = std::getenv("DICOM_PROBE");
    return path ? QString::fromLocal8Bit(path) : QString();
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

} // namespace testsupport
