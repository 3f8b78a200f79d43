/*
 * Checks how a data set turns into the element list: which rows a tab and the hide options give,
 * what text the cells show, and which viewer suits an element. Data sets and single elements are
 * built in memory and handed straight to the row functions. Rows made from a header are compared
 * by tag alone, while the cell texts have a test of their own. The item test chains two calls: the
 * character set that ItemCharacterSet finds is passed on to BuildItemRows, which decodes the
 * item's texts with it.
 */
#include "DataSetBuilder.h"

#include "dicom/ElementListRows.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace testdata;

namespace {

// One element of each kind the tabs and hide options tell apart.
void FillMixedDataSet(CDicomHeader& header)
{
    Fill(header, {
        Element(0x0008, 0x0000, "UL", Numbers<uint32_t>({40})),
        Text(0x0008, 0x0008, "CS", "ORIGINAL"),
        Text(0x0008, 0x0020, "DA", "20240131"),
        Text(0x0008, 0x0050, "SH", "ACC1"),
        Text(0x0008, 0x0090, "PN", "Ref^Doc"),
        Text(0x0009, 0x0010, "LO", "PRIVATE"),
        Element(0x0010, 0x0000, "UL", Numbers<uint32_t>({8})),
        Text(0x0010, 0x0010, "PN", "Doe^John"),
        Element(0x0010, 0x0030, "DA", QByteArray()), // empty type-2 element
        Text(0x0020, 0x000D, "UI", "1.2.3"),
        Text(0x0020, 0x0013, "IS", "7"),
        Element(0x0028, 0x0000, "UL", Numbers<uint32_t>({10})),
        Element(0x0028, 0x0010, "US", Numbers<uint16_t>({64})),
        Text(0x0029, 0x1010, "OB", "ab"),
        Text(0x0032, 0x1032, "PN", "Req^Doc"),
    });
}

// Reduces the rows to "group,element" strings in row order, so a comparison covers both the choice
// of rows and their order, but none of the other cells.
QStringList Tags(const std::vector<ElementRow>& rows)
{
    QStringList tags;
    for (const ElementRow& row : rows)
        tags << row.group + QLatin1Char(',') + row.element;
    return tags;
}

} // namespace

TEST(ElementListRows, TabsAndHideOptionsGiveTheirRowSets)
{
    CDicomHeader header;
    FillMixedDataSet(header);
    // hideZero drops the empty 0010,0030 and hidePrivate drops the odd groups 0009 and 0029, so
    // All shrinks from 15 rows to 12. Group lengths such as 0010,0000 survive both options under
    // All, but show up in none of the other tabs listed here. A tab can draw on several groups:
    // Patient also takes 0008,0050.
    const struct {
        HeaderTab tab;
        bool hideZero;
        bool hidePrivate;
        QStringList tags;
    } cases[] = {
        {HeaderTab::All, false, false, {"0008,0000", "0008,0008", "0008,0020", "0008,0050", "0008,0090", "0009,0010",
                                        "0010,0000", "0010,0010", "0010,0030", "0020,000D", "0020,0013", "0028,0000",
                                        "0028,0010", "0029,1010", "0032,1032"}},
        {HeaderTab::All, true, true, {"0008,0000", "0008,0008", "0008,0020", "0008,0050", "0008,0090", "0010,0000",
                                      "0010,0010", "0020,000D", "0020,0013", "0028,0000", "0028,0010", "0032,1032"}},
        {HeaderTab::Patient, false, false, {"0008,0050", "0010,0010", "0010,0030"}},
        {HeaderTab::Patient, true, false, {"0008,0050", "0010,0010"}},
        {HeaderTab::Study, false, false, {"0008,0020", "0020,000D"}},
        {HeaderTab::Physician, false, false, {"0008,0090", "0032,1032"}},
        {HeaderTab::Image, false, false, {"0008,0008", "0020,0013", "0028,0010"}},
        {HeaderTab::Image, false, true, {"0008,0008", "0020,0013", "0028,0010"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tab));
        EXPECT_EQ(Tags(BuildHeaderRows(header, {c.tab, c.hideZero, c.hidePrivate})), c.tags);
    }
}

TEST(ElementListRows, CellsFollowTheListRules)
{
    CDicomTag sixShort(0x0010, 0x0020);
    sixShort.SetVR(QStringLiteral("LO"));
    // The block from malloc is uninitialised, so all six bytes must be filled before the row is
    // made. No zero byte follows them: the value ends by its length alone.
    sixShort.AttachValue(6, 0, static_cast<uint8_t*>(std::malloc(6)));
    std::memcpy(sixShort.m_Data.m_pValue, "ABCDEF", 6);
    ElementRow row = MakeElementRow(sixShort, QString());
    EXPECT_EQ(row.group, QStringLiteral("0010"));
    EXPECT_EQ(row.element, QStringLiteral("0020"));
    EXPECT_EQ(row.name, QStringLiteral("Patient ID"));
    EXPECT_EQ(row.vr, QStringLiteral("LO"));
    EXPECT_EQ(row.length, QStringLiteral("6"));
    EXPECT_EQ(row.value, QStringLiteral("ABCDEF"));

    // The undefined length is shown as its eight hexadecimal digits, not as a decimal number.
    std::unique_ptr<CDicomTag> sequence(Sequence(0x0008, 0x1140, {}));
    EXPECT_EQ(MakeElementRow(*sequence, QString()).length, QStringLiteral("FFFFFFFF"));

    // The value cell: 8191 characters whole, 8192 cut to 8188 and "...".
    EXPECT_EQ(ShownValueText(QString(8191, QLatin1Char('a'))), QString(8191, QLatin1Char('a')));
    // The cut text has 8188 + 3 = 8191 characters, exactly the length of the longest value that is
    // shown whole.
    EXPECT_EQ(ShownValueText(QString(8192, QLatin1Char('a'))), QString(8188, QLatin1Char('a')) + QStringLiteral("..."));
}

