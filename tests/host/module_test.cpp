/*
 * Loads CLAP binaries through Module::load and drives them through Instance and process. The cases
 * are refusals with their error text, a library that loads but has no factory, and the built
 * plug-in taken from loading to one processed block. On failure Module::load returns null and
 * fills the error string, while an Instance built on a module reports through ok() and error().
 */
#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace oeqhost;

TEST(Module, RefusesWhatIsNotALoadablePlugin) {
    // The pid keeps parallel runs from sharing the file, which is removed at the end.
    const std::string text = ::testing::TempDir() + "oeq_not_a_library_" + std::to_string(getpid()) + ".clap";
    std::ofstream(text) << "this is not an ELF file\n";
    const struct {
        std::string path;
        const char* reason;  // part of the message besides the path
    } rows[] = {
        {"/nonexistent/dir/ostrel-eq.clap", "not found"},
        {::testing::TempDir(), "directory"},
        {text, "cannot load"},
        {BAD_NO_ENTRY_PATH, "clap_entry"},
        {BAD_OLD_VERSION_PATH, "0.9.0"},
        {BAD_INIT_FAILS_PATH, "init failed"},
    };
    // Each refusal must name both the path and its reason in the error string.
    for (const auto& row : rows) {
        std::string error;
        EXPECT_EQ(Module::load(row.path, error), nullptr) << row.path;
        EXPECT_NE(error.find(row.path), std::string::npos) << error;
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
    std::remove(text.c_str());
}

TEST(Module, LibraryWithoutFactoryLoadsButCreatesNothing) {
    std::string error;
    auto module = Module::load(NO_FACTORY_PATH, error);
    ASSERT_NE(module, nullptr) << error;
    // Loading succeeds with no error text; the lack of a factory only shows once an Instance is
    // made from the module.
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(module->factory(), nullptr);
    EXPECT_EQ(module->pluginCount(), 0u);
    Host host;
    Instance inst(*module, host);
    EXPECT_FALSE(inst.ok());
    EXPECT_NE(inst.error().find("factory"), std::string::npos) << inst.error();
}

// Smoke test against the real plug-in: the whole path from dlopen to a processed block.
TEST(Module, DrivesTheBuiltPlugin) {
    std::string error;
    auto module = Module::load(OEQ_PLUGIN_PATH, error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_NE(module->factory(), nullptr);
    ASSERT_EQ(module->pluginCount(), 3u);
    ASSERT_NE(module->descriptor(0), nullptr);
    // Index 3 is one past the three plug-ins and yields null.
    EXPECT_EQ(module->descriptor(3), nullptr);

    Host host;
    Instance inst(*module, host);
    ASSERT_TRUE(inst.ok()) << inst.error();
    ASSERT_GT(inst.paramCount(), 0u);
    clap_param_info_t info{};
    ASSERT_TRUE(inst.paramInfo(0, info));
    // Looking a parameter up by the name paramInfo reported gives its id back.
    EXPECT_EQ(inst.findParam(info.name), info.id);
    EXPECT_EQ(inst.findParam("no such parameter"), std::nullopt);

    ASSERT_TRUE(inst.activate(48000, 1, 256));
    ASSERT_TRUE(inst.startProcessing());
    AudioBuffer in(2, 256), out(2, 256);
    in.fill(0.25);
    InputEvents events;
    OutputEvents sink;
    EXPECT_NE(process(inst.plugin(), &in, &out, 256, &events, &sink, 0), CLAP_PROCESS_ERROR);
    EXPECT_TRUE(out.guardsIntact());
    EXPECT_TRUE(in.guardsIntact());
    // The destructor stops, deactivates and destroys; a sanitizer build checks it leaves nothing.
}
