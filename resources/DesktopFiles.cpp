// Makes the files the desktop needs to list, start and show the program, at build time:
//
//   orvek-desktop-files TEMPLATE OUT
//
// OUT/applications/orvek-dicom.desktop   TEMPLATE with @PRODUCT_NAME@ replaced by the product name
// OUT/icons/hicolor/NxN/apps/orvek-dicom.png   the program icon at the theme's sizes
// OUT/icons/hicolor/scalable/apps/orvek-dicom.svg
#include "ui/ProductName.h"
#include "ui/ProgramIcon.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool WritePng(const QString& path, int size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ProgramIconImage(size).save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvek-desktop-files TEMPLATE OUT\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "orvek-desktop-files: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray entry = source.readAll().replace("@PRODUCT_NAME@", g_strProductName.toUtf8());
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString icons = out + QStringLiteral("/icons/hicolor/");
    bool written = WriteFile(out + QStringLiteral("/applications/orvek-dicom.desktop"), entry) &&
                   WriteFile(icons + QStringLiteral("scalable/apps/orvek-dicom.svg"), ProgramIconSvg());
    for (int size : kProgramIconSizes)
        written = written && WritePng(icons + QStringLiteral("%1x%1/apps/orvek-dicom.png").arg(size), size);
    if (!written) {
        std::fprintf(stderr, "orvek-desktop-files: cannot write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
