// The document's loading roads: one file through the four loaders, one series of a DICOMDIR,
// and the completion steps every successful load ends with.
#include "app/OrvekDicomDoc.h"

#include "app/MainFrame.h"
#include "app/OrvekDicomApp.h"
#include "dialogs/WaitBoxes.h"
#include "pixel/DicomFile.h"
#include "pixel/Jpeg2000PictureLoader.h"
#include "pixel/MCImage.h"
#include "pixel/Tiff16Loader.h"
#include "platform/RegularFile.h"
#include "series/DicomSeries.h"
#include "series/SeriesHooks.h"
#include "ui/ProductName.h"
#include "ui/UserOptions.h"
#include "ui/WaitCursor.h"
#include "views/MprView.h"
#include "views/OrvekDicomView.h"
#include "views/SeriesView.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace {

// The file name's extension from its last '.', lower case; empty when the name has none.
QString ExtensionOf(const QString& path)
{
    // Only the last path component is searched, so a dot in a folder name doesn't count. The
    // result keeps its dot: "scan.TIF" gives ".tif".
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// A loader hands its image to the series as a secondary capture; true when the series' current
// frame then has an image.
bool LoadImageIntoSeries(std::unique_ptr<MCImage> image, const QString& path, CDicomSeries& series)
{
    // A null image is how the TIFF and JPEG 2000 loaders pass on a failed decode, so it is tested
    // before the pointer is used. The series gets a bare pointer; ownership stays here and the
    // image is destroyed on return.
    if (!image || !series.CreateFromBitmap(image.get(), path))
        return false;
    CDicomFrame* frame = series.GetCurrentFrame();
    return frame && frame->GetImage();
}

bool LoadTiffIntoSeries(const QString& path, CDicomSeries& series)
{
    // The extension decides before any decoding, so a file with another name costs nothing here
    // and falls through to the next loader in OpenImageFile.
    const QString extension = ExtensionOf(path);
    if (extension != QLatin1String(".tif") && extension != QLatin1String(".tiff"))
        return false;
    return LoadImageIntoSeries(std::unique_ptr<MCImage>(LoadTiff16Image(path)), path, series);
}

bool LoadPictureIntoSeries(const QString& path, CDicomSeries& series)
{
    // There is no extension test here, unlike in the TIFF and JPEG 2000 loaders. The file is
    // declared before the reader because the reader uses it as its device and must not outlive it.
    QFile file;
    if (!platform::OpenRegularFile(path, file))
        return false;
    QImageReader reader(&file);
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return false;
    return LoadImageIntoSeries(std::make_unique<MCImage>(picture), path, series);
}

bool LoadJpeg2000IntoSeries(const QString& path, CDicomSeries& series)
{
    const QString extension = ExtensionOf(path);
    if (extension != QLatin1String(".jp2") && extension != QLatin1String(".j2k"))
        return false;
    return LoadImageIntoSeries(std::unique_ptr<MCImage>(LoadJpeg2000Image(path)), path, series);
}

bool FirstFrameHasImage(const CDicomSeries& series)
{
    // Looks at frame 0, not at the current frame that LoadImageIntoSeries tests. A series without
    // frames gives false.
    CDicomFrame* first = series.GetFrameCount() > 0 ? series.GetFrame(0) : nullptr;
    return first && first->GetImage();
}

// Patient name, then " - " and the series description, else the study description, when that
// is not blank; the description as stored.
QString DescribedTitle(const QString& patient, const QString& seriesDescription, const QString& studyDescription)
{
    // Trimming is only for the test. With patient "A", a series description of two spaces and
    // study "Chest", the title is "A - Chest".
    if (!seriesDescription.trimmed().isEmpty())
        return patient + QStringLiteral(" - ") + seriesDescription;
    if (!studyDescription.trimmed().isEmpty())
        return patient + QStringLiteral(" - ") + studyDescription;
    return patient;
}

QString TitleFromFiles(const CDicomSeries& series)
{
    // A single file is titled by its file name, while several files share a title built from the
    // first one's patient and descriptions. Without any file the title is empty.
    const CDicomFile* first = series.GetDistinctFile(0);
    if (!first)
        return QString();
    if (series.GetFileCount() == 1)
        return first->GetFileName();
    return DescribedTitle(first->GetPatientName(), first->GetSeriesDescription(), first->GetStudyDescription());
}

QString TitleFromRecord(const CDicomDirSeries* record)
{
    if (!record)
        return QString();
    // Follows the same rule as TitleFromFiles, but reads the directory record: a lone image gives
    // its path, several give the described title.
    if (record->m_Images.size() == 1)
        return record->GetImagePath(0);
    return DescribedTitle(record->GetPatientName(), record->GetSeriesDescription(), record->GetStudyDescription());
}

// So one window setting is valid on every frame: the union of the frames' limits.
void UnifyWindowLimits(CDicomSeries& series)
{
    // Tells the first usable frame from the later ones. Without it the starting zeros would join
    // the union: centre limits 100..200 and 300..400 must give 100..400, not 0..400.
    bool any = false;
    int32_t centreMin = 0, centreMax = 0, widthMin = 0, widthMax = 0;
    for (int i = 0; i < series.GetFrameCount(); ++i) {
        const CDicomFrame* frame = series.GetFrame(i);
        if (!frame)
            continue;
        centreMin = any ? std::min(centreMin, frame->m_nCenterMin) : frame->m_nCenterMin;
        centreMax = any ? std::max(centreMax, frame->m_nCenterMax) : frame->m_nCenterMax;
        widthMin = any ? std::min(widthMin, frame->m_nWidthMin) : frame->m_nWidthMin;
        widthMax = any ? std::max(widthMax, frame->m_nWidthMax) : frame->m_nWidthMax;
        any = true;
    }
    // A second pass is needed because the union is known only after every frame has been read.
    // Null frames are skipped in both passes.
    for (int i = 0; i < series.GetFrameCount(); ++i) {
        if (CDicomFrame* frame = series.GetFrame(i)) {
            frame->m_nCenterMin = centreMin;
            frame->m_nCenterMax = centreMax;
            frame->m_nWidthMin = widthMin;
            frame->m_nWidthMax = widthMax;
        }
    }
}

} // namespace

