#pragma once
// What a --set value means: a choice name, a bare number (a knob position, as the plug-in's
// own parser reads it) or a number with a unit (the value the knob shows, found through the
// plug-in's own value texts).

#include <string>

#include "host/instance.h"
#include "clap/clap.h"

namespace oeqcli {

// The knob position `text` asks for on the parameter `info`; a usage failure naming what the
// parameter takes when the text is none of the three forms or lies beyond the knob's reach.
double parseValue(const oeqhost::Instance& inst, const clap_param_info_t& info, const std::string& text);

}  // namespace oeqcli
