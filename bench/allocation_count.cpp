// malloc, calloc, realloc and the aligned allocators, defined in the program so that they replace
// the C library's for the whole process, count each call and hand it on to glibc's own entry
// points. The count is per thread, so Qt's and the benchmark library's threads do not add to it.
#include "bench/allocation_count.h"

#include <cerrno>
#include <cstddef>

// glibc's own entry points carry reserved names; they are declared here, not made up.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// A plain thread_local of the program itself lives in static TLS, so reaching it never allocates.
thread_local std::uint64_t allocations = 0;

}  // namespace

namespace bench {

std::uint64_t AllocationsOnThisThread() {
    return allocations;
}

}  // namespace bench

extern "C" {

void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
    ++allocations;
    return __libc_realloc(block, size);
}

void free(void* block) {
    __libc_free(block);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    ++allocations;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *result = block;
    return 0;
}

}  // extern "C"
