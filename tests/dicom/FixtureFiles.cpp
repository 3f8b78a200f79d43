#include "FixtureFiles.h"

#include "TestSupport.h"

namespace fixtures {

namespace {

const testsupport::MadeFixtures& Fixtures()
{
    static const testsupport::MadeFixtures made = testsupport::MakeFixtures(
        QStringLiteral("make_fixtures.sh"), QStringLiteral("orvek-fixtures"));
    return made;
}

} // namespace

QString Folder(QString* why)
{
    return Fixtures().Folder(why);
}

bool ToolsMissing()
{
    return Fixtures().toolsMissing;
}

QString Path(const QString& name)
{
    return Fixtures().Path(name);
}

} // namespace fixtures
