/*
 * Turns DICOM elements into the text rows of the header and sequence dialogs. The row builders
 * walk the stored elements, drop null ones and those the filter rejects, and format the rest in
 * stored order, so a row's index need not match an element's index. ParseRowTag turns two cells of
 * a row back into a tag, and the choice of viewer applies the sequence rule before it looks at the
 * VR.
 */
#include "dicom/ElementListRows.h"

#include "dicom/DicomConstants.h"
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/TagQueries.h"

namespace {

// With the three dots a shortened text has 8188 + 3 = 8191 characters, exactly kLongestShownValue.
constexpr int kShortenedPrefix = 8188;

bool IsOneOf(const QString& vr, std::initializer_list<const char*> codes)
{
    for (const char* code : codes)
        if (vr == QLatin1String(code))
            return true;
    return false;
}

// Keeps elements 0000 and 0001 off the Patient and Image tabs, whatever their group.
bool NotGroupLengthOrReserved(uint16_t element)
{
    return element != 0x0000 && element != 0x0001;
}

std::optional<uint16_t> ParseHexCell(const QString& text)
{
    // Four digits at most keep the value within FFFF, so the cast to 16 bits below loses nothing.
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

} // namespace

QString ElementLengthText(const CDicomTag& element)
{
    const uint32_t length = element.GetLength();
    return length == kUndefinedLength ? QStringLiteral("FFFFFFFF") : QString::number(length);
}

QString ShownValueText(const QString& text)
{
    if (text.size() <= kLongestShownValue)
        return text;
    return text.left(kShortenedPrefix) + QStringLiteral("...");
}

void SetRowLengthAndValue(ElementRow& row, const CDicomTag& element, const QString& characterSet)
{
    row.length = ElementLengthText(element);
    row.value = ShownValueText(element.FormatTagValue(characterSet));
}

ElementRow MakeElementRow(const CDicomTag& element, const QString& characterSet)
{
    ElementRow row;
    row.group = QString::asprintf("%04X", element.m_nGroup);
    row.element = QString::asprintf("%04X", element.m_nElement);
    row.name = element.GetName();
    row.vr = element.GetTagVR();
    SetRowLengthAndValue(row, element, characterSet);
    return row;
}

bool PassesTab(HeaderTab tab, uint16_t group, uint16_t element)
{
    switch (tab) {
    case HeaderTab::All:
        return true;
    case HeaderTab::Patient:
        return (group == 0x0008 && element == 0x0050) || (group == 0x0010 && NotGroupLengthOrReserved(element));
    case HeaderTab::Study:
        return CDicomTag::IsStudyLevelTag(group, element);
    case HeaderTab::Physician:
        return CDicomTag::IsPhysicianTag(group, element);
    case HeaderTab::Image:
        // Tested before the groups, so (0028,0000) is turned away although group 0028 is otherwise
        // let through whole.
        if (!NotGroupLengthOrReserved(element))
            return false;
        return group == 0x0028 || (group == 0x0008 && (element == 0x0008 || element == 0x0023 || element == 0x0033)) ||
               (group == 0x0020 && element == 0x0013);
    }
    return false;
}

bool PassesHideOptions(const CDicomTag& element, const ElementFilter& filter)
{
    // Both length fields must be 0: an element that keeps its length in just one of them is not
    // empty.
    if (filter.hideZeroLength && element.m_Data.m_nLongLength == 0 && element.m_Data.m_nShortLength == 0)
        return false;
    // Private groups are odd: 0009 & 1 is 1 and is hidden, 0010 & 1 is 0 and stays.
    if (filter.hidePrivate && (element.m_nGroup & 1) != 0)
        return false;
    return true;
}

std::vector<ElementRow> BuildHeaderRows(const CDicomHeader& header, const ElementFilter& filter)
{
    std::vector<ElementRow> rows;
    const QString characterSet = header.GetSpecificCharacterSet();
    for (const CDicomTag* element : header.m_Tags) {
        if (!element || !PassesTab(filter.tab, element->m_nGroup, element->m_nElement) ||
            !PassesHideOptions(*element, filter))
            continue;
        rows.push_back(MakeElementRow(*element, characterSet));
    }
    return rows;
}

QString ItemCharacterSet(const CDicomTag& sequence, uint32_t itemIndex, const QString& inherited)
{
    const CDicomTag* item = sequence.GetChild(itemIndex);
    if (const CDicomTag* own = item ? FindChildTag(item, 0x0008, 0x0005) : nullptr) {
        const QString text = own->FormatTagValue(QString());
        if (!text.isEmpty())
            return text;
    }
    return inherited;
}

std::vector<ElementRow> BuildItemRows(const CDicomTag& sequence, uint32_t itemIndex, const ElementFilter& filter,
                                      const QString& characterSet)
{
    std::vector<ElementRow> rows;
    const CDicomTag* item = sequence.GetChild(itemIndex);
    if (!item)
        return rows;
    // An item without elements gives a blank row, while one whose elements are all hidden gives
    // none.
    if (item->m_Children.empty()) {
        rows.emplace_back();
        return rows;
    }
    for (const CDicomTag* element : item->m_Children) {
        if (element && PassesHideOptions(*element, filter))
            rows.push_back(MakeElementRow(*element, characterSet));
    }
    return rows;
}

std::optional<std::pair<uint16_t, uint16_t>> ParseRowTag(const QString& group, const QString& element)
{
    const auto g = ParseHexCell(group);
    const auto e = ParseHexCell(element);
    if (!g || !e)
        return std::nullopt;
    return std::make_pair(*g, *e);
}

bool CountsAsSequence(const CDicomTag& element, bool explicitVR)
{
    const QString vr = element.GetTagVR();
    const bool undefined = element.GetLength() == kUndefinedLength;
    // The last test covers implicit VR, where the stream states no VR: an OB element of undefined
    // length is a sequence there, but not in explicit VR.
    return vr == QLatin1String("SQ") || (vr == QLatin1String("UN") && undefined) || (undefined && !explicitVR);
}

ElementViewer ChooseElementViewer(const CDicomTag& element, bool explicitVR, bool numbersFromText)
{
    // Comes before the VR tests, as UN is in both: with undefined length it opens as a sequence,
    // with a length of 10 as bytes.
    if (CountsAsSequence(element, explicitVR))
        return element.m_Children.empty() ? ElementViewer::EmptySequence : ElementViewer::Sequence;
    const QString vr = element.GetTagVR();
    if (vr.isEmpty() || IsOneOf(vr, {"OB", "OW", "UN"}))
        return ElementViewer::Bytes;
    // IS and DS reach the number viewer only when numbersFromText is set; otherwise they fall
    // through to Nothing.
    if (IsOneOf(vr, {"SS", "US", "SL", "UL", "FL", "FD"}) || (numbersFromText && IsOneOf(vr, {"IS", "DS"})))
        return ElementViewer::Numbers;
    return ElementViewer::Nothing;
}
