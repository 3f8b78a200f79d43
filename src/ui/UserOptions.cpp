/*
 * Reads the user's settings from the profile into a record, and writes them back, through one list
 * of keys. VisitKeys names each key with its variable and hands both to a visitor: KeyReader fills
 * the variable, KeyWriter stores it, so reading and writing cannot drift apart. Load sets the UID
 * roots to their defaults, visits with the reader, corrects the font factors and then publishes;
 * Save only visits with the writer. The UID roots are not members but globals shared with the rest
 * of the program. The constructor loads and the destructor saves, so the profile is needed during
 * both.
 */
#include "ui/UserOptions.h"

#include "ui/ProductName.h"
#include "ui/AppServices.h"
#include "dicom/UidGenerator.h"
#include "render/RenderOptions.h"
#include "series/AnnotationOptions.h"

#include <QStandardPaths>

namespace {

// The program's own UID roots, kept before the options replace the globals.
struct DefaultUidRoots {
    // These initialisers copy the globals as they are at the moment the object is made, so it has
    // to be made before Load first assigns to them.
    QString instance = g_InstanceUidRoot;
    QString series = g_SeriesUidRoot;
    QString study = g_StudyUidRoot;
};
// The copy is made on the first call and never changes afterwards. The constructor calls this
// before Load for that reason: a first call after a stored root had been read would keep the
// user's root as the default.
const DefaultUidRoots& DefaultRoots()
{
    static const DefaultUidRoots roots;
    return roots;
}

// Both ends of the range are accepted: 12 and 80 stay, while 11 or 81 gives the fallback. The
// value is replaced, not clamped to the nearer end.
int ValidFontFactor(int value, int fallback)
{
    return value < 12 || value > 80 ? fallback : value;
}

// Reads every key with its default (the member's value at construction).
class KeyReader {
public:
    // The profile and the section name are held by reference, so both must outlive the reader.
    // Load passes the record's own m_strSection, not a temporary.
    KeyReader(MCAppServices& profile, const QString& section) : m_Profile(profile), m_Section(section) {}
    void Int(const char* key, int32_t& value) { value = m_Profile.GetProfileInt(m_Section, QString::fromLatin1(key), value); }
    // The profile stores signed integers, so the colour goes through int both ways. A colour
    // reference uses only the low 24 bits, so it stays positive: 0xFF80FF is stored as 16744703
    // and comes back unchanged.
    void Colour(const char* key, uint32_t& value)
    {
        value = static_cast<uint32_t>(m_Profile.GetProfileInt(m_Section, QString::fromLatin1(key), static_cast<int>(value)));
    }
    // Any stored number other than 0 reads as true; the writer stores only 0 or 1.
    void Bool(const char* key, bool& value)
    {
        value = m_Profile.GetProfileInt(m_Section, QString::fromLatin1(key), value ? 1 : 0) != 0;
    }
    // Only the low eight bits of the stored number are kept: 255 stays 255, 256 becomes 0 and 257
    // becomes 1.
    void Byte(const char* key, uint8_t& value)
    {
        value = static_cast<uint8_t>(m_Profile.GetProfileInt(m_Section, QString::fromLatin1(key), value) & 0xFF);
    }
    void String(const char* key, QString& value) { value = m_Profile.GetProfileString(m_Section, QString::fromLatin1(key), value); }
    void Face(const char* key, QString& value)
    {
        // The face field holds 31 characters and its terminator: a longer stored name is cut.
        value = m_Profile.GetProfileString(m_Section, QString::fromLatin1(key), value).left(31);
    }

private:
    MCAppServices& m_Profile;
    const QString& m_Section;
};

// Has the same method names and parameters as KeyReader, because VisitKeys and VisitFont are
// compiled once for each of them. The values come by non-const reference only to match the reader;
// nothing here changes them.
class KeyWriter {
public:
    KeyWriter(MCAppServices& profile, const QString& section) : m_Profile(profile), m_Section(section) {}
    void Int(const char* key, int32_t& value) { m_Profile.WriteProfileInt(m_Section, QString::fromLatin1(key), value); }
    void Colour(const char* key, uint32_t& value)
    {
        m_Profile.WriteProfileInt(m_Section, QString::fromLatin1(key), static_cast<int>(value));
    }
    void Bool(const char* key, bool& value) { m_Profile.WriteProfileInt(m_Section, QString::fromLatin1(key), value ? 1 : 0); }
    void Byte(const char* key, uint8_t& value) { m_Profile.WriteProfileInt(m_Section, QString::fromLatin1(key), value); }
    // A null string, such as a path member that was never set, is written as an empty one.
    void String(const char* key, QString& value)
    {
        m_Profile.WriteProfileString(m_Section, QString::fromLatin1(key), value.isNull() ? QString::fromLatin1("") : value);
    }
    // Written at full length: the cut to 31 characters is made on reading, so a longer name set
    // while the program runs is shortened at the next Load.
    void Face(const char* key, QString& value) { String(key, value); }

private:
    MCAppServices& m_Profile;
    const QString& m_Section;
};

// Builds each key from the prefix and a fixed ending: "Anno" gives "AnnoHeight" and "Meas" gives
// "MeasHeight", so two fonts share one section without clashing. The joined QByteArray is a
// temporary that lives until the end of the call, which is long enough because the visitors turn
// the key into a QString at once.
template <typename Visitor>
void VisitFont(Visitor& visitor, const char* prefix, OptionsFont& font)
{
    const QByteArray p(prefix);
    visitor.Int((p + "Height").constData(), font.m_nHeight);
    visitor.Int((p + "Weight").constData(), font.m_nWeight);
    visitor.Byte((p + "Italic").constData(), font.m_bItalic);
    visitor.Byte((p + "Underline").constData(), font.m_bUnderline);
    visitor.Byte((p + "StrikeOut").constData(), font.m_bStrikeOut);
    visitor.Byte((p + "CharSet1").constData(), font.m_nCharSet);
    visitor.Face((p + "CharFont").constData(), font.m_strFaceName);
}

} // namespace

