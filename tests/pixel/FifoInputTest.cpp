// A FIFO (or another non-regular file) named as an image, whether on the command line, dropped
// on the window or listed by a disc, is refused at once by every reader: opening a FIFO for
// reading would otherwise wait for a writer for ever.
#include "pixel/DicomFile.h"
#include "pixel/Jpeg2000PictureLoader.h"
#include "pixel/MCImage.h"
#include "pixel/PlatformPictureLoader.h"
#include "pixel/Tiff16Loader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs read on a worker; if it is still waiting after a few seconds, a writer is opened on the
// FIFO so that the reader wakes up, and the test fails instead of hanging.
void ExpectRefusedWithoutWaiting(const QString& fifo, const std::function<bool()>& read)
{
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "the reader waited on the FIFO " << fifo.toStdString();
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_FALSE(result.get()) << fifo.toStdString();
}

} // namespace

TEST(FifoInput, EveryReaderRefusesAFifoAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One FIFO per reader, named so that every loader that looks at the extension tries it.
    const QStringList names = {QStringLiteral("image.dcm"), QStringLiteral("image.tif"), QStringLiteral("image.jp2"),
                               QStringLiteral("image.png")};
    for (const QString& name : names)
        ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath(name)).constData(), 0600), 0);

    const QString dicom = folder.filePath(names[0]);
    ExpectRefusedWithoutWaiting(dicom, [&] { return CDicomFile().Load(dicom, true); });
    ExpectRefusedWithoutWaiting(dicom, [&] { return CDicomHeader().LoadHeader(dicom, false); });
    const QString tiff = folder.filePath(names[1]);
    ExpectRefusedWithoutWaiting(tiff, [&] { return std::unique_ptr<MCImage>(LoadTiff16Image(tiff)) != nullptr; });
    const QString jpeg2000 = folder.filePath(names[2]);
    ExpectRefusedWithoutWaiting(jpeg2000,
                                [&] { return std::unique_ptr<MCImage>(LoadJpeg2000Image(jpeg2000)) != nullptr; });
    const QString picture = folder.filePath(names[3]);
    ExpectRefusedWithoutWaiting(picture,
                                [&] { return std::unique_ptr<MCImage>(LoadPlatformPicture(picture)) != nullptr; });
}
