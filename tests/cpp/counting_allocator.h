#pragma once

// Linked into a test binary, counting_allocator.cpp replaces the global operator new and
// delete and counts every allocation of the program.
int allocations_so_far();