// The keys in the order they are read and written.
template <typename Visitor>
void CUserOptions::VisitKeys(Visitor& v)
{
    // The texts are the names under which users' values are already stored: a renamed key leaves
    // the old value unread and the setting returns to its default. A new setting needs one line
    // here to be both read and saved, and a variable that holds its default before the visit.
    v.Int("AutoClose", m_nAutoClose);
    v.Int("AnonExports", m_nAnonExports);
    v.Colour("DAnnoColor", m_clrAnnotation);
    v.Colour("DDistColor", m_clrDistance);
    v.Colour("DAngleColor", m_clrAngle);
    v.Colour("DROIColor", m_clrRoi);
    v.String("Style", m_strStyle);
    v.Colour("DocBgColor2", m_clrDocBackground);
    v.Bool("RulersOn", m_bRulersOn);
    VisitFont(v, "Anno", m_AnnotationFont);
    VisitFont(v, "Meas", m_MeasurementFont);
    v.Int("LineWidth", m_nLineWidth);
    v.Bool("UseVfw", m_bUseVfw);
    v.Int("VideoSource", m_nVideoSource);
    v.Int("Annotation Font Factor", m_nAnnotationFontFactor);
    v.Int("Measurement Font Factor", m_nMeasurementFontFactor);
    v.Bool("OpenStudyDlg", m_bOpenStudyDlg);
    v.Bool("UpsideDown", m_bUpsideDown);
    v.Int("MiddleScroll", m_nMiddleScroll);
    v.Int("RightTool1", m_nRightTool1);
    v.Int("MiddleTool1", m_nMiddleTool1);
    v.Int("MiddleScroll1", m_nMiddleScroll1);
    v.Int("RightTool2", m_nRightTool2);
    v.Int("MiddleTool2", m_nMiddleTool2);
    v.Int("MiddleScroll2", m_nMiddleScroll2);
    v.Int("RightTool3", m_nRightTool3);
    v.Int("MiddleTool3", m_nMiddleTool3);
    v.Int("MiddleScroll3", m_nMiddleScroll3);
    v.Bool("SingleInstance", m_bSingleInstance);
    v.Bool("CloseOldFiles", m_bCloseOldFiles);
    v.Bool("UseSeriesTemplate", m_bUseSeriesTemplate);
    v.String("SeriesTemplateFile", m_strSeriesTemplateFile);
    v.Bool("UseDefaultWindow", m_bUseDefaultWindow);
    v.Int("DefaultLevel", m_nDefaultLevel);
    v.Int("DefaultWindow", m_nDefaultWindow);
    v.Int("DefaultFitPolicy", m_nDefaultFitPolicy);
    v.Int("DefaultRotation", m_nDefaultRotation);
    v.Bool("ShowDefaultAnnotations", m_bShowDefaultAnnotations);
    v.Int("DefaultFlipping", m_nDefaultFlipping);
    // Key numbers start at 1 and array indexes at 0: i = 0 serves "ExtraWin1 Type" and "Show
    // ExtraWindow1", i = 3 serves "ExtraWin4 Type" and "Show ExtraWindow4".
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        v.Int(("ExtraWin" + n + " Type").constData(), m_nExtraWinType[i]);
        v.Bool(("Show ExtraWindow" + n).constData(), m_bShowExtraWindow[i]);
    }
    v.Bool("Apply Processing To Range", m_bApplyProcessingToRange);
    v.Bool("Apply Selection To Range", m_bApplySelectionToRange);
    v.Bool("Apply Window To Range", m_bApplyWindowToRange);
    v.Bool("Apply Annotations To Range", m_bApplyAnnotationsToRange);
    v.Bool("Apply Zoom To Range", m_bApplyZoomToRange);
    v.Bool("Apply Palettes To Range", m_bApplyPalettesToRange);
    v.Bool("Show Annotations In US", m_bShowAnnotationsInUS);
    v.Bool("Show Annotations In OT", m_bShowAnnotationsInOT);
    v.Bool("UseExtDictionary", m_bUseExtDictionary);
    v.String("ExtDictionaryFile", m_strExtDictionaryFile);
    v.Int("Zoom Policy", m_nZoomPolicy);
    v.Int("Paraxial Distance", m_nParaxialDistance);
    v.Int("Paraxial Length", m_nParaxialLength);
    v.Bool("Print Header", m_bPrintHeader);
    v.String("Header", m_strHeader);
    v.Bool("Print Footer", m_bPrintFooter);
    v.String("Footer", m_strFooter);
    v.Bool("Print Header Date", m_bPrintHeaderDate);
    v.Bool("Print Header PageNum", m_bPrintHeaderPageNum);
    v.Bool("Print Footer Date", m_bPrintFooterDate);
    v.Bool("Print Footer PageNum", m_bPrintFooterPageNum);
    v.Int("Mouse Sensitivity", m_nMouseSensitivity);
    v.Int("Video Driver", m_nVideoDriver);
    v.String("Database Folder", m_strDatabaseFolder);
    v.String("Net Folder", m_strNetFolder);
    v.Bool("Use Sizes In DICOMDIR", m_bUseSizesInDicomDir);
    // The three roots are globals, so reading changes them for the whole program at once, and
    // saving stores whatever they hold at that moment.
    v.String("Instance UID Root", g_InstanceUidRoot);
    v.String("Series UID Root", g_SeriesUidRoot);
    v.String("Study UID Root", g_StudyUidRoot);
    v.Bool("Load Series Automatically", m_bLoadSeriesAutomatically);
    v.Bool("Open Transferred Data", m_bOpenTransferredData);
    v.Colour("PolylineColor", m_clrPolyline);
    v.Colour("OverlayColor", m_clrOverlay);
}

