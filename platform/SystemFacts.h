#pragma once

#include <QString>

#include <optional>

// Facts about the running program and the machine that the about boxes show.

// The file of the running program, whole (no length limit), as /proc/self/exe names it; empty when it
// cannot be read.
QString RunningProgramPath();

struct PhysicalMemory
{
    qint64 totalBytes = 0;
    // What programs can still get without swapping: MemAvailable, or MemFree on kernels without it.
    qint64 availableBytes = 0;
};

inline const QString kProcMeminfoPath = QStringLiteral("/proc/meminfo");

// The machine's physical memory from a meminfo file; nothing when the file cannot be read or has no
// MemTotal.
std::optional<PhysicalMemory> ReadPhysicalMemory(const QString &meminfoPath = kProcMeminfoPath);
