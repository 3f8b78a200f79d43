#pragma once
// The reader fixtures that tests/data/make_fixtures.sh builds with Debian's DICOM toolkits. They
// are made once per test process into a temporary folder of its own (the suites run in
// parallel, twice: once under a German locale).
#include "TestSupport.h"

#include <QString>

namespace fixtures {

// The fixtures as made (or why they could not be).
const testsupport::MadeFixtures& Made();

// The folder holding the fixtures; empty when they could not be made (the reason in *why).
QString Folder(QString* why = nullptr);

// The path of one fixture, e.g. Path("ct_explicit.dcm") or Path("dicomdir/DICOMDIR").
QString Path(const QString& name);

// Skips the calling test when the toolkits are not installed (fails it under CI=true); fails it
// when they are there and the fixtures could not be made.
#define REQUIRE_FIXTURES() REQUIRE_MADE_FIXTURES(fixtures::Made())

} // namespace fixtures
