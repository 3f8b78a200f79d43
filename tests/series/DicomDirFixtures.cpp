#include "DicomDirFixtures.h"

#include <cstdlib>
#include <cstring>

namespace dicomdirfixtures {

const testsupport::MadeFixtures& Fixtures()
{
    static const testsupport::MadeFixtures made = testsupport::MakeFixtures(
        QStringLiteral("make_dicomdir_fixtures.sh"), QStringLiteral("orvek-dicomdir"));
    return made;
}

bool RunningUnderCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

} // namespace dicomdirfixtures
