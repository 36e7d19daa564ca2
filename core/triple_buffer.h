// The newest value from one thread to another without a lock and without waiting on either
// side: the writer fills a buffer of its own and swaps it into the middle, the reader swaps
// the middle out when it holds something new. Values that the reader never got to are
// simply overwritten; each buffer belongs to one side at a time.
#pragma once

#include <atomic>

namespace oeq {

template <class T>
class TripleBuffer {
public:
    // Writer only. Real-time safe when copying a T is.
    void write(const T& v) {
        buf_[back_] = v;
        back_ = middle_.exchange(back_ | FRESH, std::memory_order_acq_rel) & INDEX;
    }
    // Reader only: the newest value written since the last read, if there is one.
    bool read(T& v) {
        if (!(middle_.load(std::memory_order_relaxed) & FRESH)) return false;
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & INDEX;
        v = buf_[front_];
        return true;
    }
    // Forgets anything unread. Neither side may run meanwhile.
    void clear() { middle_.store(middle_.load(std::memory_order_relaxed) & INDEX, std::memory_order_relaxed); }

private:
    static constexpr int INDEX = 3;
    static constexpr int FRESH = 4;
    T buf_[3] = {};
    int back_ = 0;   // the writer's
    int front_ = 1;  // the reader's
    std::atomic<int> middle_{2};
};

}  // namespace oeq
