#pragma once
// The rules the element editors share, free of widgets: which editor an element's VR gets, the
// templates of the per-VR value editors, the checks their OK runs, how a person's name splits
// into its five components and joins again, how the result element is built and brought to its
// stored form, and the values of the binary number VRs as rows of a list.
#include "dicom/TagEditRules.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDicomTag;

enum class ValueEditor { None, Sequence, Bytes, AE, AS, AT, CS, DA, DS, DT, Numbers, IS, LO, LT, PN, PNSmall, SH, ST, TM, UI, UT };
// The header dialog gives names with several component groups ('=') and empty names the
// one-line name editor, other names the five-component one; the sequence dialogs always the
// one-line editor.
enum class EditorCaller { HeaderDialog, SequenceDialog };

ValueEditor ChooseValueEditor(const CDicomTag& element, bool explicitVR, EditorCaller caller);

// One per-VR value editor: its template, its value edit and what it is given.
struct ValueEditorTraits {
    ValueEditor editor;
    const char* vr;        // the effective VR it accepts (PNSmall: "PN")
    int templateId;
    const char* caption;
    int widthUnits;
    int heightUnits;
    CharFilter filter;
    int maxChars;          // 0: no limit
    bool multiLine;
    bool takesCharacterSet;
};
// The traits of an editor of the text family, AT, IS and the two name editors; null for others.
const ValueEditorTraits* FindValueEditorTraits(ValueEditor editor);

// The whole value as the text editors show it: the bytes decoded under the character set.
QString EditableValueText(const CDicomTag& element, const QString& characterSet);

// OK of the AE, AS and DA editors.
enum class ValueCheck { Accept, Refuse, ShowHelp };
struct ValueCheckResult {
    ValueCheck check = ValueCheck::Accept;
    QString message; // the stop message of Refuse
};
ValueCheckResult CheckApplicationEntity(const QString& value);
ValueCheckResult CheckAgeString(const QString& value);
ValueCheckResult CheckDate(const QString& value);

// Person names: the five components (family, given, middle, prefix, suffix) split at '^'
// (what follows a fifth '^' is dropped), and joined with '^' less the trailing ones.
using NameComponents = std::array<QString, 5>;
NameComponents SplitPersonName(const QString& value);
QString JoinPersonName(const NameComponents& components);

// Result elements, each with the old element's tag (the opener finishes them).
std::unique_ptr<CDicomTag> MakeTextElement(const CDicomTag& old, const QString& text, const QString& characterSet);
std::unique_ptr<CDicomTag> MakeAttributeTagElement(const CDicomTag& old, uint16_t group, uint16_t element);
// "%d" of the integer followed by the old value's values after its first, so that editing the
// first of several IS values keeps the others.
std::unique_ptr<CDicomTag> MakeIntegerElement(const CDicomTag& old, int value);
// The bytes as the element's value (32-bit length), none without bytes.
std::unique_ptr<CDicomTag> MakeBytesElement(const CDicomTag& old, const uint8_t* bytes, uint32_t size);
// Gives the result the old element's effective VR and brings the value to its stored form.
void FinishResultElement(CDicomTag& result, const QString& vr);

// The binary number VRs.
struct NumberVR {
    const char* vr;
    const char* caption;
    int size;
};
// SS, US, SL, UL, FL, FD; null for others.
const NumberVR* FindNumberVR(const QString& vr);

using NumberBytes = std::array<uint8_t, 8>;

// The value rows of a binary number element: each row keeps its value's bytes as stored, so a
// row that is not edited is stored back exactly.
class CNumberValueList {
public:
    // False when the element's VR is not a binary number VR.
    bool Load(const CDicomTag& element);
    int Count() const { return int(m_Values.size()); }
    const NumberVR& Type() const { return *m_pType; }
    // "%d" (SS, US, SL), "%u" (UL), "%f" (FL, FD).
    QString RowText(int row) const;
    const NumberBytes& Value(int row) const { return m_Values[size_t(row)]; }
    void Set(int row, const NumberBytes& value) { m_Values[size_t(row)] = value; }
    void Append(const NumberBytes& value) { m_Values.push_back(value); }
    void Remove(int row);
    void Move(int from, int to);
    // The rows as the element's value: 16-bit length up to 65535 bytes, else 32-bit; an empty
    // list stores an empty value. False when memory runs out (the element is unchanged).
    bool StoreInto(CDicomTag& element) const;

private:
    const NumberVR* m_pType = nullptr;
    std::vector<NumberBytes> m_Values;
};

// The row text of one value of a number VR.
QString NumberRowText(const NumberVR& type, const NumberBytes& value);

// The single-value editors: the text shown for a value, and a typed text read back.
QString FormatEditedNumber(const NumberVR& type, const NumberBytes& value);
struct ParsedNumber {
    bool ok = false;
    QString prompt; // the refusal's prompt when not ok
    NumberBytes value{};
};
ParsedNumber ParseEditedNumber(const NumberVR& type, const QString& text);

// The rows of the read-only list of an IS or DS value: its display text trimmed and split at
// '\' (an empty part in the middle is a row, an empty last part is not).
QStringList TextNumberRows(const QString& displayText);
