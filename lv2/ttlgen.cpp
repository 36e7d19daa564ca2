// Writes the bundle's manifest.ttl, ostrel-eq.ttl and presets.ttl from the editions'
// parameter tables, port maps and the factory presets' table at build time, so the LV2
// ports can never disagree with the CLAP parameters, nor the description with the binary,
// nor an LV2 preset with the CLAP one of the same name.
//   lv2-ttlgen OUTDIR
#include <cstdio>
#include <string>

#include "core/editions.h"
#include "core/identity.h"
#include "core/params.h"
#include "core/phase.h"
#include "core/presets.h"
#include "lv2/inline_display.h"
#include "lv2/ports.h"
#include "lv2/turtle.h"
#include "lv2/user_presets.h"

namespace {

const char PREFIXES[] =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix idisp: <" LV2_INLINEDISPLAY_PREFIX "> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix work:  <http://lv2plug.in/ns/ext/worker#> .\n\n";

// LV2 hosts read an odd minor or micro version, or minor version 0, as a development
// build, and load the highest version of a plug-in they find. The product's version
// MAJOR.MINOR[.PATCH] keeps its digits, shifted one decimal place: minor version
// 1000 * MAJOR + 10 * MINOR and micro version 10 * PATCH, so 1.7 is 1070.0 and 1.7.1
// would be 1070.10. Every release is even and above the 7.0 that earlier bundles
// declared, each release is above the one before (for MINOR below 100), and the odd
// numbers in between stay free for builds between releases.
struct Lv2Version {
    int minor, micro;
};

// A version that is not plain numbers comes out as minor version 0, which the
// static_assert below refuses.
constexpr Lv2Version lv2Version(const char* product) {
    int field[3] = {0, 0, 0};
    for (int k = 0; *product; ++product) {
        if (*product == '.' && k < 2)
            ++k;
        else if (*product >= '0' && *product <= '9')
            field[k] = 10 * field[k] + (*product - '0');
        else
            return {0, 0};
    }
    return {1000 * field[0] + 10 * field[1], 10 * field[2]};
}

constexpr Lv2Version LV2_VERSION = lv2Version(OEQ_VERSION);
static_assert(LV2_VERSION.minor > 0 && LV2_VERSION.minor % 2 == 0 && LV2_VERSION.micro % 2 == 0,
              "a release must not read as a development build");
static_assert(LV2_VERSION.minor > 7, "hosts must take this bundle for newer than the 7.0 ones before it");

// The project is released under the MIT license; LV2 descriptions name a license by the
// Open Source Initiative's URI for it.
constexpr const char* LICENSE_URI = "http://opensource.org/licenses/MIT";

using oeqlv2::decimal;
using oeqlv2::quoted;

void controlPort(std::FILE* f, const oeq::Edition& e, int id) {
    const oeq::ParamDesc& d = e.params[id];
    std::fprintf(f, "    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index %d ;\n    lv2:symbol \"%s\" ;\n", id,
                 d.symbol);
    std::fprintf(f, "    lv2:name %s ;\n", quoted(d.name).c_str());
    // EQ in/out crossfades, so hosts may use it as the plug-in's own click-free bypass. A
    // plug-in with two control sets has two such switches, each taking out half of the
    // signal, and no one switch a host could take for the whole plug-in's bypass.
    if (e.sets == 1 && e.role(id) == oeq::P_EQ_ON) std::fprintf(f, "    lv2:designation lv2:enabled ;\n");
    std::fprintf(f, "    lv2:default %s ;\n    lv2:minimum %s ;\n    lv2:maximum %s", decimal(d.def).c_str(),
                 decimal(d.min).c_str(), decimal(d.max).c_str());
    if (e.role(id) == oeq::P_OUTPUT) std::fprintf(f, " ;\n    units:unit units:db");
    if (d.valueNames) {
        std::fprintf(f, " ;\n    lv2:portProperty lv2:integer, %s", d.valueCount == 2 ? "lv2:toggled" : "lv2:enumeration");
        for (int i = 0; i < d.valueCount; ++i)
            std::fprintf(f, " ;\n    lv2:scalePoint [ rdfs:label %s ; rdf:value %d ]", quoted(d.valueNames[i]).c_str(), i);
    }
    std::fprintf(f, "\n");
}

void outputPort(std::FILE* f, uint32_t index, const char* symbol, const char* name, double max, const char* props,
                const char* designation = nullptr) {
    std::fprintf(f,
                 "    a lv2:OutputPort, lv2:ControlPort ;\n    lv2:index %u ;\n    lv2:symbol \"%s\" ;\n"
                 "    lv2:name \"%s\" ;\n    lv2:default 0.0 ;\n    lv2:minimum 0.0 ;\n    lv2:maximum %s",
                 index, symbol, name, decimal(max).c_str());
    if (designation) std::fprintf(f, " ;\n    lv2:designation %s", designation);
    if (props) std::fprintf(f, " ;\n    lv2:portProperty %s", props);
    std::fprintf(f, "\n");
}

// The analyser's message ports: the editor's requests in, the feed out. Hosts without an
// editor (lv2apply, say) may leave them unconnected; hosts with one find them by their
// designation.
void atomPort(std::FILE* f, uint32_t index, bool input, const char* symbol, const char* name) {
    std::fprintf(f,
                 "    a lv2:%s, atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n    atom:supports atom:Object ;\n"
                 "    lv2:designation lv2:control ;\n    lv2:portProperty lv2:connectionOptional ;\n"
                 "    lv2:index %u ;\n    lv2:symbol \"%s\" ;\n    lv2:name \"%s\"",
                 input ? "InputPort" : "OutputPort", index, symbol, name);
    if (!input) std::fprintf(f, " ;\n    rsz:minimumSize %u", oeqlv2::NOTIFY_MINIMUM_BYTES);
    std::fprintf(f, "\n");
}

void audioPort(std::FILE* f, uint32_t index, bool input, const char* symbol, const char* name) {
    std::fprintf(f, "    a lv2:%s, lv2:AudioPort ;\n    lv2:index %u ;\n    lv2:symbol \"%s\" ;\n    lv2:name \"%s\"\n",
                 input ? "InputPort" : "OutputPort", index, symbol, name);
}

void plugin(std::FILE* f, const char* uri, const oeq::Edition& e) {
    const oeqlv2::PortMap p{e};
    const uint32_t channels = static_cast<uint32_t>(e.channels);
    // A doap:Project too, which is what doap:maintainer describes.
    std::fprintf(f, "<%s>\n    a lv2:Plugin, lv2:EQPlugin, doap:Project ;\n    doap:name %s ;\n", uri,
                 quoted(e.name).c_str());
    std::fprintf(f, "    rdfs:comment %s ;\n", quoted(e.description).c_str());
    std::fprintf(f, "    doap:license <%s> ;\n", LICENSE_URI);
    std::fprintf(f, "    doap:maintainer [ foaf:name %s ; foaf:homepage <http://velmora.net/> ] ;\n",
                 quoted(OEQ_VENDOR).c_str());
    std::fprintf(f, "    lv2:minorVersion %d ;\n    lv2:microVersion %d ;\n", LV2_VERSION.minor, LV2_VERSION.micro);
    // The response curves in a host's mixer strip (lv2/inline_display.h): the render
    // function as extension data, and the host's redraw request, which run() does without
    // where a host has no strip to draw in.
    // The phase mode: its engine made and freed by the host's worker, where there is one. The
    // state extension saves the kept A/B setting beside the ports, and the phase mode.
    std::fprintf(f, "    lv2:optionalFeature lv2:hardRTCapable, urid:map, idisp:queue_draw, work:schedule ;\n");
    std::fprintf(f, "    lv2:extensionData idisp:interface, work:interface, state:interface ;\n    ui:ui <%s> ;\n",
                 oeqlv2::UI_URI);
    std::fprintf(f, "    lv2:port [\n");
    for (int id = 0; id < e.paramCount; ++id) {
        controlPort(f, e, id);
        std::fprintf(f, "    ] , [\n");
    }
    // The designation is how LV2 names the latency port today; lv2:reportsLatency, which it
    // replaced, stays for hosts older than it.
    // Up to the linear mode's longest kernel.
    outputPort(f, p.latency(), "latency", "Latency", oeq::latencyOf(oeq::Phase::Linear, 1e9),
               "lv2:reportsLatency, lv2:integer", "lv2:latency");
    std::fprintf(f, "    ] , [\n");
    // The status line's figures: for the editor, not for a host's generic controls.
    outputPort(f, p.cpu(), "cpu_share", "Filtering share of real time", 1, "pprop:notOnGUI");
    std::fprintf(f, "    ] , [\n");
    outputPort(f, p.idle(), "idle", "Idle (silent input)", 1, "lv2:toggled, lv2:integer, pprop:notOnGUI");
    std::fprintf(f, "    ] , [\n");
    atomPort(f, p.control(), true, "control", "Editor requests");
    std::fprintf(f, "    ] , [\n");
    atomPort(f, p.notify(), false, "notify", "Analyser feed");
    // M/S and L/R plug-ins take and give left and right like the stereo one: the mid/side
    // matrix is inside.
    static const char* const SIDE[2][2] = {{"in_l", "Left in"}, {"in_r", "Right in"}};
    static const char* const SIDE_OUT[2][2] = {{"out_l", "Left out"}, {"out_r", "Right out"}};
    for (uint32_t c = 0; c < channels; ++c) {
        std::fprintf(f, "    ] , [\n");
        audioPort(f, p.audioIn(c), true, channels == 1 ? "in" : SIDE[c][0], channels == 1 ? "In" : SIDE[c][1]);
    }
    for (uint32_t c = 0; c < channels; ++c) {
        std::fprintf(f, "    ] , [\n");
        audioPort(f, p.audioOut(c), false, channels == 1 ? "out" : SIDE_OUT[c][0], channels == 1 ? "Out" : SIDE_OUT[c][1]);
    }
    // An export (the host freewheels): the linear mode designs each kernel before the audio it
    // applies to. Hosts that do not know the designation may leave it unconnected.
    std::fprintf(f, "    ] , [\n");
    std::fprintf(f,
                 "    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index %u ;\n    lv2:symbol \"freewheeling\" ;\n"
                 "    lv2:name \"Freewheeling\" ;\n    lv2:designation lv2:freeWheeling ;\n"
                 "    lv2:default 0 ;\n    lv2:minimum 0 ;\n    lv2:maximum 1 ;\n"
                 "    lv2:portProperty lv2:toggled, lv2:integer, lv2:connectionOptional, pprop:notOnGUI\n",
                 p.freeWheeling());
    std::fprintf(f, "    ] .\n\n");
}

bool writeManifest(const std::string& dir) {
    std::FILE* f = std::fopen((dir + "/manifest.ttl").c_str(), "w");
    if (!f) return false;
    std::fputs(PREFIXES, f);
    for (const char* uri : oeqlv2::PLUGIN_URIS)
        std::fprintf(f, "<%s>\n    a lv2:Plugin ;\n    lv2:binary <ostrel-eq.so> ;\n    rdfs:seeAlso <ostrel-eq.ttl> .\n\n",
                     uri);
    // Hosts find a plug-in's presets by what the manifests say applies to it, and read the
    // rest of a preset from its file only when they list or load it.
    for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i) {
        const oeq::FactoryPreset& p = oeq::FACTORY_PRESETS[i];
        std::fprintf(f, "%s\n",
                     oeqlv2::presetManifestEntry("<" + oeqlv2::factoryPresetUri(p) + ">", *p.edition, "presets.ttl").c_str());
    }
    // The editor: no thread and no window of its own, so the host's idle calls and parent
    // window are required; everything else it uses is optional. It offers the idle and
    // resize interfaces; it answers for ui:showInterface too, but says nothing of it here,
    // since a host that finds it may show the editor without a parent to embed it in.
    std::fprintf(f,
                 "<%s>\n    a ui:X11UI ;\n    ui:binary <ostrel-eq-ui.so> ;\n"
                 "    lv2:requiredFeature ui:idleInterface, ui:parent ;\n"
                 "    lv2:optionalFeature ui:resize, ui:touch, opts:options, urid:map ;\n"
                 "    opts:supportedOption param:sampleRate ;\n"
                 "    lv2:extensionData ui:idleInterface, ui:resize",
                 oeqlv2::UI_URI);
    // The status figures and the analyser's feed reach the editor only where the host is
    // told to pass them on; each plug-in has them at the indices of its own port map.
    for (int k = 0; k < oeq::EDITION_COUNT; ++k) {
        const oeqlv2::PortMap p{*oeq::EDITIONS[k]};
        struct Notified {
            uint32_t index;
            const char* symbol;
            const char* protocol;
        };
        for (const Notified& n : {Notified{p.latency(), "latency", "ui:floatProtocol"},
                                  Notified{p.cpu(), "cpu_share", "ui:floatProtocol"},
                                  Notified{p.idle(), "idle", "ui:floatProtocol"},
                                  Notified{p.notify(), "notify", "atom:eventTransfer"}})
            std::fprintf(f,
                         " ;\n    ui:portNotification [ ui:plugin <%s> ; lv2:symbol \"%s\" ; ui:portIndex %u ; "
                         "ui:protocol %s ]",
                         oeqlv2::PLUGIN_URIS[k], n.symbol, n.index, n.protocol);
    }
    std::fprintf(f, " .\n");
    return std::fclose(f) == 0;
}

