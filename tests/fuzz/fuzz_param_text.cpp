// text_to_value and value_to_text of the params extension on arbitrary text.
//
// Input: byte 0 picks the range switch in the store (the gain texts follow it) and the
// size of the text buffer; the rest, with a terminator added, is the typed text.
//
// A typed text is read as the parameter's name or as the number strtod finds, and is
// neither clamped nor filtered: "inf" parses to infinity and "nan" to NaN. That is safe
// because no parsed number reaches the store except through a writer that clamps (the
// host's following value event, the editor, state load), and the clamp maps -inf to min,
// +inf and NaN to max. The target checks exactly that chain, plus: ids past the table are
// refused, every accepted value has a text that fits the buffer and is terminated, and
// a name's own text parses back to its index.
#include <cmath>
#include <cstdint>
#include <string>

#include "host/events.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

const double RANGE_VALUES[8] = {0, 1, 2, 0.5, 1.49, 7, -3, NAN};
const uint32_t TEXT_SIZES[4] = {256, 1, 8, 24};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LocalInstance inst(fuzz::host());
    static const clap_plugin_params_t* params = fuzz::ext<clap_plugin_params_t>(inst, CLAP_EXT_PARAMS);
    if (size == 0) return 0;
    const uint8_t head = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // c_str() ends it

    oeqhost::InputEvents range;
    range.paramValue(oeq::P_RANGE, RANGE_VALUES[head & 7]);
    params->flush(inst.plugin, range.list(), nullptr);
    const uint32_t textSize = TEXT_SIZES[(head >> 3) & 3];

    for (clap_id id : {16u, 17u, 1000u, 0x7fffffffu, CLAP_INVALID_ID}) {
        double v = 42.0;
        char buf[8] = "x";
        FUZZ_CHECK(!params->text_to_value(inst.plugin, id, text.c_str(), &v) && v == 42.0);
        FUZZ_CHECK(!params->value_to_text(inst.plugin, id, 0.0, buf, sizeof buf) && buf[0] == 'x');
    }

    for (clap_id id = 0; id < oeq::PARAM_COUNT; ++id) {
        double v = 0.0;
        FUZZ_CHECK(params->text_to_value(inst.plugin, id, text.c_str(), &v));

        char buf[256 + 8];
        std::memset(buf, 0x5a, sizeof buf);
        FUZZ_CHECK(params->value_to_text(inst.plugin, id, v, buf, textSize));
        FUZZ_CHECK(std::memchr(buf, '\0', textSize) != nullptr);
        for (size_t i = textSize; i < sizeof buf; ++i) FUZZ_CHECK(buf[i] == 0x5a);

        const oeq::ParamDesc& d = oeq::PD[id];
        if (d.valueNames) {
            // The name of the index the value rounds to must read back as that index.
            char name[256];
            FUZZ_CHECK(params->value_to_text(inst.plugin, id, v, name, sizeof name));
            double back = -1.0;
            FUZZ_CHECK(params->text_to_value(inst.plugin, id, name, &back));
            FUZZ_CHECK(back == oeq::switchIndex(v, d.valueCount - 1));
        }

        // The host sends the parsed value back; whatever it is, the store stays in range.
        oeqhost::InputEvents ev;
        ev.paramValue(id, v);
        params->flush(inst.plugin, ev.list(), nullptr);
        double stored = 0.0;
        FUZZ_CHECK(params->get_value(inst.plugin, id, &stored));
        FUZZ_CHECK(fuzz::inRange(static_cast<int>(id), stored));
        if (std::isnan(v)) FUZZ_CHECK(stored == d.max);
        if (v >= d.min && v <= d.max) FUZZ_CHECK(stored == v);
    }
    return 0;
}
