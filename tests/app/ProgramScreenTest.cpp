// The program itself on an X server: started with -a in a folder holding a DICOMDIR it shows
// the CT image on the screen (saved by the program's ORVEK_SCREENSHOT hook); without a display
// it says so in one line.
#include "SeriesOnDisk.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString ProgramPath()
{
    return QStringLiteral(ORVEK_TEST_BINARY_DIR "/../src/orvek-dicom");
}

QProcessEnvironment CleanEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    return environment;
}

} // namespace

TEST(ProgramScreenTest, StartUpWithAllShowsTheCtImageOnTheScreen)
{
    REQUIRE_TOOLS("xvfb-run");
    ASSERT_TRUE(QFileInfo::exists(ProgramPath())) << "the program is not built: " << ProgramPath().toStdString();
    QTemporaryDir home;
    const QString study = home.filePath(QStringLiteral("study"));
    seriesondisk::CtSeries ct;
    ct.frames = 2;
    ct.columns = ct.rows = 256;
    ASSERT_EQ(seriesondisk::WriteCtSeries(study, ct).size(), 2);
    ASSERT_TRUE(seriesondisk::WriteDicomDir(study));

    QProcess program;
    QProcessEnvironment environment = CleanEnvironment(home);
    const QString shot = home.filePath(QStringLiteral("screen.png"));
    environment.insert(QStringLiteral("ORVEK_SCREENSHOT"), shot);
    // Under the sanitizers, two faults of the X server road that are not ours: the X keyboard
    // library duplicates strings that are not NUL-terminated with strndup (strict string
    // checks report it), and the D-Bus library keeps a buffer until exit. Both checks stay on
    // for our code in every other test.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    const QString suppressions = home.filePath(QStringLiteral("lsan.supp"));
    QFile file(suppressions);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("leak:libdbus-1.so\n");
    file.close();
    environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(study);
    program.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                                               ProgramPath(), QStringLiteral("-a")});
    ASSERT_TRUE(program.waitForFinished(60000)) << program.readAllStandardError().toStdString();
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    screen = screen.convertToFormat(QImage::Format_RGB32);
    // The view's background, and in the middle of the screen the image: grey pixels of many
    // levels of the window's ramp.
    int background = 0;
    for (int y = 0; y < screen.height(); y += 2)
        for (int x = 0; x < screen.width(); x += 2)
            background += screen.pixel(x, y) == qRgb(0x50, 0x50, 0x50);
    EXPECT_GT(background, 1000);
    QSet<int> greys;
    int coloured = 0;
    for (int y = screen.height() / 2 - 60; y < screen.height() / 2 + 60; ++y)
        for (int x = screen.width() / 2 - 60; x < screen.width() / 2 + 60; ++x) {
            const QRgb p = screen.pixel(x, y);
            if (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p))
                greys.insert(qRed(p));
            else
                ++coloured;
        }
    EXPECT_GT(greys.size(), 100);
    EXPECT_EQ(coloured, 0);
}

TEST(ProgramScreenTest, WithoutADisplayItSaysSoInOneLine)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramPath())) << "the program is not built: " << ProgramPath().toStdString();
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(CleanEnvironment(home));
    program.start(ProgramPath(), {QStringLiteral("-a")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 2);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("no display"))) << error.toStdString();
}
