/*
 * Moves the check and restart values between WatchdogFormValues and the widgets a form has named.
 * Prepare comes first and once, as it sets the ranges and list entries the other two rely on; Show
 * then fills the widgets and Values reads them back. The functions own no widget and test no
 * pointer, so a form must set each field beforehand.
 */
#include "WatchdogControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <algorithm>

void WatchdogControls::Prepare() const
{
    using namespace WatchdogRanges;
    interval->setRange(kMinIntervalSeconds, kMaxIntervalSeconds);
    for (QSpinBox *count : {programCount, compCount, maxCpuUsageCount})
        count->setRange(kMinCount, kMaxCount);
    maxCpuUsage->setRange(kMinCpuUsage, kMaxCpuUsage);
    everyHour->setRange(kMinEvery, kMaxEvery);
    everyDay->setRange(kMinEvery, kMaxEvery);
    everyDayOfMonth->setRange(kMinDayOfMonth, kMaxDayOfMonth);
    // Show and Values rely on this order: index 0 is the program, 1 the computer. addItems
    // appends, so a second Prepare would double the entries.
    for (QComboBox *target : {cpuTarget, periodicalTarget})
        target->addItems({QStringLiteral("Программу"), QStringLiteral("Компьютер")});
    // Monday is index 0, the numbering WatchdogCore compares with dayOfWeek() - 1.
    everyDayOfWeek->addItems({QStringLiteral("Понедельник"), QStringLiteral("Вторник"), QStringLiteral("Среда"),
                              QStringLiteral("Четверг"), QStringLiteral("Пятница"), QStringLiteral("Суббота"),
                              QStringLiteral("Воскресенье")});
}

void WatchdogControls::Show(const WatchdogFormValues &v, OtherType otherType) const
{
    log->setChecked(v.log);
    interval->setValue(v.intervalSeconds);
    restartProgram->setChecked(v.restartProgram);
    programCount->setValue(v.programCount);
    restartComp->setChecked(v.restartComp);
    compCount->setValue(v.compCount);
    cpuRule->setChecked(v.cpuRule);
    cpuTarget->setCurrentIndex(v.cpuRestartsProgram ? 0 : 1);
    maxCpuUsage->setValue(v.maxCpuUsage);
    maxCpuUsageCount->setValue(v.maxCpuUsageCount);
    // button() gives null for an id the group lacks, such as 0 or 5; with KeepButton the selection
    // then stays.
    if (QAbstractButton *button = periodicalType->button(v.periodicalType)) {
        button->setChecked(true);
    } else if (otherType == OtherType::NoButton) {
        // An exclusive group keeps one button checked; the selection is cleared outside that rule.
        periodicalType->setExclusive(false);
        for (QAbstractButton *b : periodicalType->buttons())
            b->setChecked(false);
        periodicalType->setExclusive(true);
    }
    periodical->setChecked(v.periodical);
    periodicalTarget->setCurrentIndex(v.periodicalRestartsProgram ? 0 : 1);
    everyHour->setValue(v.everyHour);
    everyDay->setValue(v.everyDay);
    everyDayOfWeek->setCurrentIndex(v.everyDayOfWeek);
    everyDayOfMonth->setValue(v.everyDayOfMonth);
}

// Reads disabled controls as well, so the numbers of a rule that is off are kept.
WatchdogFormValues WatchdogControls::Values() const
{
    WatchdogFormValues v;
    v.log = log->isChecked();
    v.intervalSeconds = interval->value();
    v.restartProgram = restartProgram->isChecked();
    v.programCount = programCount->value();
    v.restartComp = restartComp->isChecked();
    v.compCount = compCount->value();
    v.cpuRule = cpuRule->isChecked();
    v.cpuRestartsProgram = cpuTarget->currentIndex() == 0;
    v.maxCpuUsage = maxCpuUsage->value();
    v.maxCpuUsageCount = maxCpuUsageCount->value();
    v.periodical = periodical->isChecked();
    v.periodicalRestartsProgram = periodicalTarget->currentIndex() == 0;
    // checkedId() is -1 when no button is checked, which becomes 0, a type without a button; 3
    // stays 3.
    v.periodicalType = std::max(periodicalType->checkedId(), 0);
    v.everyHour = everyHour->value();
    v.everyDay = everyDay->value();
    v.everyDayOfWeek = everyDayOfWeek->currentIndex();
    v.everyDayOfMonth = everyDayOfMonth->value();
    return v;
}
