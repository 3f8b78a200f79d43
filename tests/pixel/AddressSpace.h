#pragma once
// The process's address space as the kernel counts it (/proc/self/status): its size now and the
// largest it has been. Memory a library maps for a picture counts there at once, even before
// (or without) anything touching it, so a test can see whether a call allocated large buffers.
#include <QByteArray>
#include <QFile>

#include <cstdint>

namespace addressspace {

struct Sizes {
    int64_t currentKb = -1;
    int64_t peakKb = -1;

    static Sizes Now()
    {
        Sizes sizes;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return sizes;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                sizes.currentKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
            else if (line.startsWith("VmPeak:"))
                sizes.peakKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        }
        return sizes;
    }

    // Whether the peak now passes both the peak before and the size before plus the margin: a
    // call between the two readings mapped more than the margin at some moment. (A peak reached
    // earlier than the call may hide that, never invent it.)
    bool GrewBeyond(const Sizes& before, int64_t marginMb) const
    {
        if (peakKb < 0 || before.peakKb < 0 || before.currentKb < 0)
            return false;
        return peakKb > before.peakKb && peakKb > before.currentKb + marginMb * 1024;
    }
};

} // namespace addressspace