// The order matters. The default roots are captured before Load overwrites the globals, and the
// database folder, which has no initialiser in the class, gets its default before Load passes it
// on as the fallback for its key.
CUserOptions::CUserOptions(MCAppServices& profile) : m_Profile(profile)
{
    DefaultRoots();
    m_strDatabaseFolder = DefaultDatabaseFolder();
    Load();
}

CUserOptions::~CUserOptions()
{
    Save();
}

// Can be called again. A member whose key is absent is offered its current value as the default,
// not its original one; only the UID roots are first set back to the program's own.
void CUserOptions::Load()
{
    // The UID roots read with the program's own roots as their defaults.
    g_InstanceUidRoot = DefaultRoots().instance;
    g_SeriesUidRoot = DefaultRoots().series;
    g_StudyUidRoot = DefaultRoots().study;
    KeyReader reader(m_Profile, m_strSection);
    VisitKeys(reader);
    // The fallbacks 40 and 50 are the members' initial values in the class, so a number out of
    // range acts like a missing key. A change to one needs the same change to the other.
    m_nAnnotationFontFactor = ValidFontFactor(m_nAnnotationFontFactor, 40);
    m_nMeasurementFontFactor = ValidFontFactor(m_nMeasurementFontFactor, 50);
    // Comes last, so that the core receives the corrected font factors and not the stored ones.
    PublishToCore();
}

