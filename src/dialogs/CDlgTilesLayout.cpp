/*
 * Sets the rows and columns of a tiled view while the user clicks and, in a second, independent
 * dialog, picks one tile. Each click in the first dialog changes the members, after which
 * ShowValues copies them to the controls and ApplyLayout hands the grid to the view. The user's
 * rows and columns count while m_bUserDefined is set, otherwise the preset m_nLayout does.
 * Settings are read on opening and again on Cancel to undo the clicks; only OK writes them.
 */
#include "dialogs/CDlgTilesLayout.h"

#include "dialogs/DialogButtons.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

namespace {

// The position is the preset index kept in the settings, so reordering the table changes what a
// stored number means. Index 10 is 2 x 4, which matches the default rows and columns.
constexpr std::pair<int, int> kPresetGrids[CDlgTilesLayout::kPresets] = {
    {1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3}, {2, 3}, {3, 1}, {3, 2},
    {3, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};

// These strings are the settings keys that ReadSettings and accept share; a changed key no longer
// finds the value stored under the old one.
const QString kLayout = QStringLiteral("Layout");
const QString kRows = QStringLiteral("Rows");
const QString kColumns = QStringLiteral("Columns");
const QString kUserDefined = QStringLiteral("User Defined");
const QString kUserRows = QStringLiteral("User Rows");
const QString kUserColumns = QStringLiteral("User Columns");

// The picture of a grid: white tiles in a dark frame.
QIcon GridIcon(int rows, int columns)
{
    constexpr int kSide = 24;
    QPixmap picture(kSide, kSide);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The tiles share 22 pixels each way: a 2 x 4 grid has cells 5.5 wide and 11 high, each drawn
    // one pixel smaller to keep neighbours apart.
    const double width = double(kSide - 2) / columns, height = double(kSide - 2) / rows;
    painter.setPen(QColor(64, 64, 64));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QRectF tile(1 + c * width, 1 + r * height, width - 1, height - 1);
            painter.fillRect(tile, Qt::white);
            painter.drawRect(tile);
        }
    return QIcon(picture);
}

} // namespace

std::pair<int, int> CDlgTilesLayout::PresetGrid(int index)
{
    // An index out of range gives the nearest preset: -1 yields 1 x 1 and 20 yields 4 x 4.
    return kPresetGrids[size_t(std::clamp(index, 0, kPresets - 1))];
}

CDlgTilesLayout::CDlgTilesLayout(TileGridTarget target, MCAppServices* profile, QWidget* parent)
    : MCInitDialog(parent), m_Target(std::move(target)), m_pProfile(profile)
{
    MCDialogTemplate layout(*this, 1008, QStringLiteral("Tiles Layout"), 121, 191);
    m_pPresets = new QButtonGroup(this);
    for (int index = 0; index < kPresets; ++index) {
        const auto [rows, columns] = kPresetGrids[size_t(index)];
        // Four buttons to a row: index 10 lands in column 2, row 2, at (61, 55).
        auto* button = layout.Add<QPushButton>(kFirstPresetId + index, 7 + 27 * (index % 4), 7 + 24 * (index / 4), 25, 22);
        button->setCheckable(true);
        button->setIcon(GridIcon(rows, columns));
        button->setIconSize(QSize(24, 24));
        button->setToolTip(QString::asprintf("%dx%d", rows, columns));
        // Otherwise Enter would press a focused preset instead of OK.
        button->setAutoDefault(false);
        // The group id is the preset index, which idClicked passes on to the handler.
        m_pPresets->addButton(button, index);
        m_PresetButtons[size_t(index)] = button;
    }
    connect(m_pPresets, &QButtonGroup::idClicked, this, &CDlgTilesLayout::OnBnClickedPresetLayout);

    layout.Add<QGroupBox>(0, 7, 107, 107, 58);
    m_pUserDefined = layout.Add<QCheckBox>(6503, 12, 104, 60, 10, QStringLiteral("User Defined"));
    layout.Add<QLabel>(2005, 14, 124, 34, 8, QStringLiteral("Rows: "));
    m_pUserRows = layout.Add<MCEditDisabled>(7001, 52, 122, 30, 13);
    auto* rowSpin = layout.Add<MCSpinButton>(6003, 82, 122, 10, 13);
    layout.Add<QLabel>(2006, 14, 143, 34, 8, QStringLiteral("Columns: "));
    m_pUserColumns = layout.Add<MCEditDisabled>(7005, 52, 141, 30, 13);
    auto* columnSpin = layout.Add<MCSpinButton>(6004, 82, 141, 10, 13);
    for (QWidget* control : {static_cast<QWidget*>(m_pUserRows), static_cast<QWidget*>(rowSpin)})
        control->setToolTip(QStringLiteral("Rows"));
    for (QWidget* control : {static_cast<QWidget*>(m_pUserColumns), static_cast<QWidget*>(columnSpin)})
        control->setToolTip(QStringLiteral("Columns"));
    // clicked, unlike toggled, is not emitted by setChecked, so ShowValues can set the box without
    // running the handler.
    connect(m_pUserDefined, &QCheckBox::clicked, this, &CDlgTilesLayout::OnBnClickedUserDefined);
    connect(rowSpin, &MCSpinButton::DeltaPos, this, &CDlgTilesLayout::OnDeltaPosRows);
    connect(columnSpin, &MCSpinButton::DeltaPos, this, &CDlgTilesLayout::OnDeltaPosColumns);
    AddDialogButtons(layout, *this, {{1, "OK", 7, 171}, {2, "Cancel", 64, 171}});
}

