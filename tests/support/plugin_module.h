// The built plug-in file, loaded once per program and kept until it ends: every fixture and
// benchmark that drives the real .clap through our host takes it from here.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/module.h"

namespace oeqtest {

// Null, with `error` saying why, when the file cannot be loaded.
inline oeqhost::Module* pluginModule(std::string* error = nullptr) {
    static std::string why;
    static const std::unique_ptr<oeqhost::Module> module = oeqhost::Module::load(OEQ_PLUGIN_PATH, why);
    if (error) *error = why;
    return module.get();
}

// Tests of the real plug-in file: a suite stops at once when it cannot be loaded.
class PluginModuleTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(pluginModule(&error)) << error;
    }
    static oeqhost::Module& module() { return *pluginModule(); }
};

}  // namespace oeqtest
