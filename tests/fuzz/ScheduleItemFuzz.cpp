// Fuzz target for the schedule's item texts ("<day> <start> <end> <job>"). Every line of the input is
// read as an item and added to one list, as the camera file's Job keys are. An item read from any text
// lies within its day and its job range with its start not after its end, and writes a text that reads
// back as the same item. After each addition the new item's span belongs to its own job: an item of
// that job covers it, and no item of another job of that day reaches into it.
#include "archive/Sheduler.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxLines = 200;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TShedulerItems items;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size() && n < kMaxLines; ++n) {
        const TShedulerItem item(lines[n]);
        if (item.Day < 1 || item.Day > 7 || item.Job < jtDisconnect || item.Job > jtRecordAndAlarm
            || !item.StartTime.isValid() || !item.EndTime.isValid() || item.EndTime < item.StartTime)
            __builtin_trap();
        if (TShedulerItem(item.ToText()).ToText() != item.ToText())
            __builtin_trap();

        items.Add(std::make_unique<TShedulerItem>(item));
        bool covered = false;
        for (int i = 0; i < items.Count(); ++i) {
            const TShedulerItem &other = items.GetItem(i);
            if (other.Day != item.Day)
                continue;
            if (other.EndTime < other.StartTime)
                __builtin_trap();
            if (other.Job == item.Job) {
                covered = covered || (other.StartTime <= item.StartTime && item.EndTime <= other.EndTime);
            } else if (other.StartTime < item.EndTime && item.StartTime < other.EndTime) {
                __builtin_trap();
            }
        }
        if (!covered)
            __builtin_trap();
    }
    return 0;
}
