// The output of an edition with two control sets: how its processed first and second
// channel make the left and right output, for each position of the Listen switch, and the
// crossfade when the switch moves, so that a change never clicks.
#pragma once

#include <cstdint>

#include "core/editions.h"

namespace oeq {

// out[c] = m[c][0] · first + m[c][1] · second.
struct Decode {
    double m[2][2];
    bool operator==(const Decode& o) const {
        return m[0][0] == o.m[0][0] && m[0][1] == o.m[0][1] && m[1][0] == o.m[1][0] && m[1][1] == o.m[1][1];
    }
};

// Listen positions: 0 both channels as they are, 1 only the first set's channel, 2 only
// the second's. M/S: mid only gives L = R = M', side only L = S', R = −S'. L/R: either
// channel on both outputs.
Decode decodeFor(Layout layout, int listen);

class ListenFade {
public:
    // Sets the matrix to fade to over `samples` (a reset passes 0: at once). A new target
    // during a fade starts from where the fade stands.
    void moveTo(const Decode& target, int32_t samples);
    // Decodes n frames in place.
    void apply(float* first, float* second, uint32_t n);
    const Decode& target() const { return to_; }

private:
    Decode now() const;

    Decode from_{{{1, 0}, {0, 1}}};
    Decode to_{{{1, 0}, {0, 1}}};
    int32_t done_ = 0, length_ = 0;  // samples of the fade so far and in all; done == length at rest
};

}  // namespace oeq
