/*
 * Runs the fixture script on first use and hands out paths into its result. Path and ToolsMissing
 * share one function-local static, so a failed run is remembered and not retried. The file helpers
 * work independently of it.
 */
#include "HexFixtures.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace hexfixtures {

namespace {

const testsupport::MadeFixtures& Fixtures()
{
    static const testsupport::MadeFixtures made =
        testsupport::MakeFixtures(QStringLiteral("make_hex_fixtures.sh"), QStringLiteral("orvek-hex"), 60000);
    return made;
}

} // namespace

QString Path(const QString& name, QString* why)
{
    const testsupport::MadeFixtures& made = Fixtures();
    if (why)
        *why = made.error;
    if (!made.Made())
        return {};
    return made.Path(name);
}

bool ToolsMissing()
{
    return Fixtures().toolsMissing;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ScratchFolder()
{
    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/orvek-hex-scratch-XXXXXX"));
    const QString folder = scratch.path();
    // Recreates the folder if something removed it since the last call.
    QDir().mkpath(folder);
    return folder;
}

} // namespace hexfixtures
