// The editor's side of the queue to the host. Every edit reaches the host inside a
// gesture: a lone change is wrapped in its own begin/end, a drag keeps one open.
#pragma once

#include "plugin/plugin.h"

// Clamps and stores the value, then queues it; an unchanged value queues nothing.
void editorSetParam(Plugin& p, int id, double value);
// Opens (begin) or closes a gesture; at most one is open, and opening another first
// closes it. Ids outside the table are ignored.
void editorGesture(Plugin& p, int id, bool begin);
// Closes a gesture left open, e.g. when the editor goes away in the middle of a drag.
void editorEndOpenGesture(Plugin& p);
// Asks the host, if it offers the params extension, to call flush or process soon.
void requestFlush(const Plugin& p);