TEST(ElementListRows, RowTagsParseBackAndTheEmptyRowNamesNothing)
{
    EXPECT_EQ(ParseRowTag(QStringLiteral("7FE0"), QStringLiteral("0010")), std::make_pair(uint16_t(0x7FE0), uint16_t(0x0010)));
    // Blank cells are what the single row of an empty item holds, so they must give no tag at all
    // rather than 0000,0000.
    EXPECT_FALSE(ParseRowTag(QString(), QString()));
    // Five digits are more than a 16-bit group can have, and in the next case G is not a
    // hexadecimal digit.
    EXPECT_FALSE(ParseRowTag(QStringLiteral("12345"), QStringLiteral("0010")));
    EXPECT_FALSE(ParseRowTag(QStringLiteral("00G0"), QStringLiteral("0010")));
}

TEST(ElementListRows, ItemRowsUseTheItemsOwnCharacterSet)
{
    // Item 1 has its own (0008,0005) ISO_IR 100 and a name in Latin-1; item 2 inherits.
    std::unique_ptr<CDicomTag> sequence(Sequence(0x0008, 0x1140, {
        Item({Text(0x0008, 0x0005, "CS", "ISO_IR 100"), Text(0x0010, 0x0010, "PN", "M\xFCller")}),
        Item({}),
        Item({Text(0x0009, 0x1000, "LO", "X"), Element(0x0010, 0x0030, "DA", QByteArray())}),
    }));
    EXPECT_EQ(ItemCharacterSet(*sequence, 0, QStringLiteral("ISO_IR 192")), QStringLiteral("ISO_IR 100"));
    EXPECT_EQ(ItemCharacterSet(*sequence, 1, QStringLiteral("ISO_IR 192")), QStringLiteral("ISO_IR 192"));
    const auto rows = BuildItemRows(*sequence, 0, {}, ItemCharacterSet(*sequence, 0, QString()));
    ASSERT_EQ(rows.size(), 2u);
    // The byte FC is U+00FC in ISO_IR 100. The name is the second row because 0008,0005 sorts
    // before it.
    EXPECT_EQ(rows[1].value, QString::fromUtf16(u"M\u00FCller"));
    const auto empty = BuildItemRows(*sequence, 1, {}, QString());
    // An item without elements still gives one row, with blank cells.
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].group.isEmpty() && empty[0].value.isEmpty());
    // Item 2 does have elements, but one is private and the other empty. With both hidden the
    // result is no rows, not the blank row of an empty item. Index 3 below is past the last item
    // and gives no rows either.
    EXPECT_EQ(BuildItemRows(*sequence, 2, {HeaderTab::All, true, true}, QString()).size(), 0u);
    EXPECT_EQ(BuildItemRows(*sequence, 3, {}, QString()).size(), 0u);
}

TEST(ElementListRows, SequenceRuleAndViewers)
{
    std::unique_ptr<CDicomTag> emptySq(Sequence(0x0008, 0x1140, {}));
    std::unique_ptr<CDicomTag> fullSq(Sequence(0x0008, 0x1140, {Item({})}));
    // UN counts as a sequence only through its undefined length; with a defined length, as in
    // unDefined below, it is plain bytes.
    std::unique_ptr<CDicomTag> unUndefined(Element(0x0009, 0x1000, "UN", QByteArray()));
    unUndefined->m_Data.m_nLongLength = kUndefinedLength;
    unUndefined->AppendChild(Item({}));
    std::unique_ptr<CDicomTag> unDefined(Text(0x0009, 0x1001, "UN", "ab"));
    // An LT element of undefined length depends on the encoding: nothing to view with explicit VR,
    // an empty sequence with implicit VR.
    std::unique_ptr<CDicomTag> ltUndefined(Element(0x0010, 0x4000, "LT", QByteArray()));
    ltUndefined->m_Data.m_nLongLength = kUndefinedLength;
    std::unique_ptr<CDicomTag> ob(Text(0x0029, 0x1010, "OB", "ab"));
    std::unique_ptr<CDicomTag> fd(Element(0x0018, 0x9087, "FD", Numbers<double>({1.5})));
    std::unique_ptr<CDicomTag> ds(Text(0x0028, 0x0030, "DS", "1\\2"));
    std::unique_ptr<CDicomTag> pn(Text(0x0010, 0x0010, "PN", "A^B"));
    const struct {
        // Borrowed from the owners above, which must outlive the table.
        const CDicomTag* element;
        bool explicitVR;
        // Matters for number strings: DS opens as numbers only when this is set, while the binary
        // FD does so even without it.
        bool numbersFromText;
        ElementViewer viewer;
    } cases[] = {
        {emptySq.get(), true, true, ElementViewer::EmptySequence},
        {fullSq.get(), true, true, ElementViewer::Sequence},
        {unUndefined.get(), true, true, ElementViewer::Sequence},
        {unDefined.get(), true, true, ElementViewer::Bytes},
        {ltUndefined.get(), true, true, ElementViewer::Nothing},
        {ltUndefined.get(), false, true, ElementViewer::EmptySequence},
        {ob.get(), true, true, ElementViewer::Bytes},
        {fd.get(), true, false, ElementViewer::Numbers},
        {ds.get(), true, true, ElementViewer::Numbers},
        {ds.get(), true, false, ElementViewer::Nothing},
        {pn.get(), true, true, ElementViewer::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element->GetTagVR().toStdString());
        EXPECT_EQ(ChooseElementViewer(*c.element, c.explicitVR, c.numbersFromText), c.viewer);
    }
}
