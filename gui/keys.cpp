// The control row's keys beside MATCH: A/B and COPY, which move whole settings between the
// host's parameters and the instance's kept setting, COMPARE, held or latched, and MATCH LEVEL;
// and the status line's headline, where their notes show. Plain data in, no X.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/numtext.h"
#include "core/params.h"
#include "gui/gui.h"
#include "gui/layout.h"
#include "gui/status.h"

namespace oeqgui {

bool Gui::kept(oeq::KeptSetting& k) const {
    if (!getKept || !setKept || !getKept(k)) return false;
    double heard[oeq::MAX_PARAMS];
    for (int id = 0; id < edition->paramCount; ++id) heard[id] = getParam(id);
    oeq::resolveKept(*edition, k, heard);
    return true;
}

bool Gui::hearSlot(int slot) {
    oeq::KeptSetting k;
    if (dragKnob >= 0 || !kept(k) || slot == k.heard || (slot != oeq::SLOT_A && slot != oeq::SLOT_B)) return false;
    // What is heard now is kept first: the host's edits below may be saved with the project at
    // any moment, and the state then already holds both settings. From A = B this parts them:
    // the setting heard until now stays as it is while the other is changed.
    double heard[oeq::MAX_PARAMS];
    for (int id = 0; id < edition->paramCount; ++id) heard[id] = getParam(id);
    const oeq::KeptSetting now = oeq::keptValues(*edition, heard, slot);
    setKept(now);
    // As APPLY writes a fit: one gesture per control that changes, which the host records,
    // automates and undoes as the user's own edits.
    for (int id = 0; id < edition->paramCount; ++id)
        if (k.values[id] != now.values[id]) setParam(id, k.values[id]);
    return true;
}

bool Gui::copySetting() {
    oeq::KeptSetting k;
    if (!kept(k)) return false;
    // Values of its own, equal to the heard ones: the copy stays as it is while the setting
    // heard is changed further.
    double heard[oeq::MAX_PARAMS];
    for (int id = 0; id < edition->paramCount; ++id) heard[id] = getParam(id);
    setKept(oeq::keptValues(*edition, heard, k.heard));
    char text[96];
    std::snprintf(text, sizeof text, "COPY: %c copied to %c; both hold the setting you hear", oeq::slotLetter(k.heard),
                  oeq::slotLetter(k.keptSlot()));
    showNote(text);
    return true;
}

void Gui::switchCompare(bool on) {
    if (on == compareOn_) return;
    compareOn_ = on;
    if (setCompare) setCompare(on);
}

void Gui::pressCompare(unsigned long timeMs) {
    compareWasOn_ = compareOn_;
    compareHeld_ = true;
    comparePressMs_ = timeMs;
    switchCompare(true);
}

void Gui::releaseCompare(unsigned long timeMs) {
    if (!compareHeld_) return;
    compareHeld_ = false;
    // X times are 32-bit milliseconds that wrap; the difference still counts right.
    const uint32_t held = static_cast<uint32_t>(timeMs) - static_cast<uint32_t>(comparePressMs_);
    // A click latches an unlatched COMPARE and unlatches a latched one; a hold lasts as long
    // as the key is down.
    const bool click = held < COMPARE_CLICK_MS;
    switchCompare(click && !compareWasOn_);
}

double Gui::loudnessFigure() const {
    const double lu = loudnessChange ? loudnessChange() : std::nan("");
    return std::isfinite(lu) ? lu : std::nan("");
}

bool Gui::canMatchLevel() const { return levelSettle_ == 0 && std::isfinite(loudnessFigure()); }

bool Gui::matchLevel() {
    if (!canMatchLevel()) {
        showNote(levelSettle_ > 0 ? "MATCH LEVEL: measuring the new level; a moment please"
                              : "MATCH LEVEL: play the music first; the loudness change is not known yet");
        return true;
    }
    // The figure as the status line shows it, so that the knob moves by what the user reads.
    const double shown = shownLoudness(loudnessFigure());
    const oeq::ParamDesc& d = edition->params[oeq::P_OUTPUT];
    const double now = getParam(oeq::P_OUTPUT);
    const double level = std::fmin(std::fmax(now - shown, d.min), d.max);
    char text[120];
    if (level != now) {
        setParam(oeq::P_OUTPUT, level);
        // The short-term meters take three seconds to hear the new level; a second click
        // before then would take the same change off twice.
        levelSettle_ = LEVEL_SETTLE_TICKS;
        oeq::formatNumbers(text, sizeof text, "MATCH LEVEL: OUTPUT %+.1f dB, the loudness the EQ adds taken off", level);
    } else {
        oeq::formatNumbers(text, sizeof text, "MATCH LEVEL: OUTPUT stays at %+.1f dB", level);
    }
    showNote(text);
    return true;
}

void Gui::showNote(const std::string& text) {
    note_ = text;
    noteTicks_ = NOTE_TICKS;
}

bool Gui::tick() {
    if (noteTicks_ > 0 && --noteTicks_ == 0) note_.clear();
    if (levelSettle_ > 0) --levelSettle_;
    return matchTick();
}

std::string Gui::headline(bool* isNote) const {
    if (isNote) *isNote = true;
    std::string hint = match.hint();
    if (!hint.empty()) return hint;
    if (!note_.empty()) return note_;
    hint = match.intro();
    if (!hint.empty()) return hint;
    if (isNote) *isNote = false;
    return statusText ? statusText() : std::string();
}

int Gui::hitKey(double x, double y) const {
    const double g = stripScale();
    const double sx = x / g, sy = (y - stripTop()) / g;
    for (int k = 0; k < KEY_COUNT; ++k)
        if ((k != KEY_LINEAR || hasPhase()) && KEY_AREA[fronts() - 1][k].contains(sx, sy)) return k;
    return -1;
}

int Gui::hitStripItem(double x, double y) const {
    if (const int step = hitMatch(x, y); step >= 0) return ITEM_MATCH_STEP0 + step;
    if (const int key = hitKey(x, y); key >= 0) return ITEM_KEY0 + key;
    return ITEM_NONE;
}

}  // namespace oeqgui
