// A hint for buffers of many megabytes that are filled once and then kept: the system may back
// them with large pages, which turns thousands of first-touch page faults into a few. Purely a
// hint: the buffer's content and size are unaffected, and nothing happens where the system
// offers no such pages.
#pragma once

#include <cstddef>

// Call on memory that has been allocated but not yet written, for the best effect.
void AdviseLargeBuffer(void* data, std::size_t bytes);