// Tries the loaders in turn on one series object and stops at the first that succeeds. The series
// belongs to this method until AddLoadedSeries takes it, so a failed load returns false with the
// document's list untouched.
bool COrvekDicomDoc::OpenImageFile(const QString& path)
{
    auto series = std::make_unique<CDicomSeries>();
    {
        CWaitCursor wait;
        // The order matters: DICOM comes first, then TIFF by extension, then the general picture
        // reader, and JPEG 2000 last, again by extension. A TIFF that the 16-bit loader turns down
        // still gets its chance with the picture reader.
        if (!series->LoadFile(path) && !LoadTiffIntoSeries(path, *series) && !LoadPictureIntoSeries(path, *series) &&
            !LoadJpeg2000IntoSeries(path, *series))
            return false;
    }
    if (!FirstFrameHasImage(*series))
        return false;
    // Title and folder are read before the call because the move leaves the local pointer null.
    const QString title = TitleFromFiles(*series);
    const QString folder = series->GetFolder();
    AddLoadedSeries(std::move(series), title, folder, false);
    return true;
}

// Loads one series, addressed by its patient, study and series indices, into a new object that
// shares the given directory. Like OpenImageFile, it adds nothing to the document unless the first
// frame has an image.
bool COrvekDicomDoc::OpenSeriesFromDicomDir(const CDicomDir& dicomDir, int patient, int study, int seriesIndex,
                                            CFilePrefetch* prefetch)
{
    auto series = std::make_unique<CDicomSeries>();
    const CDicomDirSeries* record = nullptr;
    {
        CWaitCursor wait;
        // The tree must be shared before the load, which receives only indices and finds its
        // records through the series' own directory.
        series->m_DicomDir.Share(dicomDir);
        if (series->LoadFromDicomDir(patient, study, seriesIndex, prefetch))
            record = series->m_DicomDir.GetCurrentSeries();
    }
    // The record is set only after a successful load, so a null record also stands for a failed
    // one.
    if (!record || !FirstFrameHasImage(*series))
        return false;
    const QString title = TitleFromRecord(record);
    const QString folder = record->GetBaseFolder();
    AddLoadedSeries(std::move(series), title, folder, true);
    return true;
}

bool COrvekDicomDoc::OpenSeriesOfCurrentDicomDir(int patient, int study, int seriesIndex)
{
    CDicomSeries* current = GetSeriesAtCurrentIndex();
    if (!current)
        return false;
    // Negative indices are refused before the casts below, where -1 would turn into 4294967295.
    if (patient < 0 || study < 0 || seriesIndex < 0)
        return false;
    // A series whose instance UID is already in the document is not loaded twice. If no record is
    // found, this check is skipped and the load itself decides the result.
    if (const CDicomDirSeries* record = current->m_DicomDir.GetSeries(uint32_t(patient), uint32_t(study), uint32_t(seriesIndex)))
        for (const auto& loaded : m_Series)
            if (loaded && loaded->GetSeriesInstanceUid() == record->GetSeriesInstanceUid())
                return false;
    // The new series shares the tree before the load, so the current series may change meanwhile.
    return OpenSeriesFromDicomDir(current->m_DicomDir, patient, study, seriesIndex);
}

