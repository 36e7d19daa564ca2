/* Our CLAP declarations, compiled as C11 with -pedantic: the layout checks in the
 * header run at compile time; here the constants a C host would use. */
#include <string.h>

#include "clap/clap.h"

int main(void) {
    clap_window_t w;
    w.x11 = 0x1234UL;
    clap_plugin_entry_t e;
    memset(&e, 0, sizeof e);
    e.clap_version = CLAP_VERSION;
    if (w.ptr == NULL || e.clap_version.minor != 2 || CLAP_INVALID_ID != 0xffffffffu) return 1;
    if (CLAP_PARAM_IS_ENUM != 0x10000 || CLAP_EVENT_PARAM_GESTURE_END != 8) return 1;
    if (strcmp(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT, "clap.configurable-audio-ports.draft1") != 0) return 1;
    return clap_version_is_compatible(CLAP_VERSION) ? 0 : 1;
}
