// The panel pictures, embedded at build time from assets/: nothing is read from disk when
// the editor opens.
#pragma once

#include <cstddef>

// The rack front with the stereo edition's texts (assets/panel.jpg).
extern const unsigned char OEQPANEL_JPG[];
extern const std::size_t OEQPANEL_JPG_SIZE;
// The plain plate under the texts that differ between editions (assets/panel_plate.jpg),
// laid out as gui/front_print.h says.
extern const unsigned char OEQPLATE_JPG[];
extern const std::size_t OEQPLATE_JPG_SIZE;
