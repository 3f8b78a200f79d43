#pragma once
// The header export: every top-level element of a data set and, nested one tab deeper, the
// elements of its sequences, one line each (CDicomHeader::WriteTagText), as UTF-16LE text that
// starts with the byte-order mark and ends its lines in CR LF. The header dialog's "Export to
// text file..." and the text export of series write through it.
#include <QByteArray>
#include <QString>

class CDicomHeader;

// The whole export as the bytes of the file.
QByteArray HeaderTextBytes(const CDicomHeader& header);
// Writes the export to path through a temporary file renamed over it, so a failed write
// leaves an existing file as it was; false when the file could not be written.
bool WriteHeaderTextFile(const CDicomHeader& header, const QString& path);

// The file name the export proposes: "%s-Header.txt" of the name before its first '.' (the
// whole name when that part is empty, then the fallback when the name is empty too).
QString ProposedHeaderTextName(const QString& name, const QString& fallback = QString());
