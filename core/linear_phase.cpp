/*
 * Runs the linear-phase engine across two threads. prepare stops any worker, sizes every stream
 * and convolver, designs the first kernels on the calling thread and starts the worker. On the
 * audio thread, process takes each stream's newest kernel from its mailbox (or designs one itself
 * when offline or workerless) and crossfades it in through the convolver's second output slot.
 * workOnce on the worker turns triple-buffered requests into kernels in slots from its free mask.
 * Slots move between the threads only through the mailbox exchange and the released mask.
 */
#include "core/linear_phase.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <system_error>

#include "core/denormals.h"

namespace oeq {

namespace {

// Gives blendStep_ = 1 / (0.02 · rate): at 48000 Hz the mix moves 1/960 per sample, so a full
// switch takes 960 samples.
constexpr double BLEND_SECONDS = 0.02;  // the EQ in/out blend, as the analog channel's
constexpr auto BUSY_POLL = std::chrono::milliseconds(1);
constexpr auto IDLE_POLL = std::chrono::milliseconds(10);
// After this long without a design, the worker drops from BUSY_POLL to IDLE_POLL.
constexpr auto BUSY_FOR = std::chrono::milliseconds(500);

// __builtin_ctz is undefined for 0, so an empty mask gives -1 instead.
int lowestBit(uint32_t m) { return m ? __builtin_ctz(m) : -1; }

}  // namespace

LinearPhase::~LinearPhase() { stopWorker(); }

void LinearPhase::prepare(double rate, int channels, int kernels, const Setting* initial, int tailBlock) {
    // The worker must be stopped before the streams it reads are rebuilt.
    stopWorker();
    plan_ = firPlan(rate, tailBlock);
    channels_ = channels >= 2 ? 2 : 1;
    // Two kernels only with two channels; anything else plays one kernel.
    kernels_ = kernels == 2 && channels_ == 2 ? 2 : 1;
    ownDesigner_.prepare(plan_);
    workerDesigner_.prepare(plan_);
    for (int c = 0; c < channels_; ++c) conv_[c].prepare(plan_);
    blendStep_ = 1.0 / (BLEND_SECONDS * plan_.rate);
    ownBefore_ = false;
    for (int k = 0; k < kernels_; ++k) {
        Stream& st = streams_[k];
        const Setting s = initial ? initial[k] : Setting{};
        for (FirKernel& kern : st.kernel) kern.allocate(plan_);
        ownDesigner_.design(s, st.kernel[0]);
        st.made[0] = s;
        st.play = 0;
        st.fadeIn = -1;
        st.spare = 1;
        st.convPlay = 0;
        st.fadePos = 0;
        st.want = st.published = s;
        st.hasPending = false;
        st.mix = s.on ? 1.0 : 0.0;
        // Clears the request, mailbox and returned slots so that nothing asked for or designed
        // before prepare can arrive afterwards.
        st.request.clear();
        st.mailbox.store(-1);
        st.released.store(0);
        // Slot 0 plays and slot 1 is the audio thread's spare, so the worker owns the rest; with
        // five slots that is mask 0b11100, slots 2 to 4.
        st.free = ((1u << SLOTS) - 1) & ~3u;
    }
    fades_ = 0;
    startWorker();
}

void LinearPhase::startWorker() {
    stop_.store(false);
    workerless_ = false;
    // std::thread throws system_error when no thread can be created; the engine then designs in
    // place, as it does offline.
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No thread to be had: the kernels are then designed where offline ones are.
        workerless_ = true;
    }
}

void LinearPhase::stopWorker() {
    if (!worker_.joinable()) return;
    stop_.store(true);
    worker_.join();
}

void LinearPhase::work() {
    DenormalGuard guard;
    // Starting BUSY_FOR in the past makes the first wait an idle poll.
    auto lastWork = std::chrono::steady_clock::now() - BUSY_FOR;
    while (!stop_.load(std::memory_order_relaxed)) {
        if (workOnce()) {
            lastWork = std::chrono::steady_clock::now();
            continue;
        }
        const bool busy = std::chrono::steady_clock::now() - lastWork < BUSY_FOR;
        std::this_thread::sleep_for(busy ? BUSY_POLL : IDLE_POLL);
    }
}

