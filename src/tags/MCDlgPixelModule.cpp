/*
 * Fills the combo boxes in a chain, so that a choice in one refills those that depend on it.
 * SetValues comes before the dialog runs; OnInitDialog then fills Bits Allocated, whose selection
 * decides Bits Stored, Pixel Representation, Samples per Pixel and in some cases High Bit, and the
 * sample count in turn decides Planar Configuration and Photometric Interpretation. The methods
 * here carry lists between the rule functions and the boxes. Most members keep their opening
 * values until accept, so Values() is the result only after OK.
 */
#include "tags/MCDlgPixelModule.h"

#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

MCDlgPixelModule::MCDlgPixelModule(QWidget* parent) : MCInitDialog(parent)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Pixel Module"), 257, 167);
    const struct {
        int id;
        const char* label;
    } rows[] = {
        {kBitsAllocatedId, "Bits Allocated"},
        {kBitsStoredId, "Bits Stored"},
        {kHighBitId, "High Bit"},
        {kSamplesId, "Samples per Pixel"},
        {kPhotometricId, "Photometric Interpretation"},
        {kPixelRepresentationId, "Pixel Representation"},
        {kPlanarId, "Planar Configuration"},
    };
    // Seven rows, 19 units apart from 9: the last starts at 123 and ends at 137, above the buttons
    // at 146. One more row needs a taller template.
    int y = 9;
    for (const auto& row : rows) {
        layout.Add<QLabel>(0, 10, y + 3, 110, 8, QString::fromLatin1(row.label));
        if (row.id == kHighBitId) {
            // High Bit follows from the other choices, so it is a disabled edit and not a list;
            // List(kHighBitId) finds no combo box.
            m_pHighBit = layout.Add<QLineEdit>(row.id, 125, y, 122, 14);
            m_pHighBit->setEnabled(false);
        } else {
            auto* list = layout.Add<QComboBox>(row.id, 125, y, 122, 14);
            // Copied because the lambda runs long after the local table is gone.
            const int id = row.id;
            // A pick by the user (never a refill) rebuilds the lists that depend on it.
            connect(list, &QComboBox::activated, this, [this, id] {
                if (id == kBitsAllocatedId)
                    OnSelChangeBitsAllocated();
                else if (id == kSamplesId)
                    OnSelChangeSamplesPerPixel();
                else if (id == kBitsStoredId)
                    OnSelChangeBitsStored();
            });
        }
        y += 19;
    }
    auto* ok = layout.Add<QPushButton>(IDOK, 36, 146, 60, 14, QStringLiteral("OK"));
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, 101, 146, 60, 14, QStringLiteral("Cancel"));
    layout.Add<QPushButton>(kHelpId, 166, 146, 60, 14, QStringLiteral("Help..."));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

MCDlgPixelModule::~MCDlgPixelModule() = default;

