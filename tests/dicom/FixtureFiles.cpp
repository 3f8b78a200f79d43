/*
 * Builds the fixtures by script on first use and answers every folder and path query from that one
 * result.
 */
#include "FixtureFiles.h"

namespace fixtures {

const testsupport::MadeFixtures& Made()
{
    static const testsupport::MadeFixtures made =
        testsupport::MakeFixtures(QStringLiteral("make_fixtures.sh"), QStringLiteral("orvek-fixtures"), 120000);
    return made;
}

QString Folder(QString* why)
{
    return Made().Folder(why);
}

QString Path(const QString& name)
{
    return Made().Path(name);
}

} // namespace fixtures
