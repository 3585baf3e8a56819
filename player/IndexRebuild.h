#pragma once

#include "MappedFileReader.h"

#include <QLocale>
#include <QString>

#include <atomic>
#include <functional>

class Clock;

// How an index rebuild runs.
struct IndexRebuildOptions
{
    // The rebuild's moment; the system clock when null.
    const Clock *clock = nullptr;
    // The regional settings the recorder most likely wrote its times with (the others are tried too).
    QLocale locale;
    // Tests: called on the worker after each picture's record (to slow the rebuild down).
    std::function<void(qint64 pictures)> afterPicture;
    // Tests: the most of the data file mapped at once; 0 reads it in chunks instead.
    qint64 windowBytes = MappedFileReader::kWindowBytes;
};

// Rebuilds a scene's missing index from its .dat: one 16-byte record per stored picture, as the scene
// writer would have written it: the offset of the picture's start-of-image marker (0 for the first) and
// the picture's time. Pictures are found by walking each JPEG's segments and coded data, so an end
// marker's byte pair inside a comment or an embedded thumbnail does not split a picture; bytes that are
// no JPEG are skipped up to the next FF D8 FF. A picture cut off by the end of the file, or by one that
// begins inside it, ends the rebuild there or is skipped.
//
// A record's time is the "<DateTime>" the recorder wrote into the picture's comment, read in whichever
// regional form it was written (FrameTimeReader). The recorder writes whole seconds, so the k-th of n pictures in one
// second gets k x 1000 / n ms, which lets the scene play at its recorded pace. A picture without a
// readable time takes the one before it (the first: the moment of the rebuild).
//
// The records go into a temporary file beside the scene that takes the index's name only when complete;
// a failed or cancelled rebuild leaves no index, and an index that appeared meanwhile is kept.
//
// The data file is walked where the system keeps its pages, through a read-only mapping of a window of
// it at a time, which spares copying every byte out of the page cache; where it cannot be mapped, it is
// read in chunks of 64 KiB. A data file that another program shortens while it is walked (a recorder
// still at work, a cleanup pass) ends the walk where it was cut, as a file that ended there would.
//
// Run on a worker thread; Cancel and Count from any thread.
class IndexRebuild
{
public:
    using Options = IndexRebuildOptions;

    enum class Result
    {
        Done,
        NoDataFile,  // nothing to do: the data file does not exist
        Failed,      // the files could not be opened, read or written: no index was left
        Cancelled,   // no index was left
    };

    explicit IndexRebuild(QString dataFileName, Options options = {});

    Result Run();
    void Cancel() { m_cancel.store(true); }
    // Pictures found so far.
    qint64 Count() const { return m_count.load(); }
    // errno of a failure.
    int Error() const { return m_error; }

    const QString &DataFileName() const { return m_dataFileName; }
    const QString &IndexFileName() const { return m_indexFileName; }
    // The temporary file the records go to while the rebuild runs.
    const QString &TempFileName() const { return m_tempFileName; }

private:
    QString m_dataFileName;
    QString m_indexFileName;
    QString m_tempFileName;
    Options m_options;
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_count{0};
    int m_error = 0;
};
