/*
 * Counts heap allocations, frees, blocking lock calls and system calls made by threads while they
 * are inside a Counting scope. Each thread's depth sits in tCounting, which Counting raises and
 * lowers; every hook checks it and bumps a shared atomic that realtimeCounts reads. Allocations
 * are counted through replaced operator new and delete and, outside sanitized builds, glibc's
 * malloc family forwarded to its __libc_ entry points. Locks are counted by pthread functions that
 * forward to the next definition found with dlsym. System calls are counted by a seccomp filter
 * from trapSyscalls: calls are trapped and a SIGSYS handler counts each one and replays it through
 * an assembly gate.
 */
#include "tests/support/realtime_counters.h"

#include <dlfcn.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC marks ASan and TSan builds with these macros; Clang reports them through __has_feature
// below.
#define OEQTEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OEQTEST_SANITIZED 1
#endif
#endif

namespace oeqtest {
namespace {

// Shared by all threads and bumped with relaxed increments; realtimeCounts only reads them, it
// never resets them.
std::atomic<long> gAllocations{0}, gFrees{0}, gLocks{0}, gSyscalls{0};
// Initial-exec TLS of the executable: reading it allocates nothing and calls nothing.
thread_local int tCounting = 0;

// Counts only when the calling thread is inside at least one Counting scope.
inline void countAllocation() {
    if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
// free(nullptr) releases nothing, so it is not counted as a free.
inline void countFree(void* p) {
    if (p && tCounting) gFrees.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// Each counter is loaded on its own, so a snapshot taken while other threads count may mix
// moments.
RealtimeCounts realtimeCounts() {
    return {gAllocations.load(), gFrees.load(), gLocks.load(), gSyscalls.load()};
}

// A depth rather than a flag, so nested scopes work: counting stops only when the outermost scope
// ends.
Counting::Counting() { ++tCounting; }
Counting::~Counting() { --tCounting; }

#ifdef OEQTEST_SANITIZED
// In sanitized builds the malloc, pthread and seccomp replacements below are compiled out, so
// these report that none of them is counted.
bool countsLibcAllocations() { return false; }
bool countsLocks() { return false; }
bool trapSyscalls() { return false; }
#else
bool countsLibcAllocations() { return true; }
bool countsLocks() { return true; }
#endif

}  // namespace oeqtest

// ---- allocations: operator new and delete in every build ----------------------------------

// Under the sanitizers malloc is the runtime's, which counts nothing: the operators count
// for themselves there. Everywhere else malloc and free below count, once.
#ifdef OEQTEST_SANITIZED
#define OEQTEST_COUNT_NEW() oeqtest::countAllocation()
// Here operator new counts for itself; outside sanitized builds it calls the counting malloc
// instead, so each allocation is counted exactly once.
#define OEQTEST_COUNT_DELETE(p) oeqtest::countFree(p)
#else
#define OEQTEST_COUNT_NEW() (void)0
#define OEQTEST_COUNT_DELETE(p) (void)0
#endif

namespace {
// A zero-byte request asks for 1 byte, so new still returns a distinct non-null pointer.
void* allocate(std::size_t n) {
    OEQTEST_COUNT_NEW();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* allocateAligned(std::size_t n, std::align_val_t a) {
    OEQTEST_COUNT_NEW();
    void* p = nullptr;
    // Outside sanitized builds this is the counting posix_memalign below, which returns an error
    // code rather than null.
    if (posix_memalign(&p, static_cast<std::size_t>(a), n ? n : 1) == 0) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
// The nothrow forms turn allocate's bad_alloc into a null return.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void operator delete(void* p) noexcept {
    OEQTEST_COUNT_DELETE(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    OEQTEST_COUNT_DELETE(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    OEQTEST_COUNT_DELETE(p);
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    OEQTEST_COUNT_DELETE(p);
    std::free(p);
}
// Aligned blocks come from posix_memalign, which free releases, so the aligned deletes need no
// separate path.
void operator delete(void* p, std::align_val_t) noexcept {
    OEQTEST_COUNT_DELETE(p);
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    OEQTEST_COUNT_DELETE(p);
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    OEQTEST_COUNT_DELETE(p);
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    OEQTEST_COUNT_DELETE(p);
    std::free(p);
}

#ifndef OEQTEST_SANITIZED

// ---- allocations: the C library's allocator, replaced as glibc allows ----------------------

extern "C" {
// glibc's internal allocator entry points, so the replacements below forward without calling
// themselves.
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);

void* malloc(size_t n) {
    oeqtest::countAllocation();
    return __libc_malloc(n);
}
void free(void* p) {
    oeqtest::countFree(p);
    __libc_free(p);
}
void* calloc(size_t n, size_t size) {
    oeqtest::countAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    // Growing, shrinking or freeing a block all go to the allocator.
    oeqtest::countAllocation();
    return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
    oeqtest::countAllocation();
    return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
    oeqtest::countAllocation();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
    // Enforces POSIX's rule that the alignment be a power of two and at least a pointer in size;
    // for example, 24 & 23 is 16, so 24 is refused, and nothing is counted.
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return 22;  // EINVAL
    oeqtest::countAllocation();
    void* p = __libc_memalign(align, n);
    // On failure *out is left as it was.
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void* valloc(size_t n) {
    oeqtest::countAllocation();
    return __libc_valloc(n);
}
void* pvalloc(size_t n) {
    oeqtest::countAllocation();
    return __libc_pvalloc(n);
}


}  // extern "C"

// ---- blocking locks ------------------------------------------------------------------------

namespace {
// The C library's own function, looked up once. Not through a function-local static: its
// guard could itself lock.
template <class F>
F real(std::atomic<void*>& slot, const char* name) {
    // Two threads may both miss and call dlsym, but both store the same address.
    void* f = slot.load(std::memory_order_acquire);
    if (!f) {
        f = dlsym(RTLD_NEXT, name);
        slot.store(f, std::memory_order_release);
    }
    return reinterpret_cast<F>(f);
}
// One slot per intercepted function, null until its first call.
std::atomic<void*> gMutexLock{nullptr}, gReadLock{nullptr}, gWriteLock{nullptr};
inline void countLock() {
    if (oeqtest::tCounting) oeqtest::gLocks.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {

// Only these three blocking forms are replaced; try and timed forms go straight to the C library
// uncounted.
int pthread_mutex_lock(pthread_mutex_t* m) {
    countLock();
    return real<int (*)(pthread_mutex_t*)>(gMutexLock, "pthread_mutex_lock")(m);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    countLock();
    return real<int (*)(pthread_rwlock_t*)>(gReadLock, "pthread_rwlock_rdlock")(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    countLock();
    return real<int (*)(pthread_rwlock_t*)>(gWriteLock, "pthread_rwlock_wrlock")(l);
}
}  // extern "C"

// ---- system calls --------------------------------------------------------------------------

// The one place in the process from which a trapped thread's system calls are let through:
// the handler makes each call here, and the filter passes calls whose instruction pointer
// lies inside this function.
extern "C" long oeqtest_gate(long nr, long a0, long a1, long a2, long a3, long a4, long a5);
// Marks the gate's end so trapSyscalls can pass the gate's address range to the filter.
extern "C" char oeqtest_gate_end[];
// Moves the C arguments into the syscall registers: number to rax and arguments shifted down. The
// fourth goes to r10, since syscall overwrites rcx, and the seventh C argument is read from the
// stack just past the return address.
asm(R"(
    .text
    .globl oeqtest_gate
    .type oeqtest_gate, @function
oeqtest_gate:
    movq %rdi, %rax
    movq %rsi, %rdi
    movq %rdx, %rsi
    movq %rcx, %rdx
    movq %r8, %r10
    movq %r9, %r8
    movq 8(%rsp), %r9
    syscall
    ret
    .globl oeqtest_gate_end
oeqtest_gate_end:
    .size oeqtest_gate, . - oeqtest_gate
)");

namespace oeqtest {
namespace {

// The kernel reports the trapped call's number in si_syscall and its registers in the context.
// Writing the result to RAX makes the interrupted code see it as the call's return value once the
// handler returns.
void onSigsys(int, siginfo_t* info, void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    greg_t* r = uc->uc_mcontext.gregs;
    if (tCounting) gSyscalls.fetch_add(1, std::memory_order_relaxed);
    r[REG_RAX] = oeqtest_gate(info->si_syscall, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], r[REG_R9]);
}

}  // namespace

bool trapSyscalls() {
    // The handler is installed once per process, but the filter below is installed on each thread
    // that calls this.
    static const bool handlerSet = [] {
        struct sigaction sa = {};
        sa.sa_sigaction = onSigsys;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        return sigaction(SIGSYS, &sa, nullptr) == 0;
    }();
    if (!handlerSet) return false;
    const uint64_t from = reinterpret_cast<uint64_t>(&oeqtest_gate);
    const uint64_t to = reinterpret_cast<uint64_t>(oeqtest_gate_end) + 1;  // the address after `syscall` too
    // The filter compares 32-bit halves, so a gate range crossing a 4 GiB boundary cannot be
    // expressed, and nothing is installed.
    if ((from >> 32) != (to >> 32)) return false;
    const uint32_t hi = static_cast<uint32_t>(from >> 32);
    const uint32_t lo = static_cast<uint32_t>(from), loEnd = static_cast<uint32_t>(to);
    constexpr uint32_t IP_LO = offsetof(seccomp_data, instruction_pointer);
    constexpr uint32_t IP_HI = IP_LO + 4;
    // Calls of another architecture are allowed, as are rt_sigreturn, clone and clone3. Calls
    // whose high address word is hi and whose low word lies in [lo, loEnd] are also allowed;
    // everything else jumps to the final TRAP.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        // The handler's return, and making threads, cannot go through the handler.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigreturn, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, IP_HI),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, hi, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, IP_LO),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, lo, 0, 2),
        BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, loEnd, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog prog = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    // The kernel refuses a filter from an unprivileged thread unless no_new_privs is set first.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    // Without SECCOMP_FILTER_FLAG_TSYNC the filter binds this thread alone.
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) == 0;
}

}  // namespace oeqtest

#endif  // OEQTEST_SANITIZED
