#include "app/MainMenu.h"

#include "ui/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <map>

namespace {

// The top-level menus use no mnemonic P, W or D: Alt+P, Alt+W and Alt+D choose tools.
const MainMenuItem kMenu[] = {
    {"&File|&Open", 32781, "Open &File...", nullptr},
    {"&File|&Open", 32789, "Open F&older...", nullptr},
    {"&File|&Open", 32786, "Open &Series...", nullptr},
    {"&File|&Open", 32787, "Open S&tudy...", nullptr},
    {"&File|&Open", 33023, "Open &All In DICOMDIR...", nullptr},
    {"&File|&Open", 33017, "Open DICOM &CD-Rom...", nullptr},
    {"&File|&Open", 33021, "Open All In DICOM CD-&Rom", nullptr},
    {"&File", 33046, "&New DICOMDIR...", nullptr},
    {"&File", 0, nullptr, nullptr},
    {"&File", 32854, "&Close", nullptr},
    {"&File", 32856, "Close A&ll", nullptr},
    {"&File", 33070, "Re&vert", nullptr},
    {"&File", 0, nullptr, nullptr},
    {"&File|Copy To &Folder", 33424, "Copy &File To Folder...", nullptr},
    {"&File|Copy To &Folder", 33293, "Copy &Series To Folder...", nullptr},
    {"&File|&Export", 33086, "DICOM &Header(s) To Text File(s)...", nullptr},
    {"&File|&Export", 33073, "Frame(s) To &JPEG File(s)...", nullptr},
    {"&File|&Export", 33075, "Frame(s) To &TIFF File(s)...", nullptr},
    {"&File|&Export", 33290, "Frame(s) To &PNG File(s)...", nullptr},
    {"&File|&Export", 33291, "Frame(s) To &Bitmap File(s)...", nullptr},
    {"&File|&Export", 33084, "DICOM To HT&ML File...", nullptr},
    {"&File|&Export", 33333, "&Series to HTML File...", nullptr},
    {"&File", 0, nullptr, nullptr},
    {"&File", 57607, "&Print...\tCtrl+P", "Ctrl+P"},
    {"&File", 57609, "Print Pre&view", nullptr},
    {"&File", 57606, "P&rint Setup...", nullptr},
    {"&File", 0, nullptr, nullptr},
    {"&File", 57665, "E&xit", nullptr},

    {"&Edit", 57643, "&Undo\tCtrl+Z", "Ctrl+Z"},
    {"&Edit", 57644, "&Redo\tCtrl+Y", "Ctrl+Y"},
    {"&Edit", 0, nullptr, nullptr},
    {"&Edit", 33029, "&Copy Image\tCtrl+C", "Ctrl+C"},
    {"&Edit", 33031, "Copy &Annotated Image...\tShift+Ctrl+C", "Shift+Ctrl+C"},
    {"&Edit", 33033, "Copy &Patient Data", nullptr},
    {"&Edit", 0, nullptr, nullptr},
    {"&Edit|Apply To All &Frames", 32798, "&Processing Actions", nullptr},
    {"&Edit|Apply To All &Frames", 32797, "&Annotation Actions", nullptr},
    {"&Edit|Apply To All &Frames", 32801, "&Zoom Actions", nullptr},

    {"&View", 32773, "&Annotations", nullptr},
    {"&View", 32779, "&Texts And Arrows", nullptr},
    {"&View", 32775, "&Measurements", nullptr},
    {"&View", 32778, "&Overlays", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View", 32931, "Synchronized Series &Frames", nullptr},
    {"&View", 32930, "Synchronized Series &Level-Window", nullptr},
    {"&View", 32933, "Synchronize Field of &View", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View", 33112, "All Locali&zer Lines", nullptr},
    {"&View", 32988, "&Cross Reference Lines", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View", 32935, "File &Header...\tCtrl+H", "Ctrl+H"},
    {"&View", 33331, "File &Information...", nullptr},
    {"&View", 33428, "He&xadecimal Viewer...", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View|US &Region", 33093, "&First Region", nullptr},
    {"&View|US &Region", 33094, "&Previous Region", nullptr},
    {"&View|US &Region", 33095, "&Next Region", nullptr},
    {"&View|US &Region", 33096, "&Last Region", nullptr},
    {"&View|US &Region", 33097, "US Region's &Details...", nullptr},
    {"&View|Vol&ume", 33586, "&First Volume", nullptr},
    {"&View|Vol&ume", 33587, "&Previous Volume", nullptr},
    {"&View|Vol&ume", 33588, "&Next Volume", nullptr},
    {"&View|Vol&ume", 33589, "&Last Volume", nullptr},
    {"&View", 0, nullptr, nullptr},
    {"&View", 33061, "&Series Pane", nullptr},
    {"&View", 33069, "&DICOMDIR Pane", nullptr},
    {"&View", 33115, "Level-Window &Dialog", nullptr},

    {"&Image|&View", 33318, "&First Image", nullptr},
    {"&Image|&View", 33319, "&Previous Image", nullptr},
    {"&Image|&View", 33320, "&Next Image", nullptr},
    {"&Image|&View", 33321, "&Last Image", nullptr},
    {"&Image|&Zoom", 32838, "&Actual Size\tF9", "F9"},
    {"&Image|&Zoom", 32839, "Zoom &In", nullptr},
    {"&Image|&Zoom", 32840, "Zoom &Out", nullptr},
    {"&Image|&Zoom", 32841, "&Fit On Screen\tF8", "F8"},
    {"&Image|&Zoom", 32842, "Fit &Width", nullptr},
    {"&Image|&Zoom", 32843, "Fit &Height", nullptr},
    {"&Image|Level-&Window", 33065, "&0. Default\tCtrl+0", "Ctrl+0"},
    {"&Image", 0, nullptr, nullptr},
    {"&Image", 32897, "Rotate 90\u00B0 &Left", nullptr},
    {"&Image", 32898, "Rotate 90\u00B0 &Right", nullptr},
    {"&Image", 32899, "Rotate &180\u00B0", nullptr},
    {"&Image", 32900, "Flip &Horizontal", nullptr},
    {"&Image", 32901, "Flip &Vertical", nullptr},
    {"&Image", 0, nullptr, nullptr},
    {"&Image", 32870, "&Invert Intensity", nullptr},
    {"&Image", 33194, "Invert &Frame Order", nullptr},
    {"&Image|Apply &Palette", 32882, "&Grayscale", nullptr},
    {"&Image|Apply &Palette", 32883, "&Blackbody", nullptr},
    {"&Image|Apply &Palette", 32884, "&Cardiac", nullptr},
    {"&Image|Apply &Palette", 32885, "&Fiveramp", nullptr},
    {"&Image|Apply &Palette", 32886, "F&low", nullptr},
    {"&Image|Apply &Palette", 32887, "F&usion16", nullptr},
    {"&Image|Apply &Palette", 32888, "G&E Color", nullptr},
    {"&Image|Apply &Palette", 32889, "Gray&rain", nullptr},
    {"&Image|Apply &Palette", 32890, "&Hotiron", nullptr},
    {"&Image|Apply &Palette", 32891, "&NIH", nullptr},
    {"&Image|Apply &Palette", 32892, "&Spectrum", nullptr},
    {"&Image|Apply &Palette", 32893, "Sl&ope", nullptr},
    {"&Image", 32877, "View Pa&lette...", nullptr},
    {"&Image", 0, nullptr, nullptr},
    {"&Image", 33035, "&Save As Image (JPG, BMP, TIF, PNG)...", nullptr},

    {"&Movie", 33100, "&Play", nullptr},
    {"&Movie", 33102, "Play &Reverse", nullptr},
    {"&Movie", 33104, "Play &Loop", nullptr},
    {"&Movie", 33106, "Play &Sweep", nullptr},
    {"&Movie", 33108, "Play &Fast Forward", nullptr},
    {"&Movie", 33109, "Re&wind", nullptr},
    {"&Movie", 0, nullptr, nullptr},
    {"&Movie", 33110, "&Options...", nullptr},

    {"Fi&lter|&Blur", 33220, "&Blur", nullptr},
    {"Fi&lter|&Blur", 33226, "Blur &More", nullptr},
    {"Fi&lter|&Blur", 33227, "&Gaussian Blur", nullptr},
    {"Fi&lter|&Blur", 33228, "&Smoothing...", nullptr},
    {"Fi&lter|&Blur", 33229, "&Local Averaging...", nullptr},
    {"Fi&lter|&Sharpness", 33235, "&Sharpen", nullptr},
    {"Fi&lter|&Sharpness", 33236, "Sharpen &More", nullptr},
    {"Fi&lter|&Sharpness", 33237, "&Unsharp Mask...", nullptr},
    {"Fi&lter|&Sharpness", 33238, "&Enhance Focus", nullptr},
    {"Fi&lter|&Edge Detection", 33245, "&Laplacian", nullptr},
    {"Fi&lter|&Edge Detection", 33246, "Laplacian of &Gaussian", nullptr},
    {"Fi&lter|&Edge Detection", 33247, "&Prewitt", nullptr},
    {"Fi&lter|&Edge Detection", 33248, "&Sobel", nullptr},
    {"Fi&lter|&Edge Detection", 33249, "&Kirsch", nullptr},
    {"Fi&lter|Edge En&hancement", 33256, "Using &Laplacian", nullptr},
    {"Fi&lter|Edge En&hancement", 33257, "Using &Prewitt", nullptr},
    {"Fi&lter|Edge En&hancement", 33258, "Using &Sobel", nullptr},
    {"Fi&lter|Edge En&hancement", 33259, "Using &Kirsch", nullptr},
    {"Fi&lter|Edge En&hancement", 0, nullptr, nullptr},
    {"Fi&lter|Edge En&hancement", 33261, "Adjust &Edge Enhancement...", nullptr},
    {"Fi&lter", 0, nullptr, nullptr},
    {"Fi&lter", 33265, "&Min Mask...", nullptr},
    {"Fi&lter", 33266, "Medi&an Mask...", nullptr},
    {"Fi&lter", 33267, "Ma&x Mask...", nullptr},
    {"Fi&lter", 0, nullptr, nullptr},
    {"Fi&lter", 33271, "D&ust And Scratches...", nullptr},
    {"Fi&lter", 0, nullptr, nullptr},
    {"Fi&lter", 33272, "Sim&ple Mask...", nullptr},

    {"&Tools", 32802, "&Pan Hand\tAlt+P", "Alt+P"},
    {"&Tools", 32803, "Level-&Window\tAlt+W", "Alt+W"},
    {"&Tools", 0, nullptr, nullptr},
    {"&Tools", 32804, "&Zoom In/Out", nullptr},
    {"&Tools", 32805, "Zoom W&indow", nullptr},
    {"&Tools", 32806, "&Dynamic Zoom\tAlt+D", "Alt+D"},
    {"&Tools", 0, nullptr, nullptr},
    {"&Tools", 32817, "Measure Dis&tance", nullptr},
    {"&Tools", 32818, "Measure &Angle", nullptr},
    {"&Tools", 0, nullptr, nullptr},
    {"&Tools", 32819, "Annotation Te&xt", nullptr},
    {"&Tools", 32820, "Annotation A&rrow", nullptr},
    {"&Tools", 32821, "&Erase Annotation", nullptr},
    {"&Tools", 32822, "&Move Annotation", nullptr},

    {"&Options|Application &Look", 205, "Windows &2000", nullptr},
    {"&Options|Application &Look", 206, "Office &XP", nullptr},
    {"&Options|Application &Look", 207, "&Windows XP", nullptr},
    {"&Options|Application &Look", 208, "Office 200&3", nullptr},
    {"&Options|Application &Look", 209, "Visual Studio 200&5", nullptr},
    {"&Options|Application &Look", 210, "Visual Studio 200&8", nullptr},
    {"&Options|Application &Look|Office 200&7", 215, "&Blue Style", nullptr},
    {"&Options|Application &Look|Office 200&7", 216, "B&lack Style", nullptr},
    {"&Options|Application &Look|Office 200&7", 217, "&Silver Style", nullptr},
    {"&Options|Application &Look|Office 200&7", 218, "&Aqua Style", nullptr},
    {"&Options|Application &Look", 219, "Win&dows 7", nullptr},
    {"&Options", 0, nullptr, nullptr},
    {"&Options", 32837, "&Tiles Layout...", nullptr},
    {"&Options", 32924, "Window &Presets...", nullptr},
    {"&Options|&Measurement Units", 32980, "&Pixels", nullptr},
    {"&Options|&Measurement Units", 32981, "&Millimeters", nullptr},
    {"&Options|&Measurement Units", 32982, "&Centimeters", nullptr},
    {"&Options|&Measurement Units", 32984, "&US Region's Units", nullptr},
    {"&Options", 33206, "Pixel &Spacing && Slice Thickness Setup...", nullptr},
    {"&Options", 0, nullptr, nullptr},
    {"&Options", 33006, "Annotation &Font Setup...", nullptr},
    {"&Options", 33042, "&Default Annotations...", nullptr},
    {"&Options", 33210, "M&ouse Options...", nullptr},
    {"&Options", 33283, "Ot&her Options...", nullptr},

    {"&Utilities", 33173, "Compare &Files...", nullptr},
    {"&Utilities", 33175, "DICOM &Hex Viewer...", nullptr},
    {"&Utilities", 33182, "&Calculator...", nullptr},

    {"&Help", 57664, "&About Orvek DICOM Viewer Vyn...", nullptr},
    {"&Help", 33566, "Quick Start &Guide...", nullptr},
    {"&Help", 33024, "&Contact Author...", nullptr},
    {"&Help", 33025, "Author's &Web Site...", nullptr},
};

} // namespace

QMenu* BuildMainMenu(QMenuBar& menuBar, CCommandTable& commands)
{
    std::map<QString, QMenu*> menus;
    auto menuFor = [&](const QString& path) {
        QMenu* parent = nullptr;
        QString sofar;
        for (const QString& title : path.split(QLatin1Char('|'))) {
            sofar = sofar.isEmpty() ? title : sofar + QLatin1Char('|') + title;
            QMenu*& menu = menus[sofar];
            if (!menu) {
                menu = parent ? parent->addMenu(title) : menuBar.addMenu(title);
                QObject::connect(menu, &QMenu::aboutToShow, &commands,
                                 [menu, &commands] { commands.UpdateMenu(menu); });
            }
            parent = menu;
        }
        return parent;
    };
    for (const MainMenuItem& item : kMenu) {
        QMenu* menu = menuFor(QString::fromUtf8(item.path));
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = commands.Action(item.id, QString::fromUtf8(item.text));
        if (item.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        menu->addAction(action);
    }
    return menus[QStringLiteral("&Image|Level-&Window")];
}

QStringList MainMenuTitles()
{
    QStringList titles;
    for (const MainMenuItem& item : kMenu) {
        const QString top = QString::fromUtf8(item.path).section(QLatin1Char('|'), 0, 0);
        if (!titles.contains(top))
            titles << top;
    }
    return titles;
}
