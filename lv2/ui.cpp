// The LV2 edition's editor: a ui:X11UI in the host's ui:parent window, on an X
// connection of its own, ticked by the host's idle calls; it has no thread of its own.
// The window, the pump and the painting are the CLAP edition's. One UI serves every
// edition's plug-in, with a front per control set of the one it is made for.
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "gui/editor_size.h"
#include "gui/layout.h"
#include "lv2/ports.h"
#include "lv2/ui_editor.h"
#include "lv2/ui_features.h"
#include "platform/window.h"

namespace {

using oeqlv2::UiEditor;

struct Ui {
    Ui(const oeq::Edition& edition, LV2UI_Write_Function write, LV2UI_Controller controller,
       const oeqlv2::UiFeatures& f)
        : editor(edition, write, controller, f), resize(f.resize) {}
    ~Ui() {
        try {
            WindowGuard guard;
            editor.endOpenGesture();
            editor.stopAnalyser();
            editor.closeCompare();
            dropEditorWindow(editor.gui());
            closeEditorDisplay(display);
        } catch (...) {
        }
    }
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    // Tells the host the editor's size, when it listens.
    void tellSize(int32_t w, int32_t h) const {
        if (resize) resize->ui_resize(resize->handle, w, h);
    }

    UiEditor editor;
    const LV2UI_Resize* resize;
    _XDisplay* display = nullptr;
};

Ui* self(LV2UI_Handle h) { return static_cast<Ui*>(h); }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    try {
        const oeq::Edition* edition = oeqlv2::editionOfUri(pluginUri);
        if (!edition) return nullptr;
        const oeqlv2::UiFeatures f = oeqlv2::readUiFeatures(features);
        if (!f.parent) return nullptr;  // embedded only: there is no window of our own to offer
        WindowGuard guard;
        auto ui = std::make_unique<Ui>(*edition, write, controller, f);
        ui->display = openEditorDisplay();
        if (!ui->display) return nullptr;  // no X server: the host shows no editor
        oeqgui::Gui& g = ui->editor.gui();
        const oeqgui::EditorSize s = oeqgui::editorSizeFor(*edition, oeqgui::EDITOR_DEFAULT_W);
        makeEditorWindow(g, ui->display, f.parent, s.w, s.h);
        followHostSize(g);
        Ui* raw = ui.get();
        g.sizeFollowed = [raw](int32_t w, int32_t h) { raw->tellSize(w, h); };
        ui->editor.syncAnalyser();
        ui->editor.openCompare();
        ui->editor.askKept();
        ui->editor.askPhase();
        showEditorWindow(g);
        ui->tellSize(g.width, g.height);
        if (widget) *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(g.window));
        // The guard's end waits until the server has the window, before the host asks for it.
        return ui.release();
    } catch (...) {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle h) { delete self(h); }

void portEvent(LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (Ui* ui = self(h)) ui->editor.portEvent(port, size, format, buffer);
}

// Non-zero once the host's window took ours with it: the editor is closed.
int idle(LV2UI_Handle h) {
    Ui* ui = self(h);
    if (!ui) return 1;
    try {
        WindowGuard guard;
        ui->editor.tick();
        ui->editor.gui().pump();
        // A click on the analyser's switch is answered in the same call.
        ui->editor.syncAnalyser();
    } catch (...) {
        // A failed tick is dropped; the next one starts afresh.
    }
    return ui->editor.gui().window ? 0 : 1;
}

int show(LV2UI_Handle h) {
    Ui* ui = self(h);
    if (!ui || !ui->editor.gui().window) return 1;
    try {
        WindowGuard guard;
        showEditorWindow(ui->editor.gui());
        return 0;
    } catch (...) {
        return 1;
    }
}

int hide(LV2UI_Handle h) {
    Ui* ui = self(h);
    if (!ui) return 1;
    try {
        WindowGuard guard;
        hideEditorWindow(ui->editor.gui());
        return 0;
    } catch (...) {
        return 1;
    }
}

// The host's resize of the editor, through the interface rather than the window.
int hostResize(LV2UI_Feature_Handle h, int w, int) {
    Ui* ui = static_cast<Ui*>(h);
    if (!ui) return 1;
    try {
        WindowGuard guard;
        const oeqgui::EditorSize s = oeqgui::editorSizeFor(ui->editor.edition(), w);
        resizeEditorWindow(ui->editor.gui(), s.w, s.h);
        return 0;
    } catch (...) {
        return 1;
    }
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface IDLE = {idle};
    static const LV2UI_Show_Interface SHOW = {show, hide};
    static const LV2UI_Resize RESIZE = {nullptr, hostResize};
    if (!uri) return nullptr;
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &IDLE;
    if (std::strcmp(uri, LV2_UI__showInterface) == 0) return &SHOW;
    if (std::strcmp(uri, LV2_UI__resize) == 0) return &RESIZE;
    return nullptr;
}

const LV2UI_Descriptor DESCRIPTOR = {oeqlv2::UI_URI, instantiate, cleanup, portEvent, extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &DESCRIPTOR : nullptr;
}
