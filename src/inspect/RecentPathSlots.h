#pragma once
// A recent-file list of eight slots kept in a settings section under the keys "URL1" to
// "URL8" (an empty text is a free slot). Paths are compared exactly: on this system /x/A.dcm
// and /x/a.dcm are two files.
#include <QString>
#include <array>

class QComboBox;

class CRecentPathSlots {
public:
    static constexpr int kSlots = 8;

    explicit CRecentPathSlots(QString section) : m_strSection(std::move(section)) {}

    const QString& Section() const { return m_strSection; }
    const std::array<QString, kSlots>& Slots() const { return m_strSlots; }
    // The key of slot k: "URL" followed by k + 1.
    static QString SlotKey(int slot);

    void Read();
    void Write() const;
    // A path already held changes nothing (neither order nor settings); otherwise the lowest
    // free slot takes it or, with every slot in use, the others move down one (slot 0 drops out)
    // and slot 7 takes it; then all slots are written.
    void Add(const QString& path);
    // Empties every slot holding the path, moves the later entries up into the gaps (their
    // order kept) and writes all slots.
    void Remove(const QString& path);
    // Empties the box and adds the held paths from slot 7 down to slot 0 (through the box's own
    // insertion, so a sorted box sorts them); nothing is selected.
    void FillCombo(QComboBox& combo) const;

private:
    QString m_strSection;
    std::array<QString, kSlots> m_strSlots;
};
