// The editor's graph data, from the instance's current parameter values.
#pragma once

#include <vector>

struct Plugin;

// now: the response in dB at the 160 graph frequencies (flat when the EQ is out);
// flat: the EQ-out response, all zeros. Reuses the vectors' storage.
void curves(Plugin* p, std::vector<double>& now, std::vector<double>& flat);
