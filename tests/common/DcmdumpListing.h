#pragma once
// The top-level elements of a file as dcmdump lists them, an outside oracle for element lists.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <map>

namespace testsupport {

// Tag "GGGG,EEEE" (upper-case) to its length text ("u/l" for undefined) of every top-level
// element of dcmdump's listing (items and delimiters left out); empty when dcmdump fails.
inline std::map<QString, QString> DcmdumpTopLevel(const QString& path)
{
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("+L"), path});
    dump.waitForFinished(30000);
    std::map<QString, QString> tags;
    static const QRegularExpression line(QStringLiteral(R"(^\(([0-9a-f]{4}),([0-9a-f]{4})\) .*# +(\d+|u/l),)"));
    for (const QByteArray& text : dump.readAllStandardOutput().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
        if (match.hasMatch() && match.captured(1) != QLatin1String("fffe"))
            tags[(match.captured(1) + QLatin1Char(',') + match.captured(2)).toUpper()] = match.captured(3);
    }
    return tags;
}

} // namespace testsupport
