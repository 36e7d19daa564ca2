// An editor object wired to a plain parameter array instead of a plug-in: writes
// are clamped like the plug-in's and every write and gesture edge is recorded.
#pragma once

#include <string>
#include <vector>

#include "core/ab.h"
#include "core/editions.h"
#include "core/params.h"
#include "gui/gui.h"

struct EditorFixture {
    struct Call {
        std::string what;  // "set", "begin", "end"
        int id;
        double value;
        bool operator==(const Call& o) const { return what == o.what && id == o.id && value == o.value; }
    };

    const oeq::Edition& edition;
    double values[oeq::MAX_PARAMS];
    std::vector<Call> calls;
    // A/B: the instance's kept setting (A = B at first), unknown while keptKnown is false; every
    // write of it.
    oeq::KeptSetting kept;
    bool keptKnown = true;
    std::vector<oeq::KeptSetting> keptWrites;
    oeqgui::Gui gui;

    explicit EditorFixture(int width = 1400, const oeq::Edition& e = oeq::STEREO_EDITION) : edition(e) {
        for (int i = 0; i < e.paramCount; ++i) values[i] = e.params[i].def;
        gui.edition = &e;
        gui.width = width;
        gui.height = width * (990 + 240 * (e.sets - 1)) / 2000;
        gui.getParam = [this](int id) { return values[id]; };
        gui.setParam = [this](int id, double v) {
            values[id] = oeq::clampParam(edition, id, v);
            calls.push_back({"set", id, values[id]});
        };
        gui.gesture = [this](int id, bool begin) { calls.push_back({begin ? "begin" : "end", id, 0.0}); };
        gui.getKept = [this](oeq::KeptSetting& k) {
            if (keptKnown) k = kept;
            return keptKnown;
        };
        gui.setKept = [this](const oeq::KeptSetting& k) {
            kept = k;
            keptWrites.push_back(k);
        };
    }
    // A kept setting of values of its own: the edition's defaults.
    oeq::KeptSetting keptDefaults(int heard = oeq::SLOT_A) const {
        double d[oeq::MAX_PARAMS];
        for (int i = 0; i < edition.paramCount; ++i) d[i] = edition.params[i].def;
        return oeq::keptValues(edition, d, heard);
    }
    // Window pixels of a point given in panel or strip units; panel y on a front.
    double px(double panelX) const { return panelX * gui.width / 2000.0; }
    double panelY(double y, int front) const { return px(y + 240.0 * front); }
    double stripX(double x) const { return x * gui.width / 1200.0; }
    double stripY(double y) const { return 240.0 * edition.sets * gui.width / 2000.0 + y * gui.width / 1200.0; }
};
