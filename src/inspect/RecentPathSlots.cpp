/*
 * Keeps a short list of paths in a fixed array and mirrors it to the settings. Read fills the
 * array; Add and Remove change it and finish with Write, so the stored keys follow memory. Read
 * has to run before the first Add or Remove, since Write stores all slots and would replace saved
 * paths with empty texts.
 */
#include "inspect/RecentPathSlots.h"

#include "ui/AppServices.h"
#include "ui/MCDropFilesCombo.h"

#include <QComboBox>
#include <algorithm>

QString CRecentPathSlots::SlotKey(int slot)
{
    return QString::asprintf("URL%d", slot + 1);
}

void CRecentPathSlots::Read()
{
    for (int slot = 0; slot < kSlots; ++slot)
        m_strSlots[size_t(slot)] = AppServices().GetProfileString(m_strSection, SlotKey(slot), QString());
}

void CRecentPathSlots::Write() const
{
    // A free slot is written as an empty text (a null one would remove the key).
    for (int slot = 0; slot < kSlots; ++slot)
        AppServices().WriteProfileString(m_strSection, SlotKey(slot),
                                         m_strSlots[size_t(slot)].isNull() ? QStringLiteral("") : m_strSlots[size_t(slot)]);
}

void CRecentPathSlots::Add(const QString& path)
{
    if (std::find(m_strSlots.begin(), m_strSlots.end(), path) != m_strSlots.end())
        return;
    const auto free = std::find_if(m_strSlots.begin(), m_strSlots.end(), [](const QString& s) { return s.isEmpty(); });
    if (free != m_strSlots.end()) {
        *free = path;
    } else {
        std::rotate(m_strSlots.begin(), m_strSlots.begin() + 1, m_strSlots.end());
        m_strSlots.back() = path;
    }
    Write();
}

void CRecentPathSlots::Remove(const QString& path)
{
    // Packing into a second array closes the gaps: removing A from A, B, C leaves B, C and null
    // texts behind them.
    std::array<QString, kSlots> kept;
    size_t next = 0;
    for (const QString& held : m_strSlots)
        if (!held.isEmpty() && held != path)
            kept[next++] = held;
    m_strSlots = kept;
    Write();
}

void CRecentPathSlots::FillCombo(QComboBox& combo) const
{
    combo.clear();
    auto* dropCombo = qobject_cast<MCDropFilesCombo*>(&combo);
    for (int slot = kSlots - 1; slot >= 0; --slot) {
        const QString& path = m_strSlots[size_t(slot)];
        if (path.isEmpty())
            continue;
        if (dropCombo)
            dropCombo->AddPath(path);
        else
            combo.addItem(path);
    }
    // Qt makes the first item added to an empty box current, so the selection is cleared last.
    combo.setCurrentIndex(-1);
}
