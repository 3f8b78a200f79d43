/*
 * Turns one constant table into the program's menu bar. A row gives the path of titles down to its
 * menu, a command id, the item's text and an optional shortcut; id 0 makes a separator.
 * BuildMainMenu walks the rows from top to bottom, makes a menu when a path first names it, and
 * takes the actions from the command table, so that a toolbar asking for the same id gets the same
 * action. MainMenuTitles reads the top-level titles from the same rows, which keeps the two in
 * agreement.
 */
#include "app/MainMenu.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <map>

namespace {

// The top-level menus use no mnemonic P, W or D: Alt+P, Alt+W and Alt+D choose tools.
const MainMenuItem kMenu[] = {
    {"&File|&Open", cmd::FileOpenFile, "Open &File...", nullptr},
    {"&File|&Open", cmd::FileOpenFolder, "Open F&older...", nullptr},
    {"&File|&Open", cmd::FileOpenSeries, "Open &Series...", nullptr},
    {"&File|&Open", cmd::FileOpenStudy, "Open S&tudy...", nullptr},
    {"&File|&Open", cmd::FileOpenAllInDicomDir, "Open &All In DICOMDIR...", nullptr},
    {"&File|&Open", cmd::FileOpenDicomCdRom, "Open DICOM &CD-Rom...", nullptr},
    {"&File|&Open", cmd::FileOpenAllInDicomCdRom, "Open All In DICOM CD-&Rom", nullptr},
    {"&File", cmd::FileNewDicomDir, "&New DICOMDIR...", nullptr},
    {"&File", 0, nullptr, nullptr},
    {"&File", cmd::FileClose, "&Close", nullptr},
    {"&File", cmd::FileCloseAll, "Close A&ll", nullptr},
    {"&File", cmd::FileRevert, "Rever&t", nullptr},
    {"&File", 0, nullptr, nullptr},
    {"&File|Copy To &Folder", cmd::FileCopyFileToFolder, "Copy &File To Folder...", nullptr},
    {"&File|Copy To &Folder", cmd::FileCopySeriesToFolder, "Copy &Series To Folder...", nullptr},
    {"&File|&Export", cmd::FileExportHeadersToText, "DICOM &Header(s) To Text File(s)...", nullptr},
    {"&File|&Export", cmd::FileExportFramesToJpeg, "Frame(s) To &JPEG File(s)...", nullptr},
    {"&File|&Export", cmd::FileExportFramesToTiff, "Frame(s) To &TIFF File(s)...", nullptr},
    {"&File|&Export", cmd::FileExportFramesToPng, "Frame(s) To &PNG File(s)...", nullptr},
    {"&File|&Export", cmd::FileExportFramesToBitmap, "Frame(s) To &Bitmap File(s)...", nullptr},
    {"&File|&Export", cmd::FileExportDicomToHtml, "DICOM To HT&ML File...", nullptr},
    {"&File|&Export", cmd::FileExportSeriesToHtml, "&Series to HTML File...", nullptr},
    {"&File", 0, nullptr, nullptr},
    {"&File", cmd::FilePrint, "&Print...\tCtrl+P", "Ctrl+P"},
    {"&File", cmd::FilePrintPreview, "Print Pre&view", nullptr},
    {"&File", cmd::FilePrintSetup, "P&rint Setup...", nullptr},
    {"&File", 0, nullptr, nullptr},
    // Ctrl+Q: the desktop's key for ending a program, standing in for the close key that
    // every window has elsewhere; the menu shows it beside the item.
    {"&File", cmd::FileExit, "E&xit", "Ctrl+Q"},

    {"&Edit", cmd::EditUndo, "&Undo\tCtrl+Z", "Ctrl+Z"},
    {"&Edit", cmd::EditRedo, "&Redo\tCtrl+Y", "Ctrl+Y"},
    {"&Edit", 0, nullptr, nullptr},
    {"&Edit", cmd::EditCopyImage, "&Copy Image\tCtrl+C", "Ctrl+C"},
    {"&Edit", cmd::EditCopyAnnotatedImage, "Copy &Annotated Image...\tShift+Ctrl+C", "Shift+Ctrl+C"},
    {"&Edit", cmd::EditCopyPatientData, "Copy &Patient Data", nullptr},
    {"&Edit", 0, nullptr, nullptr},
    {"&Edit|Apply To All &Frames", cmd::EditProcessingActions, "&Processing Actions", nullptr},
    {"&Edit|Apply To All &Frames", cmd::EditAnnotationActions, "&Annotation Actions", nullptr},
    {"&Edit|Apply To All &Frames", cmd::EditZoomActions, "&Zoom Actions", nullptr},

    {"&View", cmd::ViewAnnotations, "&Annotations", nullptr},
    {"&View", cmd::ViewTextsAndArrows, "&Texts And Arrows", nullptr},
    {"&View", cmd::ViewMeasurements, "&Measurements", nullptr},
    {"&View", cmd::ViewOverlays, "&Overlays", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View", cmd::ViewSynchronizedSeriesFrames, "Synchronized Series &Frames", nullptr},
    {"&View", cmd::ViewSynchronizedSeriesLevelWindow, "Synchronized Series &Level-Window", nullptr},
    {"&View", cmd::ViewSynchronizeFieldOfView, "Synchronize Field of &View", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View", cmd::ViewAllLocalizerLines, "All Locali&zer Lines", nullptr},
    {"&View", cmd::ViewCrossReferenceLines, "&Cross Reference Lines", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View", cmd::ViewFileHeader, "File &Header...\tCtrl+H", "Ctrl+H"},
    {"&View", cmd::ViewFileInformation, "File &Information...", nullptr},
    {"&View", cmd::ViewHexadecimalViewer, "He&xadecimal Viewer...", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View|US &Region", cmd::ViewFirstUsRegion, "&First Region", nullptr},
    {"&View|US &Region", cmd::ViewPreviousUsRegion, "&Previous Region", nullptr},
    {"&View|US &Region", cmd::ViewNextUsRegion, "&Next Region", nullptr},
    {"&View|US &Region", cmd::ViewLastUsRegion, "&Last Region", nullptr},
    {"&View|US &Region", cmd::ViewRegionDetails, "US Region's &Details...", nullptr},
    {"&View|Vol&ume", cmd::ViewFirstVolume, "&First Volume", nullptr},
    {"&View|Vol&ume", cmd::ViewPreviousVolume, "&Previous Volume", nullptr},
    {"&View|Vol&ume", cmd::ViewNextVolume, "&Next Volume", nullptr},
    {"&View|Vol&ume", cmd::ViewLastVolume, "&Last Volume", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View", cmd::ViewSeriesPane, "&Series Pane", nullptr},
    {"&View", cmd::ViewDicomDirPane, "&DICOMDIR Pane", nullptr},
    {"&View", cmd::ViewLevelWindowDialog, "Level-&Window Dialog", nullptr},

    {"&Image|&View", cmd::ImageFirstImage, "&First Image", nullptr},
    {"&Image|&View", cmd::ImagePreviousImage, "&Previous Image", nullptr},
    {"&Image|&View", cmd::ImageNextImage, "&Next Image", nullptr},
    {"&Image|&View", cmd::ImageLastImage, "&Last Image", nullptr},
    {"&Image|&Zoom", cmd::ImageActualSize, "&Actual Size\tF9", "F9"},
    {"&Image|&Zoom", cmd::ImageZoomIn, "Zoom &In", nullptr},
    {"&Image|&Zoom", cmd::ImageZoomOut, "Zoom &Out", nullptr},
    {"&Image|&Zoom", cmd::ImageFitOnScreen, "&Fit On Screen\tF8", "F8"},
    {"&Image|&Zoom", cmd::ImageFitWidth, "Fit &Width", nullptr},
    {"&Image|&Zoom", cmd::ImageFitHeight, "Fit &Height", nullptr},
    {"&Image|Level-&Window", cmd::ImageDefaultWindow, "&0. Default\tCtrl+0", "Ctrl+0"},
    {"&Image", 0, nullptr, nullptr},
    {"&Image", cmd::ImageRotate90Left, "Rotate 90\u00B0 &Left", nullptr},
    {"&Image", cmd::ImageRotate90Right, "Rotate 90\u00B0 &Right", nullptr},
    {"&Image", cmd::ImageRotate180, "Rotate &180\u00B0", nullptr},
    {"&Image", cmd::ImageFlipHorizontal, "Flip &Horizontal", nullptr},
    {"&Image", cmd::ImageFlipVertical, "Flip V&ertical", nullptr},
    {"&Image", 0, nullptr, nullptr},
    {"&Image", cmd::ImageInvertIntensity, "&Invert Intensity", nullptr},
    {"&Image", cmd::ImageInvertFrameOrder, "Invert &Frame Order", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteGrayscale, "&Grayscale", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteBlackbody, "&Blackbody", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteCardiac, "&Cardiac", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteFiveramp, "&Fiveramp", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteFlow, "F&low", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteFusion16, "F&usion16", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteGeColor, "G&E Color", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteGrayrain, "Gray&rain", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteHotiron, "&Hotiron", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteNih, "&NIH", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteSpectrum, "&Spectrum", nullptr},
    {"&Image|Apply &Palette", cmd::PaletteSlope, "Sl&ope", nullptr},
    {"&Image", cmd::ImageViewPalette, "View P&alette...", nullptr},
    {"&Image", 0, nullptr, nullptr},
    {"&Image", cmd::ImageSaveAsImage, "&Save As Image (JPG, BMP, TIF, PNG)...", nullptr},

    {"&Movie", cmd::MoviePlay, "&Play", nullptr},
    {"&Movie", cmd::MoviePlayReverse, "Play &Reverse", nullptr},
    {"&Movie", cmd::MoviePlayLoop, "Play &Loop", nullptr},
    {"&Movie", cmd::MoviePlaySweep, "Play &Sweep", nullptr},
    {"&Movie", cmd::MoviePlayFastForward, "Play &Fast Forward", nullptr},
    {"&Movie", cmd::MovieRewind, "Re&wind", nullptr},
    {"&Movie", 0, nullptr, nullptr},
    {"&Movie", cmd::MovieOptions, "&Options...", nullptr},

    {"Fi&lter|&Blur", cmd::FilterBlur, "&Blur", nullptr},
    {"Fi&lter|&Blur", cmd::FilterBlurMore, "Blur &More", nullptr},
    {"Fi&lter|&Blur", cmd::FilterGaussianBlur, "&Gaussian Blur", nullptr},
    {"Fi&lter|&Blur", cmd::FilterSmoothing, "&Smoothing...", nullptr},
    {"Fi&lter|&Blur", cmd::FilterLocalAveraging, "&Local Averaging...", nullptr},
    {"Fi&lter|&Sharpness", cmd::FilterSharpen, "&Sharpen", nullptr},
    {"Fi&lter|&Sharpness", cmd::FilterSharpenMore, "Sharpen &More", nullptr},
    {"Fi&lter|&Sharpness", cmd::FilterUnsharpMask, "&Unsharp Mask...", nullptr},
    {"Fi&lter|&Sharpness", cmd::FilterEnhanceFocus, "&Enhance Focus", nullptr},
    {"Fi&lter|&Edge Detection", cmd::FilterLaplacian, "&Laplacian", nullptr},
    {"Fi&lter|&Edge Detection", cmd::FilterLaplacianOfGaussian, "Laplacian of &Gaussian", nullptr},
    {"Fi&lter|&Edge Detection", cmd::FilterPrewitt, "&Prewitt", nullptr},
    {"Fi&lter|&Edge Detection", cmd::FilterSobel, "&Sobel", nullptr},
    {"Fi&lter|&Edge Detection", cmd::FilterKirsch, "&Kirsch", nullptr},
    {"Fi&lter|Edge En&hancement", cmd::FilterEnhanceEdgesLaplacian, "Using &Laplacian", nullptr},
    {"Fi&lter|Edge En&hancement", cmd::FilterEnhanceEdgesPrewitt, "Using &Prewitt", nullptr},
    {"Fi&lter|Edge En&hancement", cmd::FilterEnhanceEdgesSobel, "Using &Sobel", nullptr},
    {"Fi&lter|Edge En&hancement", cmd::FilterEnhanceEdgesKirsch, "Using &Kirsch", nullptr},
    {"Fi&lter|Edge En&hancement", 0, nullptr, nullptr},
    {"Fi&lter|Edge En&hancement", cmd::FilterAdjustEdgeEnhancement, "Adjust &Edge Enhancement...", nullptr},
    {"Fi&lter", 0, nullptr, nullptr},
    {"Fi&lter", cmd::FilterMinMask, "&Min Mask...", nullptr},
    {"Fi&lter", cmd::FilterMedianMask, "Medi&an Mask...", nullptr},
    {"Fi&lter", cmd::FilterMaxMask, "Ma&x Mask...", nullptr},
    {"Fi&lter", 0, nullptr, nullptr},
    {"Fi&lter", cmd::FilterDustAndScratches, "D&ust And Scratches...", nullptr},
    {"Fi&lter", 0, nullptr, nullptr},
    {"Fi&lter", cmd::FilterSimpleMask, "Sim&ple Mask...", nullptr},

    {"&Tools", cmd::ToolsPanHand, "&Pan Hand\tAlt+P", "Alt+P"},
    {"&Tools", cmd::ToolsLevelWindow, "Level-&Window\tAlt+W", "Alt+W"},
    {"&Tools", 0, nullptr, nullptr},
    {"&Tools", cmd::ToolsZoomInOut, "&Zoom In/Out", nullptr},
    {"&Tools", cmd::ToolsZoomWindow, "Zoom W&indow", nullptr},
    {"&Tools", cmd::ToolsDynamicZoom, "&Dynamic Zoom\tAlt+D", "Alt+D"},
    {"&Tools", 0, nullptr, nullptr},
    {"&Tools", cmd::ToolsMeasureDistance, "Measure Dis&tance", nullptr},
    {"&Tools", cmd::ToolsMeasureAngle, "Measure &Angle", nullptr},
    {"&Tools", 0, nullptr, nullptr},
    {"&Tools", cmd::ToolsAnnotationText, "Annotation Te&xt", nullptr},
    {"&Tools", cmd::ToolsAnnotationArrow, "Annotation A&rrow", nullptr},
    {"&Tools", cmd::ToolsEraseAnnotation, "&Erase Annotation", nullptr},
    {"&Tools", cmd::ToolsMoveAnnotation, "&Move Annotation", nullptr},

    {"&Options|Application &Look", cmd::LookWindows2000, "Windows &2000", nullptr},
    {"&Options|Application &Look", cmd::LookOfficeXp, "Office &XP", nullptr},
    {"&Options|Application &Look", cmd::LookWindowsXp, "&Windows XP", nullptr},
    {"&Options|Application &Look", cmd::LookOffice2003, "Office 200&3", nullptr},
    {"&Options|Application &Look", cmd::LookVisualStudio2005, "Visual Studio 200&5", nullptr},
    {"&Options|Application &Look", cmd::LookVisualStudio2008, "Visual Studio 200&8", nullptr},
    {"&Options|Application &Look|Office 200&7", cmd::LookOffice2007Blue, "&Blue Style", nullptr},
    {"&Options|Application &Look|Office 200&7", cmd::LookOffice2007Black, "B&lack Style", nullptr},
    {"&Options|Application &Look|Office 200&7", cmd::LookOffice2007Silver, "&Silver Style", nullptr},
    {"&Options|Application &Look|Office 200&7", cmd::LookOffice2007Aqua, "&Aqua Style", nullptr},
    {"&Options|Application &Look", cmd::LookWindows7, "Win&dows 7", nullptr},
    {"&Options", 0, nullptr, nullptr},
    {"&Options", cmd::OptionsTilesLayout, "&Tiles Layout...", nullptr},
    {"&Options", cmd::OptionsWindowPresets, "Window &Presets...", nullptr},
    {"&Options|&Measurement Units", cmd::OptionsUnitsPixels, "&Pixels", nullptr},
    {"&Options|&Measurement Units", cmd::OptionsUnitsMillimeters, "&Millimeters", nullptr},
    {"&Options|&Measurement Units", cmd::OptionsUnitsCentimeters, "&Centimeters", nullptr},
    {"&Options|&Measurement Units", cmd::OptionsUnitsRegion, "&US Region's Units", nullptr},
    {"&Options", cmd::OptionsPixelSpacingSetup, "Pixel &Spacing && Slice Thickness Setup...", nullptr},
    {"&Options", 0, nullptr, nullptr},
    {"&Options", cmd::OptionsAnnotationFontSetup, "Annotation &Font Setup...", nullptr},
    {"&Options", cmd::OptionsDefaultAnnotations, "&Default Annotations...", nullptr},
    {"&Options", cmd::OptionsMouseOptions, "M&ouse Options...", nullptr},
    {"&Options", cmd::OptionsOtherOptions, "Ot&her Options...", nullptr},

    {"&Utilities", cmd::UtilitiesCompareFiles, "Compare &Files...", nullptr},
    {"&Utilities", cmd::UtilitiesDicomHexViewer, "DICOM &Hex Viewer...", nullptr},
    {"&Utilities", cmd::UtilitiesCalculator, "&Calculator...", nullptr},

    {"&Help", cmd::HelpAbout, "&About Orvek DICOM Viewer Vyn...", nullptr},
    {"&Help", cmd::HelpQuickStartGuide, "Quick Start &Guide...", nullptr},
    {"&Help", cmd::HelpContactAuthor, "&Contact Author...", nullptr},
    {"&Help", cmd::HelpAuthorsWebSite, "Author's &Web Site...", nullptr},
};

} // namespace

// The order of the rows is the order on screen. A submenu takes its place where a row first names
// it: the first row, "&File|&Open", makes File and puts Open at its top. Rows of one submenu need
// not stand together, as a later row with the same path finds the menu already made. The menu bar
// and the parent menus own the menus made here. The result is the Level-Window menu, to which the
// main window adds the presets.
QMenu* BuildMainMenu(QMenuBar& menuBar, CCommandTable& commands)
{
    // The key is the whole path from the top and not the last title, because titles repeat:
    // "&View" is a top-level menu and "&Image|&View" a submenu of Image. Keys are compared letter
    // by letter, ampersands included, so a row spelt "File" would open a second menu beside
    // "&File". The map is a lookup for this call alone; the menus live on after it.
    std::map<QString, QMenu*> menus;
    // Returns the innermost menu of a path and makes the menus that do not exist yet. For
    // "&Options|Application &Look|Office 200&7" it makes or finds "&Options" on the bar, then
    // "&Options|Application &Look" inside it, then the Office menu inside that, and returns the
    // last.
    auto menuFor = [&](const QString& path) {
        QMenu* parent = nullptr;
        QString sofar;
        for (const QString& title : path.split(QLatin1Char('|'))) {
            // The first title gets no bar in front of it, so the finished key equals the path as
            // the row spells it. The lookup at the end of BuildMainMenu depends on that.
            sofar = sofar.isEmpty() ? title : sofar + QLatin1Char('|') + title;
            // operator[] adds a null entry for a new key, and the reference lets the code below
            // fill that entry in place. With a plain copy of the pointer the new menu would not be
            // remembered, and the next row of File would add another File menu.
            QMenu*& menu = menus[sofar];
            if (!menu) {
                // parent is null for the first title of a path, which therefore goes on the menu
                // bar; later titles go into the menu found one step before.
                menu = parent ? parent->addMenu(title) : menuBar.addMenu(title);
                // Refreshes the items just before they are shown. Submenus need their own
                // connection, since Qt emits aboutToShow separately for the menu being opened. The
                // pointer is captured by value: menu is a reference into the map, which is gone by
                // the time the user opens a menu. With the command table as context object, the
                // connection ends when the table is destroyed.
                QObject::connect(menu, &QMenu::aboutToShow, &commands,
                                 [menu, &commands] { commands.UpdateMenu(menu); });
            }
            parent = menu;
        }
        // Not null, because split gives at least one title, even for an empty path.
        return parent;
    };
    // The menu is looked up before the id is tested, so a separator row can be the first to name a
    // menu. Moving a row moves its item, and moving the first row of a submenu moves the whole
    // submenu.
    for (const MainMenuItem& item : kMenu) {
        QMenu* menu = menuFor(QString::fromUtf8(item.path));
        // Separator rows carry null for the text and the shortcut, so they are dealt with before
        // either is read, and 0 is not asked of the command table.
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        // The texts are read as UTF-8 because of the degree sign in the Rotate items, whose two
        // bytes would show as two characters in Latin-1. Qt displays what follows a tab in the
        // shortcut column, and a doubled ampersand as a single one: "Pixel &Spacing && Slice
        // Thickness Setup..." reads "Pixel Spacing & Slice Thickness Setup...". The toolbars cut
        // their tips from this text, too.
        QAction* action = commands.Action(item.id, QString::fromUtf8(item.text));
        // This is what makes the key work; the key after the tab in the text is for display. The
        // two are written separately in a row, as in "&Actual Size\tF9" and "F9", so a change of
        // key has to be made in both. A row with null leaves the action without a shortcut from
        // here.
        if (item.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        // The menu shows the action but does not own it, so the same action can also sit on a
        // toolbar.
        menu->addAction(action);
    }
    // The string has to equal the path used in the table. For an unknown key operator[] would add
    // and return a null pointer, and the main window, which tests for null, would then show no
    // presets. The menu holds "&0. Default" as its first item, which BuildPresetsMenu counts on
    // when it keeps index 0 and removes the rest.
    return menus[QStringLiteral("&Image|Level-&Window")];
}

// Gives the titles in the order of the menu bar, with their ampersands: "&File", "&Edit", "&View"
// and so on to "&Help", ten in all. It reads the table and not a menu bar, so it works before
// BuildMainMenu has run. A caller that compares the titles with an action's text needs the
// ampersands, as the main window does when it looks for "&Edit".
QStringList MainMenuTitles()
{
    QStringList titles;
    for (const MainMenuItem& item : kMenu) {
        // Keeps the part before the first bar: "&File|&Open" gives "&File", and a path without a
        // bar, such as "&Edit", is returned whole.
        const QString top = QString::fromUtf8(item.path).section(QLatin1Char('|'), 0, 0);
        // Many rows share a top-level title, so a title is added the first time it turns up; that
        // also keeps the table's order, which a set would lose.
        if (!titles.contains(top))
            titles << top;
    }
    return titles;
}
