// The presets file: built-in presets without a file, a written list read back, and the
// header, version and count rules of the reader.
#include "ui/WindowPresets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own empty data
// folder, removed again with the object.
class WindowPresetsTest : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_DATA_HOME", qPrintable(m_Dir.path()), 1); }
    QString FilePath()
    {
        QString folder;
        EXPECT_TRUE(GetSettingsFolder(folder));
        return folder + QStringLiteral("custwin.dat");
    }
    // Lays the file out by hand, so that a test can choose header values freely: 16 bytes of
    // signature, version and count of 4 bytes each, then 264 bytes per record. The count is
    // written as given and may disagree with the number of records.
    void WriteRaw(const QByteArray& magic, int32_t version, int32_t count, const std::vector<WindowPreset>& records)
    {
        QByteArray bytes = magic;
        char number[4];
        qToLittleEndian(version, number);
        bytes.append(number, 4);
        qToLittleEndian(count, number);
        bytes.append(number, 4);
        for (const WindowPreset& p : records) {
            // Takes the whole fixed-width field, not just the text in it, so that level and window
            // land at offsets 256 and 260 of the record.
            bytes.append(p.name.data(), 256);
            qToLittleEndian(p.level, number);
            bytes.append(number, 4);
            qToLittleEndian(p.window, number);
            bytes.append(number, 4);
        }
        // Opening with WriteOnly alone truncates, so a shorter file leaves no tail of a longer
        // one. The local QFile closes on return, before the caller loads the file.
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QStringList Names(const std::vector<WindowPreset>& presets)
    {
        QStringList names;
        for (const WindowPreset& p : presets)
            names << p.Name();
        return names;
    }
    QTemporaryDir m_Dir;
};

} // namespace

TEST_F(WindowPresetsTest, FirstStartGivesTheBuiltinPresetsAndWritesNothing)
{
    std::vector<WindowPreset> presets;
    ASSERT_TRUE(LoadWindowPresets(presets));
    struct Builtin {
        const char* name;
        int32_t level, window;
    };
    const Builtin expected[] = {
        {"CT - Abdomen", 40, 400},          {"CT - Lung", -500, 1500},      {"CT - Bone", 750, 3500},
        {"CT - Brain", 40, 80},             {"CT - Pelvis", 50, 250},       {"CT - Mediastinum", 50, 300},
        {"CT - Posterior fossa", 80, 250},  {"CT - Cerebrum", 40, 120},     {"US - Low Contrast", 80, 190},
    };
    // Fatal, since the loop below runs to the loaded size and would read past the expected table
    // if more presets came back.
    ASSERT_EQ(presets.size(), std::size(expected));
    for (size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].Name(), QString::fromLatin1(expected[i].name)) << i;
        EXPECT_EQ(presets[i].level, expected[i].level) << expected[i].name;
        EXPECT_EQ(presets[i].window, expected[i].window) << expected[i].name;
    }
    EXPECT_FALSE(QFile::exists(FilePath()));
}

TEST_F(WindowPresetsTest, WrittenPresetsReadBackInOrder)
{
    const std::vector<WindowPreset> written{WindowPreset::Make(QStringLiteral("Liver"), 60, 160),
                                            WindowPreset::Make(QStringLiteral("Os \u00E9tendu"), 500, 2000),
                                            WindowPreset::Make(QStringLiteral("Soft"), -20, 350)};
    SaveWindowPresets(written);
    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 24 + 3 * 264);
    EXPECT_EQ(bytes.left(16), QByteArray("KANDRELIXCUSTWIN"));
    // The second record starts at 24 + 264 = 288, and index 3 of its name follows the O, the s and
    // the space. A UTF-8 name would have 0xC3 here.
    EXPECT_EQ(uint8_t(bytes[24 + 264 + 3]), 0xE9u);  // the name in the ANSI code page
    std::vector<WindowPreset> read;
    ASSERT_TRUE(LoadWindowPresets(read));
    EXPECT_EQ(Names(read), Names(written));
    EXPECT_EQ(read[2].level, -20);
    EXPECT_EQ(read[2].window, 350);
}

