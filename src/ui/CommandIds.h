#pragma once
// Every command id by name: menus, toolbars, keys, handlers and tests use these names, never the
// numbers. The numbers are fixed: settings, resources and the status prompts are keyed by them.
// A command's action is named "cmd<id>" (see CommandTable.h).

namespace cmd {

enum Id : int {
    None = 0,

    // Status bar elements that are also commands
    FrameNumber = 139,  // a click on the frame number
    FrameSlider = 141,

    // File
    FileOpenFile = 32781,  // File > Open > Open File...
    FileOpenFolder = 32789,  // File > Open > Open Folder...
    FileOpenSeries = 32786,  // File > Open > Open Series...
    FileOpenStudy = 32787,  // File > Open > Open Study...
    FileOpenAllInDicomDir = 33023,  // File > Open > Open All In DICOMDIR...
    FileOpenDicomCdRom = 33017,  // File > Open > Open DICOM CD-Rom...
    FileOpenAllInDicomCdRom = 33021,  // File > Open > Open All In DICOM CD-Rom
    FileNewDicomDir = 33046,  // File > New DICOMDIR...
    FileClose = 32854,  // File > Close
    FileCloseAll = 32856,  // File > Close All
    FileRevert = 33070,  // File > Revert
    FileCopyFileToFolder = 33424,  // File > Copy To Folder > Copy File To Folder...
    FileCopySeriesToFolder = 33293,  // File > Copy To Folder > Copy Series To Folder...
    FileExportHeadersToText = 33086,  // File > Export > DICOM Header(s) To Text File(s)...
    FileExportFramesToJpeg = 33073,  // File > Export > Frame(s) To JPEG File(s)...
    FileExportFramesToTiff = 33075,  // File > Export > Frame(s) To TIFF File(s)...
    FileExportFramesToPng = 33290,  // File > Export > Frame(s) To PNG File(s)...
    FileExportFramesToBitmap = 33291,  // File > Export > Frame(s) To Bitmap File(s)...
    FileExportDicomToHtml = 33084,  // File > Export > DICOM To HTML File...
    FileExportSeriesToHtml = 33333,  // File > Export > Series to HTML File...
    FilePrint = 57607,  // File > Print...
    FilePrintPreview = 57609,  // File > Print Preview
    FilePrintSetup = 57606,  // File > Print Setup...
    FileExit = 57665,  // File > Exit

    // Edit
    EditUndo = 57643,  // Edit > Undo
    EditRedo = 57644,  // Edit > Redo
    EditCopyImage = 33029,  // Edit > Copy Image
    EditCopyAnnotatedImage = 33031,  // Edit > Copy Annotated Image...
    EditCopyPatientData = 33033,  // Edit > Copy Patient Data
    EditProcessingActions = 32798,  // Edit > Apply To All Frames > Processing Actions
    EditAnnotationActions = 32797,  // Edit > Apply To All Frames > Annotation Actions
    EditZoomActions = 32801,  // Edit > Apply To All Frames > Zoom Actions

    // View
    ViewAnnotations = 32773,  // View > Annotations
    ViewTextsAndArrows = 32779,  // View > Texts And Arrows
    ViewMeasurements = 32775,  // View > Measurements
    ViewOverlays = 32778,  // View > Overlays
    ViewSynchronizedSeriesFrames = 32931,  // View > Synchronized Series Frames
    ViewSynchronizedSeriesLevelWindow = 32930,  // View > Synchronized Series Level-Window
    ViewSynchronizeFieldOfView = 32933,  // View > Synchronize Field of View
    ViewAllLocalizerLines = 33112,  // View > All Localizer Lines
    ViewCrossReferenceLines = 32988,  // View > Cross Reference Lines
    ViewFileHeader = 32935,  // View > File Header...
    ViewFileInformation = 33331,  // View > File Information...
    ViewHexadecimalViewer = 33428,  // View > Hexadecimal Viewer...
    ViewFirstUsRegion = 33093,  // View > US Region > First Region
    ViewPreviousUsRegion = 33094,  // View > US Region > Previous Region
    ViewNextUsRegion = 33095,  // View > US Region > Next Region
    ViewLastUsRegion = 33096,  // View > US Region > Last Region
    ViewRegionDetails = 33097,  // View > US Region > US Region's Details...
    ViewFirstVolume = 33586,  // View > Volume > First Volume
    ViewPreviousVolume = 33587,  // View > Volume > Previous Volume
    ViewNextVolume = 33588,  // View > Volume > Next Volume
    ViewLastVolume = 33589,  // View > Volume > Last Volume
    ViewSeriesPane = 33061,  // View > Series Pane
    ViewDicomDirPane = 33069,  // View > DICOMDIR Pane
    ViewLevelWindowDialog = 33115,  // View > Level-Window Dialog

