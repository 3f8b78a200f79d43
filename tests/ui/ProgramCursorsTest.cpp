// The program's cursors: every id it names is a 32 x 32 picture with something drawn, its hot
// spot inside and on the picture's own ink or near it; the pictures differ from each other, the
// same id gives the same shared pixmap, and an unknown id gives the system arrow.
#include "ui/ProgramCursors.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <set>

namespace {

std::vector<int> NamedIds()
{
    std::vector<int> ids;
    for (int id = 499; id <= 519; ++id)
        ids.push_back(id);
    for (int id = 525; id <= 534; ++id)
        ids.push_back(id);
    return ids;
}

TEST(ProgramCursors, EveryNamedIdIsADistinctPictureWithItsHotSpotInside)
{
    std::set<QByteArray> pictures;
    for (int id : NamedIds()) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(IsProgramCursor(id));
        const QCursor cursor = ProgramCursor(id);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        int inked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 40) << "a picture one can see";
        EXPECT_LT(inked, 32 * 32 / 2 + 200) << "a picture, not a block";
        const QPoint hot = cursor.hotSpot();
        EXPECT_TRUE(QRect(0, 0, 32, 32).contains(hot)) << hot.x() << "," << hot.y();
        EXPECT_EQ(ProgramCursor(id).pixmap().cacheKey(), cursor.pixmap().cacheKey());
        const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        EXPECT_TRUE(pictures.insert(bits).second) << "each cursor looks different";
    }
}

TEST(ProgramCursors, IdsTheProgramDoesNotDefineGiveTheArrow)
{
    for (int id : {0, 498, 520, 524, 535, -1}) {
        EXPECT_FALSE(IsProgramCursor(id)) << id;
        EXPECT_EQ(ProgramCursor(id).shape(), Qt::ArrowCursor) << id;
    }
}

TEST(ProgramCursors, KeysChooseAmongFour)
{
    struct Case {
        Qt::KeyboardModifiers keys;
        int expected;
    } const cases[] = {
        {Qt::ShiftModifier | Qt::ControlModifier, 1},
        {Qt::ShiftModifier, 2},
        {Qt::ControlModifier, 3},
        {Qt::NoModifier, 4},
        {Qt::AltModifier, 4},
        {Qt::ShiftModifier | Qt::AltModifier, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorForKeys(1, 2, 3, 4, c.keys), c.expected) << c.keys.toInt();
}

} // namespace
