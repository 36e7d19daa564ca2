// The CLAP edition's editor glue shared by the GUI extension, the timer tick and the
// plug-in's destroy. The window itself is platform/window.h, common to both formats.
#pragma once

#include "clap/clap.h"

struct Plugin;
namespace oeqgui {
class Gui;
}

extern const clap_plugin_gui_t EXT_GUI;
extern const clap_plugin_timer_support_t EXT_TIMER;

// The editor's part of the plug-in's destroy: timer, window, editor object and the
// instance's X connection.
void editorShutdown(Plugin& p);
// Builds the status line from the processing figures and publishes it when its
// rate or idle part changed, or every 15th tick for the CPU figure alone.
void updateStatus(Plugin& p);
