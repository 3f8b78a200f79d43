#pragma once
// The rows of the element lists that the header and sequence dialogs show: the six cell texts
// of an element, which elements a tab page and the two hide options let through, the rule that
// decides when an element is a sequence, and which read-only viewer a double click opens. A row
// carries no pointer to its element: the dialogs parse the Group and Element cells back.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class CDicomHeader;
class CDicomTag;

// The six cells, in column order: Group, Element, Tag Description, VR, Length, Value.
struct ElementRow {
    QString group;
    QString element;
    QString name;
    QString vr;
    QString length;
    QString value;
};

// The header dialog's tab pages.
enum class HeaderTab { All = 0, Patient = 1, Study = 2, Physician = 3, Image = 4 };

struct ElementFilter {
    HeaderTab tab = HeaderTab::All;
    bool hideZeroLength = false;
    bool hidePrivate = false;
};

// Values of this many characters or more are shown shortened.
constexpr int kLongestShownValue = 8191;

// "FFFFFFFF" for the undefined length, else the decimal value length.
QString ElementLengthText(const CDicomTag& element);
// The value text as a list cell shows it: 8192 characters or more become the first 8188 and "...".
QString ShownValueText(const QString& text);
ElementRow MakeElementRow(const CDicomTag& element, const QString& characterSet);
// The Length and Value cells alone (a row refreshed after an edit).
void SetRowLengthAndValue(ElementRow& row, const CDicomTag& element, const QString& characterSet);

bool PassesTab(HeaderTab tab, uint16_t group, uint16_t element);
// The hide options: both length fields 0, an odd group.
bool PassesHideOptions(const CDicomTag& element, const ElementFilter& filter);

// The rows of the data set's top-level elements that pass the filter, in stored order.
std::vector<ElementRow> BuildHeaderRows(const CDicomHeader& header, const ElementFilter& filter);
// The rows of item itemIndex of a sequence (the tab is not applied): an item without elements
// is one row of empty cells; nothing when the index names no item.
std::vector<ElementRow> BuildItemRows(const CDicomTag& sequence, uint32_t itemIndex, const ElementFilter& filter,
                                      const QString& characterSet);
// The Specific Character Set in force inside an item: its own (0008,0005) when not empty, else
// the inherited one.
QString ItemCharacterSet(const CDicomTag& sequence, uint32_t itemIndex, const QString& inherited);

// The tag that the Group and Element cells of a row state; nothing for cells that are not
// hexadecimal numbers of four digits at most (the empty row of an empty item).
std::optional<std::pair<uint16_t, uint16_t>> ParseRowTag(const QString& group, const QString& element);

// An element is a sequence when its VR is SQ, when it is UN of undefined length, or when its
// length is undefined in a data set encoded in implicit VR.
bool CountsAsSequence(const CDicomTag& element, bool explicitVR);

// What a double click opens in a read-only list.
enum class ElementViewer { Nothing, Sequence, EmptySequence, Bytes, Numbers };
// numbersFromText: the header dialog also lists IS and DS values; the sequence dialogs do not.
ElementViewer ChooseElementViewer(const CDicomTag& element, bool explicitVR, bool numbersFromText);
