#include "CpuId.h"

// Processors other than x86 have no identification instruction of that kind.
CpuIdRegisters ReadCpuIdRegisters()
{
    return {};
}
