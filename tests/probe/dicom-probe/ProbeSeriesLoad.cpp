/*
 * Turns a path into loaded series, and an image into hash text. A folder is scanned into a
 * directory tree and a file is first read as a DICOMDIR; LoadTree then loads what either tree
 * lists. Series that fail to load are dropped, and a reason goes to error only when none is left.
 */
#include "ProbeSeriesLoad.h"

#include "ImageDigest.h"

#include "series/DicomDir.h"
#include "series/DicomSeries.h"

#include <QFileInfo>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace probe {

namespace {

// Every series of the tree, each loaded from its own copy of the tree as the document does.
void LoadTree(const CDicomDir& tree, bool onDemand, std::vector<std::unique_ptr<CDicomSeries>>& result)
{
    for (size_t p = 0; p < tree.m_Patients.size(); ++p) {
        const CDicomDirPatient& patient = *tree.m_Patients[p];
        for (size_t s = 0; s < patient.m_Studies.size(); ++s) {
            for (size_t r = 0; r < patient.m_Studies[s]->m_Series.size(); ++r) {
                auto series = std::make_unique<CDicomSeries>();
                series->m_bOnDemand = onDemand;
                // The indices below select from this copy, so it must be in place before the load.
                series->m_DicomDir.Assign(tree);
                if (series->LoadFromDicomDir(int(p), int(s), int(r)))
                    result.push_back(std::move(series));
            }
        }
    }
}

} // namespace

std::vector<std::unique_ptr<CDicomSeries>> LoadSeriesAt(const QString& path, bool onDemand, std::string* error)
{
    std::vector<std::unique_ptr<CDicomSeries>> result;
    const QFileInfo info(path);
    CDicomDir tree;
    if (info.isDir()) {
        tree.CreateFromFolder(info.absoluteFilePath(), true, QString(), false);
        LoadTree(tree, onDemand, result);
    } else if (info.isFile()) {
        tree.ReadDicomDir(info.absolutePath(), info.fileName());
        // The choice rests on patients found, so a DICOMDIR whose series all fail is not retried
        // as a single image.
        if (!tree.m_Patients.empty()) {
            LoadTree(tree, onDemand, result);
        } else {
            auto series = std::make_unique<CDicomSeries>();
            series->m_bOnDemand = onDemand;
            if (series->LoadFile(path))
                result.push_back(std::move(series));
        }
    } else {
        *error = "no such file or folder: " + path.toStdString();
        return result;
    }
    // Text already in error is kept, so callers pass an empty string, never null.
    if (result.empty() && error->empty())
        *error = "no series loads from " + path.toStdString();
    return result;
}

std::string ImageHash(const MCImage* image)
{
    ImageDigest digest;
    if (!image || !DigestImage(*image, &digest))
        return "none";
    // Sixteen zero-padded digits plus the terminator: 0x2a gives 000000000000002a.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, digest.hash);
    return text;
}

} // namespace probe
