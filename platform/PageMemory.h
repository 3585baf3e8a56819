#pragma once

#include <QtGlobal>

// Large blocks taken from the system in whole pages and given back to it when freed. The allocator
// keeps freed large blocks for later use once it has seen one come back, so a buffer that grew for a
// rare large piece of data would leave its size in the process for good; these blocks leave nothing.
namespace PageMemory {

// Blocks of at least this size are worth taking whole pages for.
inline constexpr qsizetype kMinimumBytes = 128 * 1024;

// A block of the given size, or nullptr when the system has no memory for it.
void *Allocate(qsizetype bytes);
// Gives back a block of Allocate with the size it was asked for; nullptr is ignored.
void Free(void *block, qsizetype bytes);

} // namespace PageMemory
