// How an editor's edits reach its host, whatever the plug-in format: every change is
// begun, adjusted and ended. The CLAP edition queues these for the host's flush; the
// LV2 edition calls the host's touch and write functions.
#pragma once

#include <cstdint>

namespace oeqgui {

class EditLink {
public:
    virtual void beginEdit(int id) = 0;
    virtual void adjustEdit(int id, double value) = 0;
    virtual void endEdit(int id) = 0;

protected:
    ~EditLink() = default;
};

// The wrapping rule both editions follow: a lone change is wrapped in its own begin
// and end, a drag keeps one gesture open for its changes, at most one gesture is open
// (opening another first ends it), and an editor going away ends the open one.
//
// The open gesture's id lives with the caller (-1 while none is open), so that the
// caller's own lock guards it together with whatever the link writes to. Ids outside
// the edition's parameter table (0 … paramCount - 1) are ignored. Each call returns
// whether it sent anything.
class Gestures {
public:
    Gestures(int32_t& open, EditLink& link, int paramCount) : open_(open), link_(link), count_(paramCount) {}

    // A new value of a parameter, already clamped and known to differ from the last.
    bool change(int id, double value);
    bool begin(int id);
    bool end(int id);
    bool endOpen();

private:
    bool known(int id) const { return id >= 0 && id < count_; }

    int32_t& open_;
    EditLink& link_;
    int count_;
};

}  // namespace oeqgui