    // Image
    ImageFirstImage = 33318,  // Image > View > First Image
    ImagePreviousImage = 33319,  // Image > View > Previous Image
    ImageNextImage = 33320,  // Image > View > Next Image
    ImageLastImage = 33321,  // Image > View > Last Image
    ImageActualSize = 32838,  // Image > Zoom > Actual Size
    ImageZoomIn = 32839,  // Image > Zoom > Zoom In
    ImageZoomOut = 32840,  // Image > Zoom > Zoom Out
    ImageFitOnScreen = 32841,  // Image > Zoom > Fit On Screen
    ImageFitWidth = 32842,  // Image > Zoom > Fit Width
    ImageFitHeight = 32843,  // Image > Zoom > Fit Height
    ImageDefaultWindow = 33065,  // Image > Level-Window > 0. Default
    ImageRotate90Left = 32897,  // Image > Rotate 90° Left
    ImageRotate90Right = 32898,  // Image > Rotate 90° Right
    ImageRotate180 = 32899,  // Image > Rotate 180°
    ImageFlipHorizontal = 32900,  // Image > Flip Horizontal
    ImageFlipVertical = 32901,  // Image > Flip Vertical
    ImageInvertIntensity = 32870,  // Image > Invert Intensity
    ImageInvertFrameOrder = 33194,  // Image > Invert Frame Order
    PaletteGrayscale = 32882,  // Image > Apply Palette > Grayscale
    PaletteBlackbody = 32883,  // Image > Apply Palette > Blackbody
    PaletteCardiac = 32884,  // Image > Apply Palette > Cardiac
    PaletteFiveramp = 32885,  // Image > Apply Palette > Fiveramp
    PaletteFlow = 32886,  // Image > Apply Palette > Flow
    PaletteFusion16 = 32887,  // Image > Apply Palette > Fusion16
    PaletteGeColor = 32888,  // Image > Apply Palette > GE Color
    PaletteGrayrain = 32889,  // Image > Apply Palette > Grayrain
    PaletteHotiron = 32890,  // Image > Apply Palette > Hotiron
    PaletteNih = 32891,  // Image > Apply Palette > NIH
    PaletteSpectrum = 32892,  // Image > Apply Palette > Spectrum
    PaletteSlope = 32893,  // Image > Apply Palette > Slope
    ImageViewPalette = 32877,  // Image > View Palette...
    ImageSaveAsImage = 33035,  // Image > Save As Image (JPG, BMP, TIF, PNG)...

    // Movie
    MoviePlay = 33100,  // Movie > Play
    MoviePlayReverse = 33102,  // Movie > Play Reverse
    MoviePlayLoop = 33104,  // Movie > Play Loop
    MoviePlaySweep = 33106,  // Movie > Play Sweep
    MoviePlayFastForward = 33108,  // Movie > Play Fast Forward
    MovieRewind = 33109,  // Movie > Rewind
    MovieOptions = 33110,  // Movie > Options...

