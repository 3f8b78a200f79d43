#pragma once
// The header dialog, its read-only element viewers and the tag dictionary live above the
// dialogs in the layers, so a dialog cannot open them itself: it reaches them through these
// entry points, which the application fills at start-up. An empty entry point means "not
// available here" (no application, as in most tests): its caller disables the button that
// would open it.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class CDicomSeries;
class CDicomTag;
class QWidget;

// A tag as group and element.
using HeaderTag = std::pair<uint16_t, uint16_t>;

// The row picked in the header dialog: its tag and its value text as the dialog shows it
// (possibly empty).
struct HeaderPick {
    HeaderTag tag;
    QString value;
};

struct HeaderViewers {
    // The header dialog over a copy of the series' current file, with its help id and the
    // apply-to-all-files flag, the preset tag (when given) selected; run modally. The row
    // selected at OK, nothing at Cancel or without a file.
    using PickFromHeader =
        std::function<std::optional<HeaderPick>(CDicomSeries& series, int helpId, std::optional<HeaderTag> preset, QWidget* parent)>;
    // The read-only viewer of one element of a data set (its VR encoding and its Specific
    // Character Set), modal: the sequence list, the bytes, the number list, or "The sequence is
    // empty    ", as the element calls for; nothing for other values.
    using ViewElement =
        std::function<void(CDicomTag& element, bool explicitVR, const QString& characterSet, QWidget* parent)>;
    // The tag dictionary with the preset tag (when given) selected, run modally; the tag
    // chosen at OK, nothing at Cancel.
    using PickFromDictionary = std::function<std::optional<HeaderTag>(std::optional<HeaderTag> preset, QWidget* parent)>;

    PickFromHeader pickFromHeader;
    ViewElement viewElement;
    PickFromDictionary pickFromDictionary;
};

// The entry points in force (the application fills them; tests may too and restore them after).
HeaderViewers& GetHeaderViewers();
