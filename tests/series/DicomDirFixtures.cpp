/*
 * Runs the fixture script on the first call and keeps its result for the whole process.
 */
#include "DicomDirFixtures.h"

namespace dicomdirfixtures {

const testsupport::MadeFixtures& Fixtures()
{
    static const testsupport::MadeFixtures made = testsupport::MakeFixtures(
        QStringLiteral("make_dicomdir_fixtures.sh"), QStringLiteral("orvek-dicomdir"));
    return made;
}

} // namespace dicomdirfixtures
