#pragma once
// The files of whole-series loads that are known to come, read ahead on threads of their own
// while the program still does other work (start-up opening every series of a DICOMDIR while
// the main window is built). Each file is read as the load reads it (ReadSeriesFile) and kept
// until the load takes it; the load reads itself every file the prefetch does not hold, so
// what it ends with is the same either way. The frame images are carved from a pool of the
// prefetch's own, which takes a FrameBufferReserve's blocks first.
//
// Ending the prefetch stops its threads after the files at hand and frees what no load took.
#include "pixel/FrameBufferPool.h"
#include "series/SeriesFileRead.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CFilePrefetch {
public:
    // Reads the paths in order on the given number of threads (at least one).
    CFilePrefetch(const QStringList& paths, int threads);
    ~CFilePrefetch();
    CFilePrefetch(const CFilePrefetch&) = delete;
    CFilePrefetch& operator=(const CFilePrefetch&) = delete;

    // What was read ahead for the path, waiting while it is being read (its file null when it
    // did not load). Nothing when the path is not one of the prefetch's, was taken already or
    // has not been begun: the caller reads that file itself (and no thread will).
    std::optional<SeriesFileRead> Take(const QString& path);
    // Waits until every file no load took has been read (for tests).
    void WaitUntilRead();

private:
    enum class State { Waiting, Reading, Done, Taken };
    struct Slot {
        QString path;
        State state = State::Waiting;
        SeriesFileRead read;
    };

    void ReadAhead();

    FrameBufferPool m_Pool;
    std::optional<FrameBufferPool::Scope> m_PoolScope;
    std::mutex m_Mutex;                  // guards the slots' states and reads, m_nNext, m_bStopping
    std::condition_variable m_ReadDone;
    std::vector<Slot> m_Slots;
    QHash<QString, size_t> m_SlotOfPath;  // made before the threads start, then only read
    size_t m_nNext = 0;                   // the first slot no thread has looked at
    bool m_bStopping = false;
    std::vector<std::thread> m_Threads;
};
