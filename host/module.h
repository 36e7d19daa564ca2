#pragma once
// One loaded .clap file: the dlopen handle and its initialised entry.

#include "clap/clap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace oeqhost {

class Module {
public:
    // Opens the library, finds clap_entry, checks its version and calls entry->init.
    // On failure returns null and puts a one-line reason naming the path into `error`.
    static std::unique_ptr<Module> load(const std::string& path, std::string& error);

    ~Module();  // entry->deinit, then dlclose
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const clap_plugin_entry_t* entry() const { return entry_; }
    const clap_plugin_factory_t* factory() const;  // null when the library offers none
    const std::string& path() const { return path_; }

    // Number of plug-ins the factory lists (0 without a factory) and their descriptors.
    uint32_t pluginCount() const;
    const clap_plugin_descriptor_t* descriptor(uint32_t index) const;

private:
    Module(void* handle, const clap_plugin_entry_t* entry, std::string path);

    void* handle_;
    const clap_plugin_entry_t* entry_;
    std::string path_;
};

}  // namespace oeqhost
