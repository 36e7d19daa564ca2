// The panel picture, embedded at build time from assets/panel.jpg: nothing is read
// from disk when the editor opens.
#pragma once

#include <cstddef>

extern const unsigned char OEQPANEL_JPG[];
extern const std::size_t OEQPANEL_JPG_SIZE;
