#pragma once
// The hexadecimal viewer fixtures (tests/data/make_hex_fixtures.sh), made once per process in
// a temporary folder.
#include <QByteArray>
#include <QString>

namespace hexfixtures {

// The fixture's path; empty when they could not be made (why says so).
QString Path(const QString& name, QString* why = nullptr);
// Whether the fixture tools are missing (a skip outside CI).
bool ToolsMissing();
QByteArray FileBytes(const QString& path);
// A temporary folder of this process for files the tests write.
QString ScratchFolder();

} // namespace hexfixtures
