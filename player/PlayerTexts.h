#pragma once

#include <QString>

// Every text the player shows to its user, in one table, exactly as the program has always shown it
// (spelling and spacing included). Captions, hints and labels of the windows' controls stand beside the
// controls; these are the messages, the fixed label texts and the formats.
enum class PlayerText
{
    ErrorCaption,
    WarningCaption,
    InvalidFormat,
    IndexMissing,
    DataMissing,
    CannotOpen,
    NoPrinter,
    BmpSaveFailed,
    JpegSaveFailed,
    HelpMissing,
    HelpMissingCaption,
    TotalSize,
    StartTime,
    StartProgress,
    ClosedTime,
    ClosedProgress,
    ClosedCaption,
    MainCaption,
    ApplicationTitle,
    InstanceName,
    RecordTimeFormat,
    FrameTimeFormat,
    SaveNameFormat,
    OpenFilter,
    SaveFilter,
    AviFilter,
    AviDefaultName,
    RebuildCaption,
    RebuildPleaseWait,
    RebuildRunning,
    RebuildCounterStart,
    RebuildCounter,
    ExportCaption,
    ExportReplace,
    ExportStartFailed,
    ExportFrameFailed,
    ExportFinishFailed,
    ExportProgress,
    ExportInitialising,
    ExportAdding,
    ExportAddingFrame,
    ExportWriting,
    ExportDone,
    Count
};

// The text; RebuildCounter and ExportAddingFrame hold %1 (and %2) for their numbers.
QString Text(PlayerText id);