QComboBox* MCDlgPixelModule::List(int id) const
{
    return findChild<QComboBox*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

void MCDlgPixelModule::SetValues(const PixelModuleValues& values)
{
    m_nBitsAllocated = values.bitsAllocated;
    m_nBitsStored = values.bitsStored;
    m_nHighBit = values.highBit;
    m_nSamplesPerPixel = values.samplesPerPixel;
    m_nPixelRepresentation = values.pixelRepresentation;
    m_nPlanarConfiguration = values.planarConfiguration;
    m_strPhotometric = values.photometric;
}

PixelModuleValues MCDlgPixelModule::Values() const
{
    // The initialisation goes by position, so the order has to match the fields of
    // PixelModuleValues; two swapped ints would still compile.
    return {m_nBitsAllocated, m_nBitsStored,          m_nHighBit,      m_nSamplesPerPixel,
            m_nPixelRepresentation, m_nPlanarConfiguration, m_strPhotometric};
}

bool MCDlgPixelModule::OnInitDialog()
{
    // A list index, one less than the count: 1 sample gives 0, an unset count of 0 gives -1.
    m_nOpeningSamplesIndex = m_nSamplesPerPixel - 1;
    ShowHighBit();
    // Bits Allocated has to be in its box first, as the next call reads the selection from there.
    ShowList(kBitsAllocatedId, BitsAllocatedList(m_nBitsAllocated));
    OnSelChangeBitsAllocated();
    return true;
}

void MCDlgPixelModule::OnSelChangeBitsAllocated()
{
    // Until the user has picked a sample count, the one the dialog opened with stays selected.
    QComboBox* samples = List(kSamplesId);
    // Read before ShowList clears the box. On the first pass, from OnInitDialog, the box is still
    // empty and the opening index is used.
    const int keptSamples = samples->count() > 0 ? samples->currentIndex() : m_nOpeningSamplesIndex;
    const DepthLists lists = ListsForBitsAllocated(Shown(kBitsAllocatedId).SelectedNumber(), Values(), keptSamples);
    ShowList(kBitsStoredId, lists.bitsStored);
    ShowList(kPixelRepresentationId, lists.pixelRepresentation);
    ShowList(kSamplesId, lists.samples);
    if (lists.highBit) {
        m_nHighBit = *lists.highBit;
        ShowHighBit();
    }
    // Setting an index in code does not emit activated, so the lists that depend on the sample
    // count are refreshed by this call, once the new samples list is in place.
    OnSelChangeSamplesPerPixel();
}

void MCDlgPixelModule::OnSelChangeSamplesPerPixel()
{
    const std::optional<SampleLists> lists = ListsForSamples(Shown(kSamplesId).SelectedNumber(), Values());
    // With no lists for this count, both dependent boxes stay as they are.
    if (!lists)
        return;
    ShowList(kPlanarId, lists->planar);
    ShowList(kPhotometricId, lists->photometric);
}

void MCDlgPixelModule::OnSelChangeBitsStored()
{
    // Stored at once, not at OK, so that a later change of Bits Allocated works from this pick
    // through Values().
    m_nBitsStored = Shown(kBitsStoredId).SelectedNumber();
    if (const std::optional<int> highBit = HighBitForStored(Shown(kBitsAllocatedId).SelectedNumber(), m_nBitsStored)) {
        m_nHighBit = *highBit;
        ShowHighBit();
    }
}

void MCDlgPixelModule::accept()
{
    for (int id : {kBitsAllocatedId, kBitsStoredId, kSamplesId, kPhotometricId, kPixelRepresentationId, kPlanarId}) {
        // An index of -1 means an empty list or nothing selected. The check runs over all six
        // lists before accept writes a member.
        if (List(id)->currentIndex() < 0) {
            reject();  // an incomplete pixel module is never written
            return;
        }
    }
    m_nBitsAllocated = Shown(kBitsAllocatedId).SelectedNumber();
    m_nBitsStored = Shown(kBitsStoredId).SelectedNumber();
    m_nSamplesPerPixel = Shown(kSamplesId).SelectedNumber();
    m_nPixelRepresentation = Shown(kPixelRepresentationId).SelectedNumber();
    m_nHighBit = m_pHighBit->text().toInt();
    // Here the index itself is the value: the first entry gives 0, the second 1.
    m_nPlanarConfiguration = List(kPlanarId)->currentIndex();
    m_strPhotometric = Shown(kPhotometricId).SelectedText();
    MCInitDialog::accept();
}

void MCDlgPixelModule::ShowList(int id, const PixelModuleList& list)
{
    QComboBox* combo = List(id);
    combo->clear();
    combo->addItems(list.entries);
    // An index of -1 leaves the box without a selection, which accept then turns into a Cancel.
    combo->setCurrentIndex(list.selected);
    combo->setEnabled(list.enabled);
}

// Reads a box back into list form, so that SelectedNumber and SelectedText work on what is shown
// now and not on members that lag behind until OK.
PixelModuleList MCDlgPixelModule::Shown(int id) const
{
    const QComboBox* combo = List(id);
    PixelModuleList list;
    for (int i = 0; i < combo->count(); ++i)
        list.entries << combo->itemText(i);
    list.selected = combo->currentIndex();
    list.enabled = combo->isEnabled();
    return list;
}

void MCDlgPixelModule::ShowHighBit()
{
    m_pHighBit->setText(QString::number(m_nHighBit));
}
