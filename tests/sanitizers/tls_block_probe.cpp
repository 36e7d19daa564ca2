// The leak check against a dynamic TLS block that starts 16 bytes into a page, the case in
// which GCC 12's __tls_get_addr interceptor reads a range from the two words before the block
// and the check's tracer dies on it. Threads touch a dlopened library's TLS until one's block
// lands there; that thread stays while the check runs. Exit 0: the check ran; 77: no block
// landed there (the loader put the library in static TLS), which CTest counts as skipped.
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<int* (*)()>(dlsym(module, "touchTls"));
    if (!touch) return 2;
    enum : int { RUNNING, HOLDING, CHECKED, DONE };
    for (int tries = 0; tries < 20000; ++tries) {
        std::atomic<int> state{RUNNING};
        std::thread t([&] {
            if (reinterpret_cast<std::uintptr_t>(touch()) % 4096 == 16) {
                state = HOLDING;
                while (state.load() != CHECKED) std::this_thread::yield();
            }
            state = DONE;
        });
        int s;
        while ((s = state.load()) == RUNNING) std::this_thread::yield();
        if (s == HOLDING) {
            std::printf("a thread's block at page offset 16 after %d threads; checking\n", tries + 1);
            std::fflush(stdout);
            __lsan_do_recoverable_leak_check();
            state = CHECKED;
            t.join();
            std::printf("the leak check ran\n");
            return 0;
        }
        t.join();
    }
    std::printf("no thread's block landed at page offset 16\n");
    return 77;
}
