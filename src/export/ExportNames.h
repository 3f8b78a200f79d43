#pragma once
// The names exported files take after their source files.
#include <QSet>
#include <QString>
#include <map>

// The name exported files are named after: the part of the path after its last '/' (the whole
// path when that part is empty); when it has a dot followed by two or three characters at its
// end, the part before that dot, otherwise the whole name.
QString GetExportBaseName(const QString& path);

// The base names of one export run. Names made of dot-separated numbers lose their last part,
// so two sources could share a base name and the second would overwrite what the run wrote for
// the first: here a base name already given to another source gives way to the later source's
// whole file name (then to that name with "_2", "_3" ... appended). One source keeps its name
// for the whole run.
class CExportRunNames {
public:
    QString BaseFor(const QString& fileName);

private:
    std::map<QString, QString> m_BySource;
    QSet<QString> m_Taken;
};
