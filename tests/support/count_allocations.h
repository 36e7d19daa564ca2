// Counts every heap allocation the process makes while `counting` is set, by replacing
// the global operator new. Include it in exactly one source file of a test binary.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace oeqtest {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

inline void* countedAlloc(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace oeqtest

void* operator new(std::size_t n) { return oeqtest::countedAlloc(n); }
void* operator new[](std::size_t n) { return oeqtest::countedAlloc(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return oeqtest::countedAlloc(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
