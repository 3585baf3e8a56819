/*
 * Lets a test describe a Windows machine through public fields, which the overrides read anew at
 * each query; untouched fields give empty texts, no product info and no kernel32.
 */
#pragma once

#include "WinVersion.h"

#include <QSet>
#include <QString>

#include <map>
#include <optional>

// Answers the Windows identification's queries from plain fields.
class FakeWindowsQueries final : public WindowsQueries
{
public:
    QString ProductTypeText() const override { return productType; }
    QString FirstProductSuiteText() const override { return productSuite; }
    // An index the test did not set answers 0.
    int SystemMetric(int index) const override { return metrics.count(index) ? metrics.at(index) : 0; }
    std::optional<quint32> ProductInfo(quint32, quint32, quint32, quint32) const override { return productInfo; }
    bool HasKernel32() const override { return hasKernel32; }
    // hasKernel32 is not consulted here, so a test sets it apart from the names.
    bool Kernel32Exports(const char *routine) const override { return exports.contains(QLatin1String(routine)); }

    QString productType;
    QString productSuite;
    std::map<int, int> metrics;
    std::optional<quint32> productInfo;
    bool hasKernel32 = false;
    QSet<QString> exports;
};
