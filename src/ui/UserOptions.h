#pragma once
// Every setting of the profile section "UserOptions": read once when the record is made at
// start-up, changed in memory while the program runs, written back whole when the record is
// destroyed at exit. Booleans and colours are stored as integers; colours are Windows colour
// references 0x00BBGGRR.
#include <QString>
#include <cstdint>

class MCAppServices;

struct OptionsFont {
    int32_t m_nHeight = 12;
    int32_t m_nWeight = 400;
    uint8_t m_bItalic = 0;
    uint8_t m_bUnderline = 0;
    uint8_t m_bStrikeOut = 0;
    uint8_t m_nCharSet = 0;
    QString m_strFaceName = QStringLiteral("Verdana");  // at most 31 characters
};

class CUserOptions {
public:
    // Reads every key from the profile (which must outlive the record).
    explicit CUserOptions(MCAppServices& profile);
    // Writes every key back.
    ~CUserOptions();
    CUserOptions(const CUserOptions&) = delete;
    CUserOptions& operator=(const CUserOptions&) = delete;

    void Load();
    void Save();
    // Hands the values the core reads (corner texts, annotation items) to their option structs.
    void PublishToCore() const;

    QString m_strSection = QStringLiteral("UserOptions");
    int32_t m_nAutoClose = 0;
    int32_t m_nAnonExports = 1;
    uint32_t m_clrAnnotation = 0xFFFF;
    uint32_t m_clrDistance = 0xFFFF;
    uint32_t m_clrAngle = 0xFFFF;
    uint32_t m_clrRoi = 0xFFFF;
    uint32_t m_clrPolyline = 0x80FF;
    uint32_t m_clrOverlay = 0xFF80FF;
    QString m_strStyle = QStringLiteral("blue");
    uint32_t m_clrDocBackground = 0x505050;
    bool m_bRulersOn = false;
    bool m_bUseVfw = false;
    int32_t m_nVideoSource = 0;
    OptionsFont m_AnnotationFont;
    OptionsFont m_MeasurementFont;
    int32_t m_nLineWidth = 1;
    int32_t m_nAnnotationFontFactor = 40;
    int32_t m_nMeasurementFontFactor = 50;
    bool m_bOpenStudyDlg = false;
    bool m_bUpsideDown = false;
    int32_t m_nMiddleScroll = 2;
    int32_t m_nRightTool1 = 4, m_nMiddleTool1 = 1, m_nMiddleScroll1 = 2;
    int32_t m_nRightTool2 = 4, m_nMiddleTool2 = 0, m_nMiddleScroll2 = 2;
    int32_t m_nRightTool3 = 0, m_nMiddleTool3 = 1, m_nMiddleScroll3 = 2;
    bool m_bSingleInstance = true;
    bool m_bCloseOldFiles = false;
    bool m_bUseSeriesTemplate = false;
    QString m_strSeriesTemplateFile;
    bool m_bUseDefaultWindow = false;
    int32_t m_nDefaultLevel = 0;
    int32_t m_nDefaultWindow = 0;
    int32_t m_nDefaultFitPolicy = 0;
    int32_t m_nDefaultRotation = 0;
    bool m_bShowDefaultAnnotations = false;
    int32_t m_nDefaultFlipping = 0;
    int32_t m_nExtraWinType[4] = {1, 1, 2, 0};
    bool m_bShowExtraWindow[4] = {false, false, false, false};
    bool m_bApplyProcessingToRange = false;
    bool m_bApplySelectionToRange = false;
    bool m_bApplyWindowToRange = true;
    bool m_bApplyAnnotationsToRange = false;
    bool m_bApplyZoomToRange = true;
    bool m_bShowAnnotationsInUS = false;
    bool m_bShowAnnotationsInOT = false;
    bool m_bUseExtDictionary = false;
    QString m_strExtDictionaryFile;
    int32_t m_nZoomPolicy = 2;
    bool m_bApplyPalettesToRange = true;
    int32_t m_nParaxialDistance = 4;
    int32_t m_nParaxialLength = 100;
    bool m_bPrintHeader = false;
    QString m_strHeader;
    bool m_bPrintFooter = false;
    QString m_strFooter;
    bool m_bPrintHeaderDate = false;
    bool m_bPrintHeaderPageNum = false;
    bool m_bPrintFooterDate = false;
    bool m_bPrintFooterPageNum = false;
    int32_t m_nMouseSensitivity = 50;
    int32_t m_nVideoDriver = 0;
    QString m_strDatabaseFolder;
    QString m_strNetFolder;
    bool m_bUseSizesInDicomDir = true;
    bool m_bLoadSeriesAutomatically = true;
    bool m_bOpenTransferredData = true;

private:
    template <typename Visitor>
    void VisitKeys(Visitor& visitor);

    MCAppServices& m_Profile;
};

// The default of "Database Folder": the program's database folder in the user's data folder.
QString DefaultDatabaseFolder();

