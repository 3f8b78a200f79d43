#pragma once
// The DICOMDIR fixtures that tests/data/make_dicomdir_fixtures.sh builds with Debian's DICOM
// toolkits, made once per test process into a temporary folder of its own. Where the toolkits
// are missing the tests skip, except under CI=true, where a missing oracle is a failure.
#include "TestSupport.h"

namespace dicomdirfixtures {

const testsupport::MadeFixtures& Fixtures();

inline QString Path(const QString& name)
{
    return Fixtures().Path(name);
}

#define REQUIRE_DICOMDIR_FIXTURES() REQUIRE_MADE_FIXTURES(dicomdirfixtures::Fixtures())

} // namespace dicomdirfixtures
