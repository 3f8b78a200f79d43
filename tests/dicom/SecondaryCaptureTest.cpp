// A Secondary Capture made from a picture, saved through the program's save paths, read back by
// us, by dcmdump and by the IOD checker dciodvfy (Debian's toolkits, used as oracles only).
#include "TestSupport.h"
#include "pixel/DicomFile.h"
#include "dicom/UidGenerator.h"
#include "pixel/MCImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

struct PictureCase {
    const char* name;
    int kind;         // 0: 8-bit grey, 2: 16-bit grey, 3: RGB
    int bytesPerPixel;
    const char* photometric;
};

const PictureCase kPictures[] = {
    {"grey8", 0, 1, "MONOCHROME2"},
    {"grey16", 2, 2, "MONOCHROME2"},
    {"rgb", 3, 3, "RGB"},
};

constexpr int kWidth = 9;
constexpr int kHeight = 6;

// The pixels a picture of the kind hands over: RGB from a platform picture, grey bytes or
// 16-bit words made up here.
QByteArray PicturePixels(const PictureCase& c)
{
    if (c.kind == 3) {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.setPixel(x, y, qRgb(x * 28, y * 50, 255 - x * y * 5));
        const MCImage image(picture);
        return QByteArray(reinterpret_cast<const char*>(image.GetPixels()), kWidth * kHeight * 3);
    }
    QByteArray pixels(kWidth * kHeight * c.bytesPerPixel, 0);
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = char(i * 37 + 11);
    return pixels;
}

// The UIDs of a new Secondary Capture. A generated UID's length follows the process's UID
// counter, so two files compared byte for byte or by size share one set.
struct CaptureUids {
    QByteArray instance = GenerateUid(g_InstanceUidRoot);
    QByteArray study = GenerateUid(g_StudyUidRoot);
    QByteArray series = GenerateUid(g_SeriesUidRoot);
};

std::unique_ptr<CDicomFile> MakeSecondaryCapture(const PictureCase& c, const QByteArray& pixels,
                                                 const CaptureUids& uids = {})
{
    return std::unique_ptr<CDicomFile>(CDicomFile::CreateSecondaryCapture(
        QStringLiteral("/pictures/holiday.png"), uids.instance.constData(), uids.study.constData(),
        uids.series.constData(), kWidth, kHeight, c.kind, reinterpret_cast<const uint8_t*>(pixels.constData())));
}

// What the tool printed, its errors after its output.
QString OutputOf(const testsupport::ToolRun& run)
{
    return QString::fromLocal8Bit(run.out + run.err);
}

class SecondaryCaptureSaveTest : public ::testing::TestWithParam<PictureCase> {
protected:
    QString PathOf(const QString& name) const { return QDir(m_Folder.path()).filePath(name); }

    QTemporaryDir m_Folder;
};

} // namespace

TEST_P(SecondaryCaptureSaveTest, BothSavePathsWriteThePictureAndWeReadItBack)
{
    const PictureCase& c = GetParam();
    const QByteArray pixels = PicturePixels(c);
    const CaptureUids uids;
    std::unique_ptr<CDicomFile> file = MakeSecondaryCapture(c, pixels, uids);
    ASSERT_TRUE(file);

    uint8_t* block = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(file->SaveToMemory(block, size));
    const QByteArray inMemory(reinterpret_cast<const char*>(block), int(size));
    std::free(block);
    EXPECT_EQ(file->FindTag(0x7FE0, 0x0010), nullptr) << "the frame lives in its image again";

    // The export's road: the pixel data rebuilt by the caller, then SaveAs.
    const QString path = PathOf(QStringLiteral("sc_%1.dcm").arg(QString::fromLatin1(c.name)));
    ASSERT_TRUE(file->CompressFrames(file.get(), file->GetFrameImageList()));
    ASSERT_TRUE(file->SaveAs(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), inMemory);
    EXPECT_EQ(file->m_strFilePath, QStringLiteral("/pictures/holiday.png")) << "the new path is not recorded";

    // A caller that saves without rebuilding the pixel data first still gets the pixels.
    std::unique_ptr<CDicomFile> unprepared = MakeSecondaryCapture(c, pixels, uids);
    const QString unpreparedPath = PathOf(QStringLiteral("unprepared_%1.dcm").arg(QString::fromLatin1(c.name)));
    ASSERT_TRUE(unprepared->SaveAs(unpreparedPath));
    QFile unpreparedFile(unpreparedPath);
    ASSERT_TRUE(unpreparedFile.open(QIODevice::ReadOnly));
    QByteArray unpreparedBytes = unpreparedFile.readAll();
    EXPECT_EQ(unpreparedBytes.size(), inMemory.size());
    EXPECT_TRUE(unpreparedBytes.endsWith(inMemory.right(int(pixels.size())))) << "the pixel data is written";

    CDicomFile readBack;
    ASSERT_TRUE(readBack.Load(path, true));
    const MCImage* image = readBack.GetFrameImage(0);
    ASSERT_TRUE(image && image->m_pBuffer);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image->GetPixels()), int(image->m_pBuffer->pixelBytes)), pixels);
}

TEST_P(SecondaryCaptureSaveTest, ToolkitsReadTheFileAndFindOnlyWhatIsLeftEmpty)
{
    const PictureCase& c = GetParam();
    REQUIRE_TOOLS("dcmdump", "dciodvfy");
    std::unique_ptr<CDicomFile> file = MakeSecondaryCapture(c, PicturePixels(c));
    ASSERT_TRUE(file);
    uint8_t* block = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(file->SaveToMemory(block, size));
    const QString path = PathOf(QStringLiteral("checked_%1.dcm").arg(QString::fromLatin1(c.name)));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(block), qint64(size));
    }
    std::free(block);

    const testsupport::ToolRun dump = testsupport::RunTool(QStringLiteral("dcmdump"), {path});
    ASSERT_EQ(dump.exitCode, 0) << OutputOf(dump).toStdString();
    for (const QString& line : {QStringLiteral("=SecondaryCaptureImageStorage"), QStringLiteral("[KANDRELIX]"),
                                QStringLiteral("(0028,0004) CS [%1]").arg(QString::fromLatin1(c.photometric)),
                                QStringLiteral("(0028,0010) US %1").arg(kHeight), QStringLiteral("(0028,0011) US %1").arg(kWidth),
                                QStringLiteral("(7fe0,0010) O")})
        EXPECT_TRUE(OutputOf(dump).contains(line)) << line.toStdString() << "\n" << OutputOf(dump).toStdString();

    // What a new Secondary Capture deliberately lacks: Conversion Type (Type 1) is one of the
    // elements made empty for the caller to fill; Instance Number and Laterality are never made.
    // Every other element the IOD asks for must be there and right.
    const QStringList expected = {QStringLiteral("<ConversionType>"), QStringLiteral("<InstanceNumber>"),
                                  QStringLiteral("<Laterality>")};
    const testsupport::ToolRun check = testsupport::RunTool(QStringLiteral("dciodvfy"), {path});
    int errors = 0;
    for (const QString& line : OutputOf(check).split('\n')) {
        if (!line.startsWith(QStringLiteral("Error")))
            continue;
        ++errors;
        const bool listed = std::any_of(expected.begin(), expected.end(), [&](const QString& name) { return line.contains(name); });
        EXPECT_TRUE(listed) << line.toStdString();
    }
    EXPECT_LE(errors, expected.size()) << OutputOf(check).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pictures, SecondaryCaptureSaveTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });
