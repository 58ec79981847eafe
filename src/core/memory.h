// How the process's allocator treats large blocks.
#pragma once

namespace varnok {

// Keeps large freed blocks (screen captures, the template match's buffers) in the heap
// instead of handing them back to the system after every image check: mapping and
// faulting in fresh pages dominated the cost of a match. The heap then stays at its
// high-water mark while image checks run.
void keep_large_allocations();

} // namespace varnok
