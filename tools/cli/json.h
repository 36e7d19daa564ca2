#pragma once
// The two pieces of JSON the tool writes by hand: strings and numbers.

#include <string>

namespace oeqcli {

// A quoted JSON string. Control characters are escaped and bytes that are not valid UTF-8
// become U+FFFD, so whatever a plug-in reports, the output still parses.
std::string jsonString(const std::string& s);
std::string jsonString(const char* s);  // null gives ""

// The shortest text that reads back as the same double; null for NaN and infinities,
// which JSON cannot express.
std::string jsonNumber(double v);

}  // namespace oeqcli