// Writes all keys, changed or not, so defaults are stored too. The font factors are not checked
// here, only when they are next loaded.
void CUserOptions::Save()
{
    KeyWriter writer(m_Profile, m_strSection);
    VisitKeys(writer);
}

// The option structs receive copies: a member changed later reaches the core only through another
// call, and Save does not make one. The fonts' style flags are bytes in the record and become bool
// here.
void CUserOptions::PublishToCore() const
{
    g_RenderOptions.annotationColour = m_clrAnnotation;
    g_RenderOptions.annotationFace = m_AnnotationFont.m_strFaceName;
    g_RenderOptions.annotationWeight = m_AnnotationFont.m_nWeight;
    g_RenderOptions.annotationItalic = m_AnnotationFont.m_bItalic != 0;
    g_RenderOptions.annotationUnderline = m_AnnotationFont.m_bUnderline != 0;
    g_RenderOptions.annotationFontFactor = m_nAnnotationFontFactor;
    g_RenderOptions.showAnnotationsInUS = m_bShowAnnotationsInUS;
    g_RenderOptions.showAnnotationsInOT = m_bShowAnnotationsInOT;
    g_RenderOptions.overlayColour = m_clrOverlay;
    g_RenderOptions.roiColour = m_clrRoi;
    g_RenderOptions.measurementFace = m_MeasurementFont.m_strFaceName;
    g_RenderOptions.measurementWeight = m_MeasurementFont.m_nWeight;
    g_RenderOptions.measurementItalic = m_MeasurementFont.m_bItalic != 0;
    g_RenderOptions.measurementUnderline = m_MeasurementFont.m_bUnderline != 0;
    // The function captures the profile's address and not this record, so it does not depend on
    // the record's lifetime. The profile must exist for as long as the function may be called. A
    // null string is passed as the default for a missing key.
    MCAppServices* profile = &m_Profile;
    g_RenderOptions.profileString = [profile](const QString& section, const QString& key) {
        return profile->GetProfileString(section, key, QString());
    };

    // The annotation items have a struct of their own, so the values both sides need are set
    // twice. A new shared value has to be added in both blocks.
    g_AnnotationOptions.annotationColour = m_clrAnnotation;
    g_AnnotationOptions.distanceColour = m_clrDistance;
    g_AnnotationOptions.angleColour = m_clrAngle;
    g_AnnotationOptions.annotationFace = m_AnnotationFont.m_strFaceName;
    g_AnnotationOptions.annotationWeight = m_AnnotationFont.m_nWeight;
    g_AnnotationOptions.annotationItalic = m_AnnotationFont.m_bItalic != 0;
    g_AnnotationOptions.annotationUnderline = m_AnnotationFont.m_bUnderline != 0;
    g_AnnotationOptions.measurementFace = m_MeasurementFont.m_strFaceName;
    g_AnnotationOptions.measurementFontFactor = m_nMeasurementFontFactor;
}

// Only forms the path, ending in '/'; no folder is made here.
QString DefaultDatabaseFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           g_strProductName + QStringLiteral("/Database/");
}