bool writePlugins(const std::string& dir) {
    std::FILE* f = std::fopen((dir + "/ostrel-eq.ttl").c_str(), "w");
    if (!f) return false;
    std::fputs(PREFIXES, f);
    // What the inline-display extension's own description says of the two terms we use. No
    // LV2 package installs that description, so without these a validator cannot tell that
    // they are used as an extension's data and feature should be.
    std::fprintf(f, "idisp:interface\n    a lv2:ExtensionData .\n\nidisp:queue_draw\n    a lv2:Feature .\n\n");
    for (int k = 0; k < oeq::EDITION_COUNT; ++k) plugin(f, oeqlv2::PLUGIN_URIS[k], *oeq::EDITIONS[k]);
    return std::fclose(f) == 0;
}

// A key goes into the preset's URI as it is: anything but lower-case letters, digits, '-'
// and the one '/' would need escaping there, or could turn two keys into one URI.
bool plainKey(const char* key) {
    int slashes = 0;
    for (const char* c = key; *c; ++c) {
        if (*c == '/')
            ++slashes;
        else if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-'))
            return false;
    }
    return slashes == 1;
}

// The factory presets, each with every control port of its edition, so that loading one
// sets the whole plug-in and not only the controls the table names.
bool writePresets(const std::string& dir) {
    std::string text =
        "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    for (int i = 0; i < oeq::FACTORY_PRESET_COUNT; ++i) {
        const oeq::FactoryPreset& p = oeq::FACTORY_PRESETS[i];
        double values[oeq::MAX_PARAMS];
        if (!plainKey(p.key) || !oeq::factoryPresetValues(p, values)) {
            std::fprintf(stderr, "lv2-ttlgen: the factory preset %s has a key that is no plain <edition>/<name>, or "
                                 "names a control its edition does not have\n", p.key);
            return false;
        }
        text += "\n" + oeqlv2::presetTurtle("<" + oeqlv2::factoryPresetUri(p) + ">", *p.edition, p.name, p.description, values);
    }
    std::FILE* f = std::fopen((dir + "/presets.ttl").c_str(), "w");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lv2-ttlgen OUTDIR\n");
        return 2;
    }
    if (!writeManifest(argv[1]) || !writePlugins(argv[1]) || !writePresets(argv[1])) {
        std::fprintf(stderr, "lv2-ttlgen: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