bool LinearPhase::workOnce() {
    bool worked = false;
    for (int k = 0; k < kernels_; ++k) {
        Stream& st = streams_[k];
        st.free |= st.released.exchange(0, std::memory_order_acquire);
        // hasPending keeps a request that was read while no slot was free, so the next pass
        // designs it.
        if (st.request.read(st.pending)) st.hasPending = true;
        const int slot = lowestBit(st.free);
        // With SLOTS slots one is always free; should none be, the request waits for one.
        if (!st.hasPending || slot < 0) continue;
        st.hasPending = false;
        const Setting s = st.pending;
        st.free &= ~(1u << slot);
        workerDesigner_.design(s, st.kernel[slot]);
        st.made[slot] = s;
        // Posting replaces any unread kernel, and that displaced slot goes straight back to the
        // worker's free mask.
        const int unread = st.mailbox.exchange(slot, std::memory_order_acq_rel);
        if (unread >= 0) st.free |= 1u << unread;
        worked = true;
    }
    return worked;
}

void LinearPhase::setTarget(int k, const Setting& s) {
    if (k < 0 || k >= kernels_) return;
    Stream& st = streams_[k];
    st.want = s;
    // want is still updated so the in/out blend follows it; the request is skipped in own-design
    // modes, which use designOwn, and when it matches what was last published.
    if (offline() || workerless_ || sameKernel(s, st.published)) return;
    st.published = s;
    st.request.write(s);
}

void LinearPhase::release(Stream& st, int slot) {
    // Refills the audio thread's spare first; only then does a slot go back to the worker, with a
    // release paired with the worker's acquire exchange.
    if (st.spare < 0)
        st.spare = slot;
    else
        st.released.fetch_or(1u << slot, std::memory_order_release);
}

void LinearPhase::beginFade(int k, int slot) {
    Stream& st = streams_[k];
    st.fadeIn = slot;
    st.fadePos = 0;
    for (int c = 0; c < channels_; ++c)
        if (&streamOf(c) == &st) conv_[c].install(1 - st.convPlay, st.kernel[slot]);
    ++fades_;
}

void LinearPhase::endFade(Stream& st) {
    release(st, st.play);
    st.play = st.fadeIn;
    st.fadeIn = -1;
    // The convolver slot that faded in becomes the playing one.
    st.convPlay = 1 - st.convPlay;
}

int LinearPhase::designOwn(Stream& st) {
    const int newest = st.fadeIn >= 0 ? st.fadeIn : st.play;
    // Nothing to design without a spare slot, or when the newest kernel (fading in, else playing)
    // already matches want.
    if (st.spare < 0 || sameKernel(st.want, st.made[newest])) return -1;
    const int slot = st.spare;
    st.spare = -1;
    ownDesigner_.design(st.want, st.kernel[slot]);
    st.made[slot] = st.want;
    // Back in real time, the worker is asked only for what differs from this.
    st.published = st.want;
    return slot;
}

void LinearPhase::reset() {
    // channels_ stays 0 until prepare, so an unprepared engine does nothing.
    if (channels_ == 0) return;
    const bool own = offline() || workerless_;
    for (int k = 0; k < kernels_; ++k) {
        Stream& st = streams_[k];
        if (st.fadeIn >= 0) endFade(st);
        const int unread = st.mailbox.exchange(-1, std::memory_order_acq_rel);
        int next = unread;
        if (own) {
            if (unread >= 0) release(st, unread);
            next = designOwn(st);
        }
        // The next kernel replaces the playing one at once, with no fade.
        if (next >= 0) {
            release(st, st.play);
            st.play = next;
        }
        st.mix = st.want.on ? 1.0 : 0.0;
    }
    for (int c = 0; c < channels_; ++c) conv_[c].reset();
}

int LinearPhase::blendFor(Stream& st, int m) {
    const double target = st.want.on ? 1.0 : 0.0;
    // The clamps in the step land exactly on the target, so this exact comparison detects rest.
    if (st.mix == target) return static_cast<int>(target);
    double mix = st.mix;
    for (int j = 0; j < m; ++j) {
        mix = target > mix ? std::min(target, mix + blendStep_) : std::max(target, mix - blendStep_);
        // Smoothstep of the linear mix: at mix 0.25 the ramp is 0.15625, and at 0.5 it is 0.5.
        st.ramp[j] = static_cast<float>(mix * mix * (3.0 - 2.0 * mix));
    }
    st.mix = mix;
    return -1;
}

