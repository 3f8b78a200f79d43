/*
 * Runs a shell script once per process to fill a temporary folder, then hands out paths into that
 * folder. The first call of Path, ToolsMissing or ScratchFolder starts the run, and later calls
 * share its stored result, even a failed one. Path returns nothing after a failure, while
 * ScratchFolder works beside the script's output and doesn't look at the error.
 */
#include "HexFixtures.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace hexfixtures {

namespace {

struct Made {
    std::unique_ptr<QTemporaryDir> folder;
    QString error;
    bool toolsMissing = false;
};

const Made& Fixtures()
{
    static const Made made = [] {
        Made result;
        result.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvek-hex-XXXXXX"));
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"), {testsupport::DataPath(QStringLiteral("make_hex_fixtures.sh")),
                                              result.folder->filePath(QStringLiteral("fixtures"))});
        const bool finished = script.waitForFinished(60000);
        if (!finished || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
            // Exit code 77 means missing tools only when the script finished in time. The error
            // text is set for any failure, this one included, so Path returns empty either way.
            result.toolsMissing = finished && script.exitCode() == 77;
            result.error = QStringLiteral("make_hex_fixtures.sh: ") + QString::fromLocal8Bit(script.readAll());
        }
        return result;
    }();
    return made;
}

} // namespace

QString Path(const QString& name, QString* why)
{
    const Made& made = Fixtures();
    if (why)
        *why = made.error;
    if (!made.error.isEmpty())
        return {};
    return made.folder->filePath(QStringLiteral("fixtures/") + name);
}

bool ToolsMissing()
{
    return Fixtures().toolsMissing;
}

bool InCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ScratchFolder()
{
    const Made& made = Fixtures();
    const QString folder = made.folder->filePath(QStringLiteral("scratch"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace hexfixtures