void CDlgTilesLayout::ReadSettings()
{
    auto read = [this](const QString& key, int fallback) {
        return m_pProfile ? m_pProfile->GetProfileInt(m_Target.section, key, fallback) : fallback;
    };
    m_nLayout = read(kLayout, 10);
    m_nRows = read(kRows, 2);
    m_nColumns = read(kColumns, 4);
    m_bUserDefined = read(kUserDefined, 0) != 0;
    m_nUserRows = unsigned(read(kUserRows, 2));
    m_nUserColumns = unsigned(read(kUserColumns, 4));
}

bool CDlgTilesLayout::OnInitDialog()
{
    // The section is needed for the settings, grid for the comparison below and apply for every
    // click.
    if (m_Target.section.isEmpty() || !m_Target.grid || !m_Target.apply)
        return false;
    ReadSettings();
    // The dialog opens on the grid the view really has.
    const auto [rows, columns] = m_Target.grid();
    // Only the stored grid in force is compared: the user's one if User Defined was stored,
    // otherwise the preset's.
    const bool inStep = m_bUserDefined ? (unsigned(rows) == m_nUserRows && unsigned(columns) == m_nUserColumns)
                                       : (rows == m_nRows && columns == m_nColumns);
    if (!inStep) {
        // With 2 x 4 stored and 3 x 3 on the view, the dialog opens as User Defined with 3 and 3,
        // and m_bStartedOutOfStep makes reject leave the view alone.
        m_bUserDefined = true;
        m_bStartedOutOfStep = true;
        m_nUserRows = unsigned(rows);
        m_nUserColumns = unsigned(columns);
    }
    // Gives unticking User Defined a preset to return to when the dialog opens with the box
    // already ticked.
    m_nSavedLayout = m_nLayout;
    ShowValues();
    return true;
}

void CDlgTilesLayout::ShowValues()
{
    // No button pressed is a state an exclusive group cannot show: it is lifted meanwhile.
    m_pPresets->setExclusive(false);
    // An index of -1 matches no button, so all of them come up.
    for (int index = 0; index < kPresets; ++index)
        m_PresetButtons[size_t(index)]->setChecked(index == m_nLayout);
    m_pPresets->setExclusive(true);
    m_pUserDefined->setChecked(m_bUserDefined);
    m_pUserRows->setText(QString::number(m_nUserRows));
    m_pUserColumns->setText(QString::number(m_nUserColumns));
}

void CDlgTilesLayout::ApplyLayout()
{
    if (m_bUserDefined) {
        m_Target.apply(int(m_nUserRows), int(m_nUserColumns));
        return;
    }
    // With -1 the rows and columns of the last preset stay and are applied, which also covers a -1
    // read from the settings.
    if (m_nLayout >= 0 && m_nLayout < kPresets)
        std::tie(m_nRows, m_nColumns) = kPresetGrids[size_t(m_nLayout)];
    m_Target.apply(m_nRows, m_nColumns);
}

