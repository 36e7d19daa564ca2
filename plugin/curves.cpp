/*
 * Hands the instance's target to oeq::responseCurves, which fills both vectors.
 */
#include "plugin/curves.h"

#include "dsp/response.h"
#include "plugin/plugin.h"

void curves(Plugin* p, std::vector<double>& now, std::vector<double>& flat) {
    oeq::responseCurves(p->target(), now, flat);
}
