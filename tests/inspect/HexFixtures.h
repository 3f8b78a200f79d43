#pragma once
// The hexadecimal viewer fixtures (tests/data/make_hex_fixtures.sh), made once per process in
// a temporary folder.
#include <QByteArray>
#include <QString>
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace hexfixtures {

// The fixture's path; empty when they could not be made (why says so).
QString Path(const QString& name, QString* why = nullptr);
// Whether the fixture tools are missing (a skip outside CI).
bool ToolsMissing();
QByteArray FileBytes(const QString& path);
// A temporary folder of this process for files the tests write.
QString ScratchFolder();

} // namespace hexfixtures

// Declares `variable` as the fixture's path; skips the test when the fixture tools are missing
// (fails under CI) and fails when the fixtures could not be made otherwise.
#define HEX_FIXTURE(variable, name)                                                         \
    QString variable##Why;                                                                  \
    const QString variable = hexfixtures::Path(QString::fromLatin1(name), &variable##Why);  \
    if (variable.isEmpty()) {                                                               \
        if (hexfixtures::ToolsMissing())                                                    \
            SKIP_OR_FAIL_WITHOUT_TOOL(variable##Why.toStdString());                         \
        FAIL() << variable##Why.toStdString();                                              \
    }
