// Loads the built plug-in once per test binary and gives each test a fresh instance
// behind our own host, so every call crosses the real ABI boundary.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/audio.h"
#include "host/events.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/module.h"
#include "host/process.h"
#include "host/streams.h"
#include "tests/support/plugin_module.h"

class PluginTest : public oeqtest::PluginModuleTest {
protected:
    void SetUp() override {
        inst = std::make_unique<oeqhost::Instance>(module(), host);
        ASSERT_TRUE(inst->ok());
        plugin = inst->plugin();
    }
    void TearDown() override { inst.reset(); }

    // Sets parameters as a host would outside processing: a flush with value events.
    void setParam(clap_id id, double value) {
        oeqhost::InputEvents in;
        oeqhost::OutputEvents out;
        in.paramValue(id, value);
        inst->ext<clap_plugin_params_t>(CLAP_EXT_PARAMS)->flush(plugin, in.list(), out.list());
    }

    oeqhost::Host host;
    std::unique_ptr<oeqhost::Instance> inst;
    const clap_plugin_t* plugin = nullptr;
};
