// A library with thread-local storage of its own, opened with dlopen as a host opens the
// plug-in, so that each thread's block of it is allocated when the thread first touches it.
thread_local int touched[3];

extern "C" __attribute__((visibility("default"))) int* touchTls() {
    ++touched[0];
    return touched;
}