void CDlgTilesLayout::OnBnClickedPresetLayout(int index)
{
    m_nLayout = index;
    // The user's rows and columns are kept, so ticking User Defined later brings them back.
    m_bUserDefined = false;
    ShowValues();
    ApplyLayout();
}

void CDlgTilesLayout::OnBnClickedUserDefined()
{
    m_bUserDefined = m_pUserDefined->isChecked();
    if (m_bUserDefined) {
        // The preset has to be saved before -1 replaces it. With preset 5 (2 x 3) pressed, ticking
        // saves 5 and unticking applies 2 x 3 again.
        m_nSavedLayout = m_nLayout;
        m_nLayout = -1;
    } else {
        m_nLayout = m_nSavedLayout;
    }
    ShowValues();
    ApplyLayout();
}

void CDlgTilesLayout::OnDeltaPosRows(int delta)
{
    // A spin click switches to the user's grid at once and steps from the user's own count: with
    // preset 3 x 3 in force and 2 user rows, it starts from 2.
    m_bUserDefined = true;
    m_nUserRows = unsigned(MCSpinButton::Apply(int(m_nUserRows), delta, 1, kMaxUserGrid));
    ShowValues();
    ApplyLayout();
}

void CDlgTilesLayout::OnDeltaPosColumns(int delta)
{
    m_bUserDefined = true;
    m_nUserColumns = unsigned(MCSpinButton::Apply(int(m_nUserColumns), delta, 1, kMaxUserGrid));
    ShowValues();
    ApplyLayout();
}

void CDlgTilesLayout::accept()
{
    if (m_pProfile) {
        // Preset and user grid are both stored, whichever is in force, so the next opening finds
        // the two of them.
        m_pProfile->WriteProfileInt(m_Target.section, kLayout, m_nLayout);
        m_pProfile->WriteProfileInt(m_Target.section, kRows, m_nRows);
        m_pProfile->WriteProfileInt(m_Target.section, kColumns, m_nColumns);
        m_pProfile->WriteProfileInt(m_Target.section, kUserDefined, m_bUserDefined ? 1 : 0);
        m_pProfile->WriteProfileInt(m_Target.section, kUserRows, int(m_nUserRows));
        m_pProfile->WriteProfileInt(m_Target.section, kUserColumns, int(m_nUserColumns));
    }
    MCInitDialog::accept();
}

void CDlgTilesLayout::reject()
{
    if (!m_bStartedOutOfStep && m_Target.apply) {
        // Reading again drops what the clicks changed in the members. As the view opened in step
        // with these settings, applying them gives back its opening grid.
        ReadSettings();
        ApplyLayout();
    }
    MCInitDialog::reject();
}

CDlgSelectTile::CDlgSelectTile(int tileCount, std::function<void(int tile)> tileChosen, QWidget* parent)
    : MCInitDialog(parent), m_nTileCount(tileCount), m_TileChosen(std::move(tileChosen))
{
    MCDialogTemplate layout(*this, 1027, QStringLiteral("Select Tile"), 130, 62);
    layout.Add<QGroupBox>(0, 7, 4, 116, 30);
    layout.Add<QLabel>(0, 14, 17, 20, 8, QStringLiteral("Tile:"));
    m_pTiles = layout.Add<QComboBox>(5004, 40, 15, 76, 13);
    // Only a pick by the user emits activated, so filling the list in OnInitDialog does not call
    // the callback.
    connect(m_pTiles, &QComboBox::activated, this, [this](int index) {
        m_nTile = index;
        if (m_TileChosen)
            m_TileChosen(m_nTile);
    });
    AddDialogButtons(layout, *this, {{1, "OK", 14, 42}, {2, "Cancel", 68, 42}});
}

bool CDlgSelectTile::OnInitDialog()
{
    m_pTiles->clear();
    // The texts count from 1 and the entries from 0: entry 6 reads "   7".
    for (int tile = 1; tile <= m_nTileCount; ++tile)
        m_pTiles->addItem(QString::asprintf("%4d", tile));
    m_pTiles->setCurrentIndex(m_nTileCount > 0 ? 0 : -1);
    m_nTile = 0;
    return true;
}

void CDlgSelectTile::accept()
{
    // An empty list has index -1, which becomes 0, so a result of 0 means the first tile or no
    // tiles at all.
    m_nTile = std::max(0, m_pTiles->currentIndex());
    MCInitDialog::accept();
}
