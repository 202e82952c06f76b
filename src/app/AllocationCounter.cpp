/*
 * Replaces the global operator new and delete so that each request made through them adds one to a
 * process-wide atomic counter, whichever thread makes it. Memory comes from malloc or
 * aligned_alloc and goes back through free. In a sanitizer build the replacements are left out,
 * and the two query functions still exist but answer false and 0, so callers need no condition of
 * their own.
 */
#include "app/AllocationCounter.h"

// Sanitizer builds keep their own allocator (theirs checks that new and
// delete pair up across libraries); there the count is not kept.
#include <atomic>
#include <cstdlib>
#include <new>

#ifndef __SANITIZE_ADDRESS__
namespace {
std::atomic<std::uint64_t> g_allocations{0};

void* counted(std::size_t size) {
    // Counted before the memory is asked for, so a request that ends in bad_alloc counts too.
    // Relaxed order is enough because the number guards no other data.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure here, while operator new has
    // to return a real pointer; an empty request therefore asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* counted_aligned(std::size_t size, std::align_val_t al) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(al);
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
    // bytes at alignment 64 give 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace veldar {
bool allocations_counted() { return true; }
std::uint64_t allocation_count() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace veldar

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, std::align_val_t al) { return counted_aligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return counted_aligned(size, al); }
// free takes back blocks of malloc and aligned_alloc alike, so every form of delete can ignore the
// size and the alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#else
namespace veldar {
bool allocations_counted() { return false; }
std::uint64_t allocation_count() { return 0; }
}  // namespace veldar
#endif