void LinearPhase::process(float* const* ch, int n) {
    if (channels_ == 0) return;
    const bool own = offline() || workerless_;
    // ownBefore_ records whether the previous block designed its own kernels, so the switch back
    // to the worker is seen once.
    if (ownBefore_ && !own) {
        // Back in real time. The worker may still hand over what it was asked before the
        // kernels were designed here, older than the setting those follow; asked again for the
        // setting wanted now, it has the last word, and the engine cannot stay on the old one.
        for (int k = 0; k < kernels_; ++k) {
            Stream& st = streams_[k];
            st.published = st.want;
            st.request.write(st.want);
        }
    }
    ownBefore_ = own;
    // A channel found non-finite stays silent for the rest of this call, and its convolver is fed
    // zeros_ meanwhile.
    bool silenced[MAX_CHANNELS] = {false, false};
    for (int done = 0; done < n;) {
        // A new kernel starts only between fades, at the start of a run.
        for (int k = 0; k < kernels_; ++k) {
            Stream& st = streams_[k];
            if (st.fadeIn >= 0) continue;
            const int unread = st.mailbox.exchange(-1, std::memory_order_acq_rel);
            int next = unread;
            if (own) {
                if (unread >= 0) release(st, unread);
                next = designOwn(st);
            }
            if (next >= 0) beginFade(k, next);
        }
        // The run ends no later than any fade does, so a fade finishes at a run's end and the next
        // kernel can start at the following run.
        int m = std::min(n - done, conv_[0].room());
        for (int k = 0; k < kernels_; ++k)
            if (streams_[k].fadeIn >= 0) m = std::min(m, plan_.fade - streams_[k].fadePos);
        int blend[MAX_CHANNELS];
        for (int k = 0; k < kernels_; ++k) blend[k] = blendFor(streams_[k], m);

        for (int c = 0; c < channels_; ++c) {
            Stream& st = streamOf(c);
            const FirKernel* kern[Convolver::SLOTS] = {nullptr, nullptr};
            kern[st.convPlay] = &st.kernel[st.play];
            if (st.fadeIn >= 0) kern[1 - st.convPlay] = &st.kernel[st.fadeIn];
            float* outs[Convolver::SLOTS] = {wet_[c][0], wet_[c][1]};
            float* x = ch[c] + done;
            conv_[c].process(silenced[c] ? zeros_ : x, m, kern, outs);
            if (silenced[c]) {
                std::fill(x, x + m, 0.0f);
                continue;
            }
            float* y = wet_[c][st.convPlay];
            if (st.fadeIn >= 0) {
                const float* z = wet_[c][1 - st.convPlay];
                const float step = 1.0f / static_cast<float>(plan_.fade);
                for (int j = 0; j < m; ++j) {
                    // g rises linearly to 1 over the fade: with fade 4 it is 0.25, 0.5, 0.75 and
                    // 1, so the last sample is all new kernel.
                    const float g = static_cast<float>(st.fadePos + j + 1) * step;
                    y[j] += (z[j] - y[j]) * g;
                }
            }
            const float* dry = conv_[c].delayed(m);
            // Each channel has its own blend with two kernels; otherwise both follow stream 0.
            const int b = blend[kernels_ == 2 ? c : 0];
            bool finite = true;
            for (int j = 0; j < m; ++j) {
                // b is 1 for wet only, 0 for the delayed dry only, and -1 to mix along the ramp.
                const float out = b == 1 ? y[j] : b == 0 ? dry[j] : dry[j] + (y[j] - dry[j]) * st.ramp[j];
                // fabs of NaN compares false, so NaN and infinity both clear finite.
                finite &= std::fabs(y[j]) <= FLT_MAX && std::fabs(out) <= FLT_MAX;
                x[j] = out;
            }
            if (!finite) {
                silenced[c] = true;
                conv_[c].reset();
                std::fill(x, x + m, 0.0f);
            }
        }

        for (int k = 0; k < kernels_; ++k) {
            Stream& st = streams_[k];
            if (st.fadeIn < 0) continue;
            st.fadePos += m;
            if (st.fadePos >= plan_.fade) endFade(st);
        }
        done += m;
    }
}

}  // namespace oeq
