// The plug-in as a host first meets it: entry, factory, descriptor, extensions, ports.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using Boundary = PluginTest;

// The preset-discovery factory must answer under both its final and its draft id with the very
// same pointer, while an older version, the plug-in factory id with a trailing space and a null id
// must all miss.
TEST_F(Boundary, EntryAndFactory) {
    const clap_plugin_entry_t* e = module().entry();
    EXPECT_EQ(e->clap_version.major, 1u);
    EXPECT_EQ(e->clap_version.minor, 2u);
    EXPECT_EQ(e->clap_version.revision, 2u);
    EXPECT_NE(e->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    EXPECT_NE(e->get_factory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ(e->get_factory("clap.preset-discovery-factory/2"), e->get_factory("clap.preset-discovery-factory/draft-2"));
    EXPECT_EQ(e->get_factory("clap.preset-discovery-factory/1"), nullptr);
    EXPECT_EQ(e->get_factory("clap.plugin-factory "), nullptr);
    EXPECT_EQ(e->get_factory(nullptr), nullptr);
    // Hosts may init and deinit repeatedly.
    for (int i = 0; i < 3; ++i) {
        // Each round passes the module's own path and must succeed, even though deinit ran just
        // before.
        EXPECT_TRUE(e->init(module().path().c_str()));
        e->deinit();
    }

    const clap_plugin_factory_t* f = module().factory();
    ASSERT_NE(f, nullptr);
    // Three descriptors sit at indices 0 to 2, so index 3 is the first out of range and 0xffffffff
    // checks the largest index misses as well.
    EXPECT_EQ(f->get_plugin_count(f), 3u);
    EXPECT_EQ(f->get_plugin_descriptor(f, 3), nullptr);
    EXPECT_EQ(f->get_plugin_descriptor(f, 0xffffffffu), nullptr);
    // create_plugin needs an id that matches a descriptor in full: an id with extra characters
    // appended, a shortened one and null all give no instance.
    EXPECT_EQ(f->create_plugin(f, host.clap(), "net.velmora.ostrel-eq2"), nullptr);
    EXPECT_EQ(f->create_plugin(f, host.clap(), "net.velmora.ostrel"), nullptr);
    EXPECT_EQ(f->create_plugin(f, host.clap(), nullptr), nullptr);
}

TEST_F(Boundary, Descriptor) {
    const clap_plugin_descriptor_t* d = module().factory()->get_plugin_descriptor(module().factory(), 0);
    ASSERT_NE(d, nullptr);
    // Compared by pointer: the instance's desc must be the factory's own descriptor at index 0.
    EXPECT_EQ(plugin->desc, d);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_EQ(d->clap_version.minor, 2u);
    EXPECT_EQ(d->clap_version.revision, 2u);
    const std::string id = d->id;
    // The id is checked only by its last ten characters, so this guard keeps substr from throwing
    // on a shorter id.
    ASSERT_GE(id.size(), 10u);
    EXPECT_EQ(id.substr(id.size() - 10), ".ostrel-eq");
    EXPECT_STREQ(d->name, "Ostrel EQ (after Brennar QB418)");
    EXPECT_STREQ(d->vendor, "velmora");
    EXPECT_STREQ(d->version, "1.7");
    // All three must be non-null, and ASSERT stops the test before they are compared.
    ASSERT_TRUE(d->url && d->manual_url && d->support_url);
    EXPECT_STREQ(d->url, "");
    EXPECT_STREQ(d->manual_url, "");
    EXPECT_STREQ(d->support_url, "");
    EXPECT_STREQ(d->description,
                 "5-band stereo mastering EQ with active Wien-Robinson bridge after the published specifications "
                 "of the Brennar Fenwright QB418 (own design, no schematic published): low shelf 40/60/100/160 Hz, "
                 "three fully parametric mids, high shelf 20/12/8/4 kHz");
    // features is null-terminated; the null at index 3 means exactly three tags.
    ASSERT_NE(d->features, nullptr);
    EXPECT_STREQ(d->features[0], "audio-effect");
    EXPECT_STREQ(d->features[1], "equalizer");
    EXPECT_STREQ(d->features[2], "stereo");
    EXPECT_EQ(d->features[3], nullptr);
}

// After the stereo plug-in, the factory offers the M/S and the L/R editions, which hosts file
// under mastering too; each creates an instance of its own kind.
TEST_F(Boundary, TwoSetEditionDescriptors) {
    // One row per two-set edition: its factory index, id, name and parameter count.
    struct Row {
        uint32_t index;
        const char* id;
        const char* name;
        uint32_t params;
    };
    const Row rows[] = {
        {1, "net.velmora.ostrel-eq.ms", "Ostrel EQ M/S (after Brennar QB418)", 31},
        {2, "net.velmora.ostrel-eq.lr", "Ostrel EQ L/R (after Brennar QB418)", 31},
    };
    const clap_plugin_factory_t* f = module().factory();
    for (const Row& r : rows) {
        const clap_plugin_descriptor_t* d = f->get_plugin_descriptor(f, r.index);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->id, r.id);
        EXPECT_STREQ(d->name, r.name);
        EXPECT_STREQ(d->vendor, "velmora");
        EXPECT_STREQ(d->version, "1.7");
        EXPECT_STREQ(d->url, "");
        EXPECT_NE(std::string(d->description).find("mastering EQ"), std::string::npos);
        std::vector<std::string> features;
        // The list is read up to its null terminator, and unlike the stereo descriptor it must end
        // with a fourth tag, "mastering".
        for (int i = 0; d->features[i]; ++i) features.push_back(d->features[i]);
        EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "equalizer", "stereo", "mastering"}));
        // Creating by id must yield an instance whose desc is the same descriptor the factory
        // returned for that index.
        oeqhost::Instance inst(module(), host, r.id);
        ASSERT_TRUE(inst.ok()) << inst.error();
        EXPECT_EQ(inst.plugin()->desc, d);
        EXPECT_EQ(inst.paramCount(), r.params);
    }
}

