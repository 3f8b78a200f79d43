#include "FixtureFiles.h"

#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace fixtures {

namespace {

struct Made {
    std::unique_ptr<QTemporaryDir> folder;
    QString error;
    bool toolsMissing = false;
};

Made MakeFixtures()
{
    Made made;
    made.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvek-fixtures-XXXXXX"));
    if (!made.folder->isValid()) {
        made.error = QStringLiteral("no temporary folder for the fixtures");
        return made;
    }
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {testsupport::DataPath(QStringLiteral("make_fixtures.sh")), made.folder->path()});
    const bool finished = script.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(script.readAll()).trimmed();
    if (!finished || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        made.toolsMissing = finished && script.exitCode() == 77;
        made.error = QStringLiteral("make_fixtures.sh: ") + output;
        made.folder.reset();
    }
    return made;
}

const Made& Fixtures()
{
    static const Made made = MakeFixtures();
    return made;
}

} // namespace

QString Folder(QString* why)
{
    const Made& made = Fixtures();
    if (why)
        *why = made.error;
    return made.folder ? made.folder->path() : QString();
}

bool ToolsMissing()
{
    return Fixtures().toolsMissing;
}

QString Path(const QString& name)
{
    return QDir(Folder()).filePath(name);
}

} // namespace fixtures
