// Hints for buffers of many megabytes that are filled once and then kept. Neither changes what
// the program sees of the bytes it still uses, and nothing happens where the system offers no
// such service.
#pragma once

#include <cstddef>

// The system may back the buffer with large pages, which turns thousands of first-touch page
// faults into a few. Call on memory that has been allocated but not yet written.
void AdviseLargeBuffer(void* data, std::size_t bytes);

// The whole pages inside [data, data + bytes), a part of a buffer that is no longer used, go
// back to the system; reading them afterwards gives zeros. For the spare room at the end of a
// buffer whose content shrank in place.
void ReleaseUnusedPages(void* data, std::size_t bytes);