    // Filter
    FilterBlur = 33220,  // Filter > Blur > Blur
    FilterBlurMore = 33226,  // Filter > Blur > Blur More
    FilterGaussianBlur = 33227,  // Filter > Blur > Gaussian Blur
    FilterSmoothing = 33228,  // Filter > Blur > Smoothing...
    FilterLocalAveraging = 33229,  // Filter > Blur > Local Averaging...
    FilterSharpen = 33235,  // Filter > Sharpness > Sharpen
    FilterSharpenMore = 33236,  // Filter > Sharpness > Sharpen More
    FilterUnsharpMask = 33237,  // Filter > Sharpness > Unsharp Mask...
    FilterEnhanceFocus = 33238,  // Filter > Sharpness > Enhance Focus
    FilterLaplacian = 33245,  // Filter > Edge Detection > Laplacian
    FilterLaplacianOfGaussian = 33246,  // Filter > Edge Detection > Laplacian of Gaussian
    FilterPrewitt = 33247,  // Filter > Edge Detection > Prewitt
    FilterSobel = 33248,  // Filter > Edge Detection > Sobel
    FilterKirsch = 33249,  // Filter > Edge Detection > Kirsch
    FilterEnhanceEdgesLaplacian = 33256,  // Filter > Edge Enhancement > Using Laplacian
    FilterEnhanceEdgesPrewitt = 33257,  // Filter > Edge Enhancement > Using Prewitt
    FilterEnhanceEdgesSobel = 33258,  // Filter > Edge Enhancement > Using Sobel
    FilterEnhanceEdgesKirsch = 33259,  // Filter > Edge Enhancement > Using Kirsch
    FilterAdjustEdgeEnhancement = 33261,  // Filter > Edge Enhancement > Adjust Edge Enhancement...
    FilterMinMask = 33265,  // Filter > Min Mask...
    FilterMedianMask = 33266,  // Filter > Median Mask...
    FilterMaxMask = 33267,  // Filter > Max Mask...
    FilterDustAndScratches = 33271,  // Filter > Dust And Scratches...
    FilterSimpleMask = 33272,  // Filter > Simple Mask...

    // Tools
    ToolsPanHand = 32802,  // Tools > Pan Hand
    ToolsLevelWindow = 32803,  // Tools > Level-Window
    ToolsZoomInOut = 32804,  // Tools > Zoom In/Out
    ToolsZoomWindow = 32805,  // Tools > Zoom Window
    ToolsDynamicZoom = 32806,  // Tools > Dynamic Zoom
    ToolsMeasureDistance = 32817,  // Tools > Measure Distance
    ToolsMeasureAngle = 32818,  // Tools > Measure Angle
    ToolsAnnotationText = 32819,  // Tools > Annotation Text
    ToolsAnnotationArrow = 32820,  // Tools > Annotation Arrow
    ToolsEraseAnnotation = 32821,  // Tools > Erase Annotation
    ToolsMoveAnnotation = 32822,  // Tools > Move Annotation

    // Options
    LookWindows2000 = 205,  // Options > Application Look > Windows 2000
    LookOfficeXp = 206,  // Options > Application Look > Office XP
    LookWindowsXp = 207,  // Options > Application Look > Windows XP
    LookOffice2003 = 208,  // Options > Application Look > Office 2003
    LookVisualStudio2005 = 209,  // Options > Application Look > Visual Studio 2005
    LookVisualStudio2008 = 210,  // Options > Application Look > Visual Studio 2008
    LookOffice2007Blue = 215,  // Options > Application Look > Office 2007 > Blue Style
    LookOffice2007Black = 216,  // Options > Application Look > Office 2007 > Black Style
    LookOffice2007Silver = 217,  // Options > Application Look > Office 2007 > Silver Style
    LookOffice2007Aqua = 218,  // Options > Application Look > Office 2007 > Aqua Style
    LookWindows7 = 219,  // Options > Application Look > Windows 7
    OptionsTilesLayout = 32837,  // Options > Tiles Layout...
    OptionsWindowPresets = 32924,  // Options > Window Presets...
    OptionsUnitsPixels = 32980,  // Options > Measurement Units > Pixels
    OptionsUnitsMillimeters = 32981,  // Options > Measurement Units > Millimeters
    OptionsUnitsCentimeters = 32982,  // Options > Measurement Units > Centimeters
    OptionsUnitsRegion = 32984,  // Options > Measurement Units > US Region's Units
    OptionsPixelSpacingSetup = 33206,  // Options > Pixel Spacing  Slice Thickness Setup...
    OptionsAnnotationFontSetup = 33006,  // Options > Annotation Font Setup...
    OptionsDefaultAnnotations = 33042,  // Options > Default Annotations...
    OptionsMouseOptions = 33210,  // Options > Mouse Options...
    OptionsOtherOptions = 33283,  // Options > Other Options...