TEST_F(WindowPresetsTest, ReaderRules)
{
    // The mending of the old name is case-sensitive: with both of these in one file, only the
    // first comes back as Lung.
    const auto lang = WindowPreset::Make(QStringLiteral("CT - Lang"), 1, 2);
    const auto lower = WindowPreset::Make(QStringLiteral("ct - lang"), 3, 4);
    const struct {
        const char* name;
        QByteArray magic;
        int32_t version;
        int32_t count;
        std::vector<WindowPreset> records;
        QStringList expected;
    } cases[] = {
        {"old name mended, lower case kept", "KANDRELIXCUSTWIN", 2, 2, {lang, lower}, {"CT - Lung", "ct - lang"}},
        {"lower-case header accepted", "kandrelixcustwin", 2, 1, {lower}, {"ct - lang"}},
        {"version 1 ignored", "KANDRELIXCUSTWIN", 1, 1, {lower}, Names(BuiltinWindowPresets())},
        {"count 0", "KANDRELIXCUSTWIN", 2, 0, {}, Names(BuiltinWindowPresets())},
        {"negative count", "KANDRELIXCUSTWIN", 2, -3, {}, {}},
        {"count beyond the records", "KANDRELIXCUSTWIN", 2, 1000000, {lower}, {"ct - lang"}},
        {"wrong signature", "KANDRELIXCUSTWYN", 2, 1, {lower}, Names(BuiltinWindowPresets())},
    };
    // The cases share one path, each replacing the file before it. An ignored file still counts as
    // a successful load and yields the built-in names, while a negative count succeeds with an
    // empty list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.magic, c.version, c.count, c.records);
        std::vector<WindowPreset> read;
        ASSERT_TRUE(LoadWindowPresets(read));
        EXPECT_EQ(Names(read), c.expected);
    }
}

TEST_F(WindowPresetsTest, ReadOnlyFileStaysAsItWas)
{
    SaveWindowPresets({WindowPreset::Make(QStringLiteral("One"), 1, 1)});
    // Without write permission the second save must neither replace nor extend the list, so the
    // load finds One alone.
    ASSERT_TRUE(QFile::setPermissions(FilePath(), QFileDevice::ReadOwner));
    SaveWindowPresets({WindowPreset::Make(QStringLiteral("Two"), 2, 2), WindowPreset::Make(QStringLiteral("Three"), 3, 3)});
    std::vector<WindowPreset> read;
    LoadWindowPresets(read);
    EXPECT_EQ(Names(read), QStringList{QStringLiteral("One")});
    QFile::setPermissions(FilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Anything but a regular file at the path counts as no file: a FIFO would make a blind open wait
// for a writer, and the start-up with it. A link to a presets file is read.
TEST_F(WindowPresetsTest, NonRegularFilesCountAsNoFile)
{
    const QString path = FilePath();
    const QString elsewhere = m_Dir.filePath(QStringLiteral("elsewhere"));
    struct Case {
        const char* name;
        // Runs in the loop, after the clean-up, not when the table is built; the result tells
        // whether the set-up worked.
        std::function<bool()> make;
        QStringList expected;
    };
    const Case cases[] = {
        {"FIFO", [&] { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }, Names(BuiltinWindowPresets())},
        {"folder", [&] { return QDir().mkdir(path); }, Names(BuiltinWindowPresets())},
        {"link to a FIFO",
         [&] { return mkfifo(QFile::encodeName(elsewhere).constData(), 0600) == 0 && QFile::link(elsewhere, path); },
         Names(BuiltinWindowPresets())},
        {"link to a presets file",
         [&] {
             // Saved at the real path first, as SaveWindowPresets takes no path, then moved aside
             // so that a link can take its place.
             SaveWindowPresets({WindowPreset::Make(QStringLiteral("Linked"), 1, 2)});
             return QFile::rename(path, elsewhere) && QFile::link(elsewhere, path);
         },
         {"Linked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees both names for the next case. QFile::remove deletes a FIFO or the link itself, not
        // its target, and rmdir a folder; calls with nothing to delete just fail. The target must
        // go because mkfifo and QFile::rename refuse an existing name.
        QFile::remove(path);
        QDir().rmdir(path);
        QFile::remove(elsewhere);
        ASSERT_TRUE(c.make());
        std::vector<WindowPreset> read;
        ASSERT_TRUE(LoadWindowPresets(read));
        EXPECT_EQ(Names(read), c.expected);
    }
    QFile::remove(path);
    QDir().rmdir(path);
}
