// What a thread does that an audio thread must never do, counted from outside the code under
// test: heap allocations and frees, blocking lock calls and system calls, on the threads
// that are counting at the moment (a `Counting` scope), wherever in the process they come
// from — our code linked in, or a plug-in file loaded with dlopen.
//
// How each is seen:
// - allocations and frees: the global operator new and delete are replaced; outside the
//   sanitizer builds malloc, calloc, realloc, free and the aligned forms are replaced too,
//   so C code (the C library, the system's libraries) is counted as well;
// - blocking locks: pthread_mutex_lock and the rwlock locks are replaced (outside the
//   sanitizer builds, whose runtimes intercept them themselves); a try-lock is not counted;
// - system calls: trapSyscalls() puts a seccomp filter on the calling thread that sends
//   every system call there through a SIGSYS handler, which counts it while the thread
//   counts and then makes it, so the thread behaves as before. Outside the sanitizer builds.
//
// Link the object library oeq_test_rt (tests/support/CMakeLists.txt) into a test binary;
// it exports the replacements so that a plug-in file loaded later binds to them.
#pragma once

#include <atomic>
#include <ostream>

namespace oeqtest {

struct RealtimeCounts {
    long allocations = 0;
    long frees = 0;
    long locks = 0;
    long syscalls = 0;
    bool operator==(const RealtimeCounts& o) const {
        return allocations == o.allocations && frees == o.frees && locks == o.locks && syscalls == o.syscalls;
    }
    RealtimeCounts operator-(const RealtimeCounts& o) const {
        return {allocations - o.allocations, frees - o.frees, locks - o.locks, syscalls - o.syscalls};
    }
    RealtimeCounts& operator+=(const RealtimeCounts& o) {
        allocations += o.allocations, frees += o.frees, locks += o.locks, syscalls += o.syscalls;
        return *this;
    }
};

inline std::ostream& operator<<(std::ostream& os, const RealtimeCounts& c) {
    return os << c.allocations << " allocations, " << c.frees << " frees, " << c.locks << " blocking locks, " << c.syscalls
              << " system calls";
}

// Everything counted so far, on every thread.
RealtimeCounts realtimeCounts();
// What the build counts: false where a sanitizer runtime owns the function.
bool countsLibcAllocations();
bool countsLocks();

// The calling thread counts while a scope is alive.
class Counting {
public:
    Counting();
    ~Counting();
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
};

// Sends the calling thread's system calls through the counting handler for the rest of its
// life. Returns false where it cannot (a sanitizer build, or the kernel refuses seccomp).
bool trapSyscalls();

}  // namespace oeqtest