    // Utilities
    UtilitiesCompareFiles = 33173,  // Utilities > Compare Files...
    UtilitiesDicomHexViewer = 33175,  // Utilities > DICOM Hex Viewer...
    UtilitiesCalculator = 33182,  // Utilities > Calculator...

    // Help
    HelpAbout = 57664,  // Help > About Orvek DICOM Viewer Vyn...
    HelpQuickStartGuide = 33566,  // Help > Quick Start Guide...
    HelpContactAuthor = 33024,  // Help > Contact Author...
    HelpAuthorsWebSite = 33025,  // Help > Author's Web Site...

    // The annotation context menus of the image views
    AnnotationEditText = 32908,  // text: Edit...
    AnnotationDeleteText = 32909,  // text: Delete
    AnnotationTextToAllFrames = 32910,  // text: Add to all frames
    AnnotationArrowColor = 32911,  // arrow: Color...
    AnnotationArrowDelete = 32912,  // arrow: Delete
    AnnotationArrowToAllFrames = 32913,  // arrow: Add to all frames
    AnnotationMeasurementFont = 32914,  // distance or angle: Font...
    AnnotationMeasurementColor = 32915,  // distance or angle: Color...
    AnnotationMeasurementDelete = 32916,  // distance or angle: Delete
    AnnotationMeasurementToAllFrames = 32917,  // distance or angle: Add to all frames

    // Tools without a main-menu item (toolbars, keys and the view's menus reach them)
    ToolsSelectionRectangle = 32807,
    ToolsSelectionPolygon = 32808,
    ToolsSelectionCircle = 32809,
    ToolsSelectionEllipse = 32810,
    ToolsEyeDropper = 32813,
    ToolsFreeHandSelection = 32815,
    ToolsMagicWand = 32816,
    ToolsColorPicker = 32828,
    ToolsRoi = 32835,

    // The series view's context menu
    SeriesEmptyTile = 32941,  // "&Empty Tile"
    SeriesEmptyAllTiles = 33050,  // "E&mpty All Tiles"
    SeriesSendToTile = 32943,  // "&Send Series  To Tile..."
    SeriesLoadSeries = 32945,  // "&Load Series..."
    SeriesCloseSeries = 32942,  // "&Close Series"

    // Toolbars and the palettes button
    ToolbarStandard = 33054,
    ToolbarView = 33055,
    ToolbarTools = 33056,
    PalettesButton = 33067,
    ViewCustomize = 222,  // the toolbars' context menu: Customize...

    // Level-window presets: the frame's own window, then preset i at FirstWindowPreset + i
    DefaultWindowPreset = 41000,
    FirstWindowPreset = 41001,
    LastWindowPreset = 41400,
};

// The application looks 205..219 (211..214 have no menu item).
constexpr int kFirstLook = LookWindows2000;
constexpr int kLastLook = LookWindows7;
// The twelve palette commands, Grayscale to Slope.
constexpr int kFirstPalette = PaletteGrayscale;
constexpr int kPaletteCount = 12;

} // namespace cmd
