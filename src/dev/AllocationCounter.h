#pragma once
// Counts heap allocations made through operator new in this binary, so the
// benchmark can show that a steady frame allocates nothing.

#include <cstdint>

namespace veldar {

// False in sanitizer builds, where the count stays 0.
bool allocations_counted();
std::uint64_t allocation_count();
// Lets the frame bench record the call stacks of allocations (--bench-alloc-trace).
void register_allocation_tracer();

}  // namespace veldar
