#pragma once
// The editors chosen by the tag rather than by the VR: Transfer Syntax UID, Patient's Sex and
// Modality. Run on an element, they hand back the elements to write; a changed modality also
// rewrites the two SOP class UIDs of a data set. For a data set's own transfer syntax only the
// syntaxes its frames can be saved in are offered, so that a saved file never claims an
// encoding its pixel data do not have.
#include <memory>
#include <vector>

class CDicomHeader;
class CDicomTag;
class QWidget;

enum class SpecialScope {
    DataSet,      // a top-level element of the data set: savable syntaxes, SOP classes follow
    SequenceItem, // an element inside an item: every syntax, only the element changes
};

struct SpecialEdit {
    bool special = false; // the tag has a special editor (also when it was cancelled)
    std::vector<std::unique_ptr<CDicomTag>> writes;
};

SpecialEdit RunSpecialEditor(const CDicomTag& element, const CDicomHeader& dataSet, SpecialScope scope, QWidget* parent);
