// What the fuzz targets share: a host that offers only a flush request, the plug-in's
// extension tables, and the check that turns a broken invariant into a crash libFuzzer
// keeps as a reproducer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clap/clap.h"
#include "tests/plugin/internal.h"

#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

// For the harness's own per-sample loops: instrumenting them would cost more than the
// plug-in's work and tell the fuzzer nothing about the plug-in.
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))

namespace fuzz {

// The editor queue asks for a flush through clap.params; everything else is absent.
inline const clap_host_t* host() {
    static const clap_host_params_t PARAMS = {
        [](const clap_host_t*, clap_param_rescan_flags) {},
        [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [](const clap_host_t*) {},
    };
    static const clap_host_t HOST = {
        CLAP_VERSION_INIT, nullptr, "fuzz", "velmora", "", "1",
        [](const clap_host_t*, const char* id) -> const void* {
            return id && std::strcmp(id, CLAP_EXT_PARAMS) == 0 ? &PARAMS : nullptr;
        },
        [](const clap_host_t*) {}, [](const clap_host_t*) {}, [](const clap_host_t*) {},
    };
    return &HOST;
}

template <class T>
const T* ext(const LocalInstance& inst, const char* id) {
    const T* t = static_cast<const T*>(inst.plugin->get_extension(inst.plugin, id));
    FUZZ_CHECK(t != nullptr);
    return t;
}

// A store value is whole, finite and inside its parameter's range.
inline bool inRange(int id, double v) { return v >= oeq::PD[id].min && v <= oeq::PD[id].max; }

}  // namespace fuzz