TEST_F(Boundary, ExtensionLookup) {
    // Fetched under the final id so that the draft id can be compared with it by pointer.
    const void* cap = plugin->get_extension(plugin, "clap.configurable-audio-ports/1");
    struct Row {
        const char* id;
        bool offered;
    };
    const Row rows[] = {
        {"clap.params", true},
        {"clap.audio-ports", true},
        {"clap.configurable-audio-ports/1", true},
        {"clap.configurable-audio-ports.draft1", true},
        {"clap.state", true},
        {"clap.latency", true},
        {"clap.gui", true},
        {"clap.timer-support", true},
        {"clap.note-ports", false},
        {"clap.configurable-audio-ports.draft0", false},
        {"clap.param", false},
        {"", false},
    };
    // Only presence is checked per id; near misses such as the singular "clap.param", the older
    // draft0 and an empty id must give null.
    for (const Row& r : rows) EXPECT_EQ(plugin->get_extension(plugin, r.id) != nullptr, r.offered) << r.id;
    // The draft1 id and the final id must hand out the identical struct.
    EXPECT_EQ(plugin->get_extension(plugin, "clap.configurable-audio-ports.draft1"), cap);
    EXPECT_EQ(plugin->get_extension(plugin, nullptr), nullptr);
}

TEST_F(Boundary, FreshPortsAreStereo) {
    const auto* ap = inst->ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(ap, nullptr);
    for (bool input : {true, false}) {
        EXPECT_EQ(ap->count(plugin, input), 1u);
        clap_audio_port_info_t info;
        // Filling info with a byte pattern first means a field that get leaves unwritten shows up
        // as a wrong value rather than a lucky zero.
        std::memset(&info, 0x5a, sizeof info);
        ASSERT_TRUE(ap->get(plugin, 0, input, &info));
        EXPECT_EQ(info.id, 0u);
        EXPECT_STREQ(info.name, input ? "Input" : "Output");
        EXPECT_EQ(info.flags, uint32_t(CLAP_AUDIO_PORT_IS_MAIN));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, "stereo");
        EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
        // Each direction has one port only, so index 1 must fail.
        EXPECT_FALSE(ap->get(plugin, 1, input, &info));
    }
}

