#pragma once

#include <QtGlobal>

// The processor identification registers, as far as the processor offers them. On processors without
// the identification instruction everything stays 0 and `available` false.
struct CpuIdRegisters
{
    bool available = false;
    quint32 maxStandardLeaf = 0;
    // Leaf 0: the vendor text in EBX, EDX, ECX order ("Genu" "ineI" "ntel").
    quint32 vendorEbx = 0, vendorEdx = 0, vendorEcx = 0;
    // Leaf 1: processor signature and standard feature flags.
    quint32 signatureEax = 0, featuresEdx = 0;
};

CpuIdRegisters ReadCpuIdRegisters();