// Links in whichever direction the new series calls for: a localizer is attached to the other
// series of its study, and any other CT series receives the localizers already loaded. The outcome
// therefore doesn't depend on which was opened first. Series that are not CT, or have no current
// file, are left alone.
void COrvekDicomDoc::LinkScoutSeries(CDicomSeries& series)
{
    const CDicomFile* file = series.IsCT() ? series.GetCurrentFile() : nullptr;
    if (!file)
        return;
    if (ContainsLocalizerWord(file->GetImageType())) {
        for (const auto& other : m_Series)
            if (other && other.get() != &series && other->IsSameStudy(&series))
                other->AttachScoutFromSeries(&series);
        return;
    }
    // The loop doesn't stop at the first match, so each localizer of the study is offered to the
    // new series.
    for (const auto& other : m_Series) {
        if (!other || other.get() == &series || !other->IsSameStudy(&series))
            continue;
        const CDicomFile* otherFile = other->GetCurrentFile();
        if (otherFile && ContainsLocalizerWord(otherFile->GetImageType()))
            series.AttachScoutFromSeries(other.get());
    }
}

// Builds the volumes only while an MPR view is shown and the current series qualifies: CT, MR or
// volume ultrasound with at least five frames. Otherwise it returns without touching anything.
void COrvekDicomDoc::BuildMprVolumes(bool force)
{
    CMPRView* mpr = m_pTabView ? m_pTabView->ShownMprView() : nullptr;
    CDicomSeries* series = GetSeriesAtCurrentIndex();
    if (!mpr || !series)
        return;
    const CDicomFile* first = series->GetDistinctFile(0);
    const bool volume = series->IsCT() || series->IsMR() || (series->IsUS() && first && first->IsUltrasoundVolume());
    if (!volume || series->GetFrameCount() <= 4 || m_bBuildingMprVolumes)
        return;
    // Guards against re-entry: the message pump below can run handlers that lead back here, and
    // such a nested call returns at the test above.
    m_bBuildingMprVolumes = true;
    {
        CWaitCursor wait;
        CDlgWait box(QStringLiteral("Creating Coronal And Sagittal Volumes"), m_pMainFrame);
        box.show();
        // One pump without user input lets the box paint before the build holds the thread;
        // the series is looked up again after it.
        const int id = series->m_nSerialNumber;
        {
            PumpScope pumping(*this);
            PumpLoadMessages();
        }
        // The current series may have changed during the pump, so the old pointer is not reused.
        // The serial number confirms that it is still the same series; if not, nothing is built.
        series = GetSeriesAtCurrentIndex();
        if (series && series->m_nSerialNumber == id)
            series->BuildMprSeries(force);
    }
    // Cleared before the view is told, so that a build requested from there is not turned away.
    // The view is fetched again because another one may be shown after the pump.
    m_bBuildingMprVolumes = false;
    if (CMPRView* shown = m_pTabView ? m_pTabView->ShownMprView() : nullptr)
        shown->OnSeriesChanged(true);
}

// Takes ownership of a loaded series and finishes it: its settings are prepared first, then it
// joins the list, is linked to scouts, announced and finally shown. Later steps rely on it already
// being in the list.
void COrvekDicomDoc::AddLoadedSeries(std::unique_ptr<CDicomSeries> series, const QString& title, const QString& folder,
                                     bool fromDicomDir)
{
    if (!series)
        return;
    // The magic wand's tolerance suits the image's depth: wide for 16-bit grey, narrow else.
    CDicomFrame* first = series->GetFrame(0);
    const MCImage* image = first ? first->GetImage() : nullptr;
    // A 16-bit image with a colour palette counts as narrow, because its stored values are palette
    // indices and not grey levels.
    const bool wideGrey = image && image->m_pBuffer && image->m_pBuffer->bits == 16 && !image->HasColorPalette();
    series->m_nRegionTolerance = wideGrey ? 100 : 10;
    series->ApplyPickToCurrentFrame();
    UnifyWindowLimits(*series);

    // The title serves the document's own uses; the main window's caption stays the product name.
    m_strTitle = title;
    // Only a load that finds the path empty sets it; later series change the title but leave the
    // path.
    if (m_strPathName.isEmpty())
        m_strPathName = folder + PathSafeTitle(title);
    const int id = series->m_nSerialNumber;
    // The pointer is null after the move, but the series itself stays at the same heap address, so
    // this reference remains valid even if the list reallocates.
    CDicomSeries& added = *series;
    m_Series.push_back(std::move(series));
    if (fromDicomDir && !added.m_pScoutSeries)
        LinkScoutSeries(added);
    Q_EMIT SeriesAdded(id);
    // The series view places the new series in a free tile and makes it current.
    if (!g_pOptions || g_pOptions->m_bLoadSeriesAutomatically) {
        if (CSeriesView* view = FindSeriesView())
            view->ShowSeriesInFreeTile(&added, false);
    } else {
        UpdateMainFrameStatus(true);
    }
}
