// What the process holds in memory, for --stats, the monkey soak and the leak tests:
// the heap bytes in use right now (what a leak grows, unlike the resident size, which
// the allocator and the sanitizers' quarantine keep high) and the peak resident size.
#pragma once
#include <cstddef>

namespace tw::app {

// Bytes handed out by the allocator and not yet freed (the sanitizer's count in a
// sanitizer build, malloc's own statistics otherwise).
size_t LiveHeapBytes();
// The largest resident set size of the process so far, in bytes.
size_t PeakResidentBytes();

}  // namespace tw::app
