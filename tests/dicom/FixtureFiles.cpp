#include "FixtureFiles.h"

#include <QDir>

namespace fixtures {

const testsupport::MadeFixtures& Made()
{
    static const testsupport::MadeFixtures made =
        testsupport::MakeFixtures(QStringLiteral("make_fixtures.sh"), QStringLiteral("orvek-fixtures"), 120000);
    return made;
}

QString Folder(QString* why)
{
    if (why)
        *why = Made().error;
    return Made().folder ? Made().folder->path() : QString();
}

QString Path(const QString& name)
{
    return QDir(Folder()).filePath(name);
}

} // namespace fixtures
