#pragma once
// The HTML pages of a series: one page per file, or one page for the whole series holding the
// elements every file shares; each page with its frames as JPEG pictures in a folder beside it.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CDicomFile;
class CDicomHeader;
class CDicomSeries;
class QImage;
struct AnnotationLayerChoice;

// Writes folder + base + ".html" (folder ends in '/') listing the data set's patient, study and
// top-level elements, then the non-null pictures saved as base + "_files/" + base + "_%04d.jpg"
// (the picture folder made when missing). False for a null data set or when the page could not
// be written (an existing page stays as it was).
bool ExportHtml(const QString& folder, const QString& base, const CDicomHeader* dataSet,
                const std::vector<std::unique_ptr<QImage>>& pictures);

// A copy of the first distinct file's data set (no pixel data) holding only the top-level
// elements that every distinct file has, deeply equal; null when the series has no file.
std::unique_ptr<CDicomFile> CommonElementsOfSeries(const CDicomSeries& series);

// The page of one file of the series with that file's frames, in display order, named base.
bool ExportFilePage(CDicomSeries& series, const CDicomFile& file, const QString& folder, const QString& base,
                    const AnnotationLayerChoice& layers);
// The page of the series' common elements with every frame of the series, named base; false
// also for a series without files.
bool ExportSeriesPage(CDicomSeries& series, const QString& folder, const QString& base,
                      const AnnotationLayerChoice& layers);

// One page per distinct file, its pictures the frames of that file in display order. The pages
// that could not be written.
QStringList ExportDicomToHtml(CDicomSeries& series, const QString& folder, const AnnotationLayerChoice& layers);
// One page of the common elements, named after the first distinct file, with every frame of the
// series. The page's path when it could not be written, else empty.
QString ExportSeriesToHtml(CDicomSeries& series, const QString& folder, const AnnotationLayerChoice& layers);
