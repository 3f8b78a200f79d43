/*
 * Turns a path into loaded series and an image into a printable hash. A folder is sorted and split
 * into groups by series UID, each loaded as one series, while a single file goes straight to the
 * loader. Groups that fail to load are skipped, and an error is reported only if nothing at all
 * loads.
 */
#include "ProbeSeriesLoad.h"

#include "ImageDigest.h"

#include "dicom/DicomHeader.h"
#include "series/DicomSeries.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace probe {

namespace {

// A folder's regular files by name (case-insensitively, then bytewise), grouped by Series
// Instance UID in order of first appearance; files without a readable header are left out.
std::vector<QStringList> FolderSeries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoSymLinks);
    // The second comparison settles names that differ only in case, so the order does not depend
    // on how the folder is listed.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<QString> uids;
    std::vector<QStringList> groups;
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        CDicomHeader header;
        if (!header.LoadHeader(path, false) || header.m_nRows == 0)
            continue;
        const QString uid = header.GetSeriesInstanceUid();
        const auto found = std::find(uids.begin(), uids.end(), uid);
        if (found == uids.end()) {
            uids.push_back(uid);
            groups.push_back({path});
        } else {
            // uids and groups grow together, so the position found in one is the index into the
            // other.
            groups[size_t(found - uids.begin())].append(path);
        }
    }
    return groups;
}

} // namespace

std::vector<std::unique_ptr<CDicomSeries>> LoadSeriesAt(const QString& path, bool onDemand, std::string* error)
{
    std::vector<std::unique_ptr<CDicomSeries>> result;
    const QFileInfo info(path);
    if (info.isDir()) {
        for (const QStringList& files : FolderSeries(path)) {
            auto series = std::make_unique<CDicomSeries>();
            // Set before loading, so that the load already runs in the chosen mode.
            series->m_bOnDemand = onDemand;
            if (series->LoadFiles(files))
                result.push_back(std::move(series));
        }
    } else if (info.isFile()) {
        auto series = std::make_unique<CDicomSeries>();
        series->m_bOnDemand = onDemand;
        if (series->LoadFile(path))
            result.push_back(std::move(series));
    } else {
        *error = "no such file or folder: " + path.toStdString();
        return result;
    }
    // A text already in error is kept. The pointer must not be null.
    if (result.empty() && error->empty())
        *error = "no series loads from " + path.toStdString();
    return result;
}

std::string ImageHash(const MCImage* image)
{
    ImageDigest digest;
    if (!image || !DigestImage(*image, &digest))
        return "none";
    // Sixteen hexadecimal digits, zero-padded, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, digest.hash);
    return text;
}

} // namespace probe
