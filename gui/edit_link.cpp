/*
 * Carries out the wrapping rule over an EditLink, keeping the open gesture's id in the caller's
 * variable; a drag runs begin, then changes, then end or endOpen.
 */
#include "gui/edit_link.h"

namespace oeqgui {

bool Gestures::change(int id, double value) {
    if (!known(id)) return false;
    if (open_ == id) {
        link_.adjustEdit(id, value);
        return true;
    }
    link_.beginEdit(id);
    link_.adjustEdit(id, value);
    link_.endEdit(id);
    return true;
}

bool Gestures::begin(int id) {
    if (!known(id)) return false;
    // Opening a second gesture ends the first, so at most one is ever open.
    if (open_ >= 0) link_.endEdit(open_);
    open_ = id;
    link_.beginEdit(id);
    return true;
}

bool Gestures::end(int id) {
    if (!known(id) || open_ != id) return false;
    open_ = -1;
    link_.endEdit(id);
    return true;
}

bool Gestures::endOpen() {
    if (!known(open_)) return false;
    const int id = open_;
    open_ = -1;
    link_.endEdit(id);
    return true;
}

}  // namespace oeqgui
