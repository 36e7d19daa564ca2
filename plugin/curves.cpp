#include "plugin/curves.h"

#include "dsp/response.h"
#include "plugin/plugin.h"

void curves(Plugin* p, std::vector<double>& now, std::vector<double>& flat) {
    now.resize(oeq::RESPONSE_POINTS);
    flat.assign(oeq::RESPONSE_POINTS, 0.0);
    oeq::responseCurve(p->target(), now.data());
}
