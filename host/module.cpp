/*
 * Loads a CLAP library for the host and owns it until destruction. load() checks the path, opens
 * it with dlopen, looks up clap_entry, checks its CLAP version and calls entry->init, and only
 * then builds a Module. Every earlier failure closes the handle and leaves a one-line reason in
 * `error`. The destructor undoes the load in reverse order, first deinit and then dlclose. The
 * factory accessors ask the entry on every call and give null or 0 when a table or function
 * pointer is missing.
 */
#include "host/module.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace oeqhost {

namespace {

std::string dlText() {
    const char* e = dlerror();
    return e ? e : "unknown dynamic loader error";
}

}  // namespace

std::unique_ptr<Module> Module::load(const std::string& path, std::string& error) {
    error.clear();
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        error = "plug-in file not found: " + path;
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "plug-in path is a directory: " + path;
        return nullptr;
    }
    // Without a slash dlopen would search the library path instead of opening this file.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // Clears any error already pending, so that dlText() reports this dlopen and not an older
    // failure.
    dlerror();
    // RTLD_NOW resolves every symbol here, so a missing symbol fails the load now rather than at a
    // later call.
    void* handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror usually starts with the file name again.
        std::string why = dlText();
        // For example "./x.clap: cannot open shared object file" is reduced to "cannot open shared
        // object file", so that the message names the path only once.
        if (why.rfind(openPath + ": ", 0) == 0) why.erase(0, openPath.size() + 2);
        error = "cannot load " + path + ": " + why;
        return nullptr;
    }
    auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
    if (!entry) {
        error = path + " does not export clap_entry";
        dlclose(handle);
        return nullptr;
    }
    const clap_version_t v = entry->clap_version;
    if (!clap_version_is_compatible(v)) {
        error = path + " was built for CLAP " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                std::to_string(v.revision) + "; 1.0 or later is required";
        dlclose(handle);
        return nullptr;
    }
    // After a failed init the library must not be called again, not even deinit.
    if (!entry->init || !entry->init(path.c_str())) {
        error = path + ": clap_entry.init failed";
        dlclose(handle);
        return nullptr;
    }
    // A Module exists only after init has succeeded, so the deinit in its destructor always pairs
    // with a successful init.
    return std::unique_ptr<Module>(new Module(handle, entry, path));
}

Module::Module(void* handle, const clap_plugin_entry_t* entry, std::string path)
    : handle_(handle), entry_(entry), path_(std::move(path)) {}

Module::~Module() {
    if (entry_->deinit) entry_->deinit();
    dlclose(handle_);
}

const clap_plugin_factory_t* Module::factory() const {
    if (!entry_->get_factory) return nullptr;
    // The factory is asked for again on each call; pluginCount() and descriptor() both go through
    // this.
    return static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

uint32_t Module::pluginCount() const {
    const clap_plugin_factory_t* f = factory();
    return f && f->get_plugin_count ? f->get_plugin_count(f) : 0;
}

const clap_plugin_descriptor_t* Module::descriptor(uint32_t index) const {
    const clap_plugin_factory_t* f = factory();
    return f && f->get_plugin_descriptor ? f->get_plugin_descriptor(f, index) : nullptr;
}

}  // namespace oeqhost
