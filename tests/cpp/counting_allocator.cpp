#include "counting_allocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

int allocations = 0;

} // namespace

int allocations_so_far() { return allocations; }

// Not inlined, so that a tool that replaces operator new and delete itself (valgrind)
// replaces both.
__attribute__((noinline)) void *operator new(std::size_t size) {
    ++allocations;
    if (void *p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void *p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept { std::free(p); }
