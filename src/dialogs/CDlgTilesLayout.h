#pragma once
// Tiles Layout: the grid of a tiled view, one of 16 preset grids (1 x 1 to 4 x 4) or a grid of
// 1 to 8 rows and columns of the user's, applied to the view at every click. OK stores the
// choice in the view's settings section; Cancel puts the stored grid back (unless the view's
// grid differed from the stored one when the dialog opened: it then keeps the last grid).
//
// Select Tile: the tile (1 to the tile count) to which the series view sends its series; each
// pick is handed to the view at once (it highlights the tile), the view acts on OK only.
#include "ui/MCInitDialog.h"

#include <QIcon>
#include <QString>
#include <array>
#include <functional>
#include <utility>

class MCAppServices;
class MCEditDisabled;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;

// What the dialog needs of the view whose grid it sets.
struct TileGridTarget {
    QString section;                                     // "SeriesView Tiles Layout", "ImageView Tiles Layout"
    std::function<std::pair<int, int>()> grid;           // the rows and columns shown now
    std::function<void(int rows, int columns)> apply;    // the new grid, every tile fitted
};

class CDlgTilesLayout : public MCInitDialog {
    Q_OBJECT
public:
    static constexpr int kPresets = 16;
    static constexpr int kFirstPresetId = 1521;
    static constexpr int kMaxUserGrid = 8;
    // Rows and columns of each preset index.
    static std::pair<int, int> PresetGrid(int index);

    // Without a section (a view of another kind) the dialog ends at once. The profile holds the
    // sections (null: nothing is read or written, the defaults hold).
    CDlgTilesLayout(TileGridTarget target, MCAppServices* profile, QWidget* parent = nullptr);

    int m_nLayout = 10;           // preset index; -1 after "User Defined" was ticked
    int m_nSavedLayout = 10;
    bool m_bUserDefined = false;
    unsigned m_nUserRows = 2, m_nUserColumns = 4;
    int m_nRows = 2, m_nColumns = 4;  // the grid of the last preset applied
    bool m_bStartedOutOfStep = false;

    void OnBnClickedPresetLayout(int index);
    void OnBnClickedUserDefined();
    void OnDeltaPosRows(int delta);
    void OnDeltaPosColumns(int delta);

    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    void ReadSettings();
    void ShowValues();
    void ApplyLayout();

    TileGridTarget m_Target;
    MCAppServices* m_pProfile = nullptr;
    QButtonGroup* m_pPresets = nullptr;
    std::array<QAbstractButton*, kPresets> m_PresetButtons{};
    QCheckBox* m_pUserDefined = nullptr;
    MCEditDisabled* m_pUserRows = nullptr;
    MCEditDisabled* m_pUserColumns = nullptr;
};

class CDlgSelectTile : public MCInitDialog {
    Q_OBJECT
public:
    // tileChosen (may be empty) is told each entry the user picks, 0-based.
    CDlgSelectTile(int tileCount, std::function<void(int tile)> tileChosen, QWidget* parent = nullptr);

    int m_nTileCount = 0;
    int m_nTile = 0;  // the entry chosen, 0-based

    QComboBox* Tiles() const { return m_pTiles; }
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    std::function<void(int)> m_TileChosen;
    QComboBox* m_pTiles = nullptr;
};
