// A library that looks like a plug-in but fails one of the loader's checks (chosen by define).
#include "clap/clap.h"

namespace {

bool entryInit(const char*) {
#ifdef BAD_INIT_FAILS
    return false;
#else
    return true;
#endif
}
void entryDeinit() {}
const void* entryFactory(const char*) { return nullptr; }

}  // namespace

#ifdef BAD_NO_ENTRY
extern "C" CLAP_EXPORT const clap_plugin_entry_t not_the_entry = {CLAP_VERSION_INIT, entryInit, entryDeinit,
                                                                  entryFactory};
#elif defined(BAD_OLD_VERSION)
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {{0, 9, 0}, entryInit, entryDeinit, entryFactory};
#else
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, entryInit, entryDeinit,
                                                               entryFactory};
#endif
