// Writes the bundle's manifest.ttl and ostrel-eq.ttl from the parameter table at build
// time, so the LV2 ports can never disagree with the CLAP parameters.
//   lv2-ttlgen OUTDIR
#include <cstdio>
#include <string>

#include "core/identity.h"
#include "core/params.h"
#include "lv2/ports.h"

namespace {

const char PREFIXES[] =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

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

// A Turtle string literal.
std::string quoted(const char* s) {
    std::string out = "\"";
    for (; *s; ++s) {
        if (*s == '"' || *s == '\\') out += '\\';
        out += *s;
    }
    return out + "\"";
}

// Numbers as Turtle decimals, so hosts read them as floats.
std::string decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

struct Edition {
    const char* uri;
    const char* name;
    uint32_t channels;
};

void controlPort(std::FILE* f, int id) {
    const oeq::ParamDesc& d = oeq::PD[id];
    std::fprintf(f, "    a lv2:InputPort, lv2:ControlPort ;\n    lv2:index %d ;\n    lv2:symbol \"%s\" ;\n", id,
                 d.symbol);
    std::fprintf(f, "    lv2:name %s ;\n", quoted(d.name).c_str());
    // EQ in/out crossfades, so hosts may use it as the plug-in's own click-free bypass.
    if (id == oeq::P_EQ_ON) std::fprintf(f, "    lv2:designation lv2:enabled ;\n");
    std::fprintf(f, "    lv2:default %s ;\n    lv2:minimum %s ;\n    lv2:maximum %s", decimal(d.def).c_str(),
                 decimal(d.min).c_str(), decimal(d.max).c_str());
    if (id == oeq::P_OUTPUT) std::fprintf(f, " ;\n    units:unit units:db");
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

void plugin(std::FILE* f, const Edition& e) {
    // A doap:Project too, which is what doap:maintainer describes.
    std::fprintf(f, "<%s>\n    a lv2:Plugin, lv2:EQPlugin, doap:Project ;\n    doap:name %s ;\n", e.uri,
                 quoted(e.name).c_str());
    std::fprintf(f, "    rdfs:comment %s ;\n", quoted(OEQ_DESCRIPTION).c_str());
    std::fprintf(f, "    doap:license <%s#license> ;\n", OEQ_LV2_URI);
    std::fprintf(f, "    doap:maintainer [ foaf:name %s ; foaf:homepage <http://velmora.net/> ] ;\n",
                 quoted(OEQ_VENDOR).c_str());
    std::fprintf(f, "    lv2:minorVersion %d ;\n    lv2:microVersion %d ;\n", LV2_VERSION.minor, LV2_VERSION.micro);
    std::fprintf(f, "    lv2:optionalFeature lv2:hardRTCapable, urid:map ;\n    ui:ui <%s> ;\n", oeqlv2::UI_URI);
    std::fprintf(f, "    lv2:port [\n");
    for (int id = 0; id < oeq::PARAM_COUNT; ++id) {
        controlPort(f, id);
        std::fprintf(f, "    ] , [\n");
    }
    // The designation is how LV2 names the latency port today; lv2:reportsLatency, which it
    // replaced, stays for hosts older than it.
    outputPort(f, oeqlv2::PORT_LATENCY, "latency", "Latency", 63, "lv2:reportsLatency, lv2:integer", "lv2:latency");
    std::fprintf(f, "    ] , [\n");
    // The status line's figures: for the editor, not for a host's generic controls.
    outputPort(f, oeqlv2::PORT_CPU, "cpu_share", "Filtering share of real time", 1, "pprop:notOnGUI");
    std::fprintf(f, "    ] , [\n");
    outputPort(f, oeqlv2::PORT_IDLE, "idle", "Idle (silent input)", 1, "lv2:toggled, lv2:integer, pprop:notOnGUI");
    std::fprintf(f, "    ] , [\n");
    atomPort(f, oeqlv2::PORT_CONTROL, true, "control", "Editor requests");
    std::fprintf(f, "    ] , [\n");
    atomPort(f, oeqlv2::PORT_NOTIFY, false, "notify", "Analyser feed");
    static const char* const SIDE[2][2] = {{"in_l", "Left in"}, {"in_r", "Right in"}};
    static const char* const SIDE_OUT[2][2] = {{"out_l", "Left out"}, {"out_r", "Right out"}};
    for (uint32_t c = 0; c < e.channels; ++c) {
        std::fprintf(f, "    ] , [\n");
        audioPort(f, oeqlv2::audioIn(c), true, e.channels == 1 ? "in" : SIDE[c][0], e.channels == 1 ? "In" : SIDE[c][1]);
    }
    for (uint32_t c = 0; c < e.channels; ++c) {
        std::fprintf(f, "    ] , [\n");
        audioPort(f, oeqlv2::audioOut(c, e.channels), false, e.channels == 1 ? "out" : SIDE_OUT[c][0],
                  e.channels == 1 ? "Out" : SIDE_OUT[c][1]);
    }
    std::fprintf(f, "    ] .\n\n");
}

const Edition EDITIONS[] = {{oeqlv2::STEREO_URI, OEQ_NAME, 2}, {oeqlv2::MONO_URI, OEQ_NAME " mono", 1}};

bool writeManifest(const std::string& dir) {
    std::FILE* f = std::fopen((dir + "/manifest.ttl").c_str(), "w");
    if (!f) return false;
    std::fputs(PREFIXES, f);
    for (const Edition& e : EDITIONS)
        std::fprintf(f, "<%s>\n    a lv2:Plugin ;\n    lv2:binary <ostrel-eq.so> ;\n    rdfs:seeAlso <ostrel-eq.ttl> .\n\n",
                     e.uri);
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
    // told to pass them on.
    for (const Edition& e : EDITIONS) {
        for (const char* symbol : {"latency", "cpu_share", "idle"})
            std::fprintf(f, " ;\n    ui:portNotification [ ui:plugin <%s> ; lv2:symbol \"%s\" ; ui:protocol ui:floatProtocol ]",
                         e.uri, symbol);
        std::fprintf(f, " ;\n    ui:portNotification [ ui:plugin <%s> ; lv2:symbol \"notify\" ; ui:protocol atom:eventTransfer ]",
                     e.uri);
    }
    std::fprintf(f, " .\n");
    return std::fclose(f) == 0;
}

bool writePlugins(const std::string& dir) {
    std::FILE* f = std::fopen((dir + "/ostrel-eq.ttl").c_str(), "w");
    if (!f) return false;
    std::fputs(PREFIXES, f);
    for (const Edition& e : EDITIONS) plugin(f, e);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lv2-ttlgen OUTDIR\n");
        return 2;
    }
    if (!writeManifest(argv[1]) || !writePlugins(argv[1])) {
        std::fprintf(stderr, "lv2-ttlgen: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
