#include "CpuId.h"

#include <cpuid.h>

CpuIdRegisters ReadCpuIdRegisters()
{
    CpuIdRegisters r;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid checks that the instruction exists (the ID flag test on 32-bit processors).
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return r;
    r.available = true;
    r.maxStandardLeaf = eax;
    r.vendorEbx = ebx;
    r.vendorEdx = edx;
    r.vendorEcx = ecx;
    if (r.maxStandardLeaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        r.signatureEax = eax;
        r.featuresEdx = edx;
    }
    return r;
}
