// The editor's per-user preferences, shared by every instance in the process.
#pragma once

#include <string>

namespace vmw {

struct Prefs {
    bool tips = true;
    bool bands = true;
    // The live spectrum behind the response curve; ui.conf has its line only while it is on.
    bool analyser = false;
};

// The configuration directory without a trailing slash; empty when there is none.
std::string prefDir();
// The process-wide record, refreshed from ui.conf at most once a second.
Prefs* prefs();
// Writes the record to ui.conf through a temporary file and a rename.
void prefSave();

// Test hook, not for the plug-in: puts the record back to its defaults and forgets when
// the file was last looked at and whether a directory was found, as in a fresh process.
// The next prefs() call only performs the reset and does not look at the file.
void prefsResetForTest();

}  // namespace vmw