// Each case starts from a fresh (stereo, stereo) instance.
TEST_F(Boundary, ConfigurablePorts) {
    using Req = clap_audio_port_configuration_request_t;
    // ok is the expected result of both can_apply_configuration and apply_configuration; in and
    // out are the port channel counts read after applying.
    struct Case {
        const char* what;
        std::vector<Req> reqs;
        bool ok;
        uint32_t in, out;  // channel counts afterwards
    };
    // Requests are taken in order, so a later one for port 0 overrides an earlier one; a single
    // invalid request (port 1, three or zero channels, a type that contradicts the count, an
    // unknown type) rejects the whole list and the ports stay stereo.
    const Case cases[] = {
        {"none", {}, true, 2, 2},
        {"mono input, type unspecified", {{true, 0, 1, nullptr, nullptr}}, true, 1, 2},
        {"mono output", {{false, 0, 1, "mono", nullptr}}, true, 2, 1},
        {"later request wins", {{true, 0, 1, "mono", nullptr}, {true, 0, 2, "stereo", nullptr}}, true, 2, 2},
        {"second request for port 1", {{true, 0, 1, nullptr, nullptr}, {true, 1, 1, nullptr, nullptr}}, false, 2, 2},
        {"three channels", {{true, 0, 3, nullptr, nullptr}}, false, 2, 2},
        {"stereo called mono", {{true, 0, 2, "mono", nullptr}}, false, 2, 2},
        {"zero channels", {{false, 0, 0, nullptr, nullptr}}, false, 2, 2},
        {"unknown type", {{false, 0, 2, "surround", nullptr}}, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance per case, so no configuration applied in an earlier case carries over.
        oeqhost::Instance fresh(module(), host);
        const clap_plugin_t* pl = fresh.plugin();
        const auto* cap = fresh.ext<clap_plugin_configurable_audio_ports_t>(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
        const auto* ap = fresh.ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
        ASSERT_TRUE(cap && ap);
        const uint32_t n = static_cast<uint32_t>(c.reqs.size());
        EXPECT_EQ(cap->can_apply_configuration(pl, c.reqs.data(), n), c.ok);
        clap_audio_port_info_t info;
        ASSERT_TRUE(ap->get(pl, 0, true, &info));
        // Read before apply runs, this proves the check alone left the input port stereo.
        EXPECT_EQ(info.channel_count, 2u) << "can_apply must change nothing";
        EXPECT_EQ(cap->apply_configuration(pl, c.reqs.data(), n), c.ok);
        ASSERT_TRUE(ap->get(pl, 0, true, &info));
        EXPECT_EQ(info.channel_count, c.in);
        // The reported type follows the channel count, 1 giving "mono" and 2 "stereo", even where
        // the request gave no type.
        EXPECT_STREQ(info.port_type, c.in == 1 ? "mono" : "stereo");
        ASSERT_TRUE(ap->get(pl, 0, false, &info));
        EXPECT_EQ(info.channel_count, c.out);
        EXPECT_STREQ(info.port_type, c.out == 1 ? "mono" : "stereo");
    }
}

TEST_F(Boundary, LifecycleCallsAreSafeInAnyLegalOrder) {
    // The same instance is taken through the whole activate, start, reset, stop, deactivate cycle
    // at four rates in turn.
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        ASSERT_TRUE(inst->activate(rate, 1, 512));
        EXPECT_TRUE(inst->startProcessing());
        inst->reset();
        inst->stopProcessing();
        inst->deactivate();
    }
    // Called with nothing pending; it must simply return.
    plugin->on_main_thread(plugin);
    // Parameter values survive activation changes.
    setParam(4, 7.25);
    // Both the minimum and the maximum frame count are 32 here.
    ASSERT_TRUE(inst->activate(48000, 32, 32));
    inst->deactivate();
    // 7.25 is exact in binary, so plain equality is a fair test.
    EXPECT_EQ(inst->paramValue(4), 7.25);
    // The plug-in never calls back into the host on its own.
    EXPECT_EQ(host.restartRequests + host.processRequests + host.callbackRequests, 0);
}

// Hosts resolve exactly one symbol; anything else exported could clash with other
// plug-ins loaded into the same process.
TEST(Library, ExportsOnlyClapEntry) {
    // nm -D --defined-only lists only the dynamic symbols the library defines itself, not those it
    // imports; the path is single-quoted for the shell.
    const std::string cmd = std::string("nm -D --defined-only '") + OEQ_PLUGIN_PATH + "'";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        char addr[64], type[8], name[512];
        // Lines with fewer than three fields are skipped; each width is one under its buffer size
        // to leave room for the terminating null.
        if (std::sscanf(line, "%63s %7s %511s", addr, type, name) == 3) names.insert(name);
    }
    // A zero status means nm ran and exited cleanly, so the set below is not empty merely because
    // nm failed.
    ASSERT_EQ(pclose(f), 0);
    EXPECT_EQ(names, std::set<std::string>{"clap_entry"});
}

}  // namespace
