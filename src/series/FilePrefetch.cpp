/*
 * Worker threads and the loading code share a table of slots, one per distinct path. A worker
 * claims the next Waiting slot, reads the file with the mutex released, then marks it Done. Take
 * hands over a Done result, waits for one being read, and claims one not yet begun so that the
 * workers skip it. The destructor joins the threads before the pool scope and the slots go.
 */
#include "series/FilePrefetch.h"

#include <algorithm>

CFilePrefetch::CFilePrefetch(const QStringList& paths, int threads)
{
    m_Slots.reserve(size_t(paths.size()));
    for (const QString& path : paths) {
        if (path.isEmpty() || m_SlotOfPath.contains(path))
            continue;
        m_SlotOfPath.insert(path, m_Slots.size());
        m_Slots.push_back(Slot{path, State::Waiting, {}});
    }
    if (m_Slots.empty())
        return;
    m_PoolScope.emplace(m_Pool);
    // Zero threads becomes one, and 8 threads for 3 files becomes 3.
    const size_t count = std::min(size_t(std::max(threads, 1)), m_Slots.size());
    for (size_t t = 0; t < count; ++t)
        m_Threads.emplace_back([this] { ReadAhead(); });
}

CFilePrefetch::~CFilePrefetch()
{
    {
        std::lock_guard lock(m_Mutex);
        m_bStopping = true;
    }
    for (std::thread& thread : m_Threads)
        thread.join();
    m_PoolScope.reset();
}

void CFilePrefetch::ReadAhead()
{
    std::unique_lock lock(m_Mutex);
    while (!m_bStopping) {
        while (m_nNext < m_Slots.size() && m_Slots[m_nNext].state != State::Waiting)
            ++m_nNext;
        if (m_nNext == m_Slots.size())
            return;
        // The reference stays valid while the mutex is released, because m_Slots does not change
        // size once the threads run.
        Slot& slot = m_Slots[m_nNext++];
        slot.state = State::Reading;
        const QString path = slot.path;
        lock.unlock();
        SeriesFileRead read = ReadSeriesFile(path);
        lock.lock();
        slot.read = std::move(read);
        slot.state = State::Done;
        // Take and WaitUntilRead wait on this one condition for different slots, so all waiters
        // are woken to test their own.
        m_ReadDone.notify_all();
    }
}

void CFilePrefetch::WaitUntilRead()
{
    std::unique_lock lock(m_Mutex);
    m_ReadDone.wait(lock, [&] {
        return std::none_of(m_Slots.begin(), m_Slots.end(), [](const Slot& slot) {
            return slot.state == State::Waiting || slot.state == State::Reading;
        });
    });
}

std::optional<SeriesFileRead> CFilePrefetch::Take(const QString& path)
{
    const auto found = m_SlotOfPath.constFind(path);
    if (found == m_SlotOfPath.constEnd())
        return std::nullopt;
    Slot& slot = m_Slots[*found];
    std::unique_lock lock(m_Mutex);
    m_ReadDone.wait(lock, [&] { return slot.state != State::Reading; });
    const State was = std::exchange(slot.state, State::Taken);
    if (was != State::Done)
        return std::nullopt;
    return std::move(slot.read);
}
