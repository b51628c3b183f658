// The track view's button: a press on a key selects it (Shift adds it or takes it out) and
// starts a drag of the selection; a press beside the keys starts a selection box, whose
// release selects what it holds.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "editor/scoreediting/editingkeys.h"

bool Editor::onTrackViewButton(int button, int action, int mods) {
    if (!trackViewShown || button != GLFW_MOUSE_BUTTON_LEFT) return false;
    const TrackViewLayout layout = trackLayout();
    if (action == GLFW_RELEASE) {
        if (keyDrag) {
            keyDrag.reset();
            scoreDocument->endGesture();
            return true;
        }
        if (boxDrag) {
            const std::vector<KeyRef> boxed = keysInBox(score(), layout, span, boxDrag->x0, boxDrag->y0, cursorX, cursorY);
            if (!boxDrag->add) keysSelected.clear();
            for (const KeyRef& ref : boxed) {
                if (std::find(keysSelected.begin(), keysSelected.end(), ref) == keysSelected.end())
                    keysSelected.push_back(ref);
            }
            boxDrag.reset();
            return true;
        }
        return false;
    }
    if (action != GLFW_PRESS || !layout.area.contains(cursorX, cursorY)) return false;
    if (cursorX < Ui::editingWidth && cursorY < Ui::editingHeight) return false;
    const std::optional<int> lane = layout.laneAt(cursorY);
    if (lane) laneSelected = *lane;
    // The lane's height changes with the selection: the rest is worked out on the new layout.
    const TrackViewLayout selected = trackLayout();
    if (cursorX < selected.keyArea().x) return true;
    const std::optional<KeyRef> hit = keyAt(score(), selected, span, cursorX, cursorY);
    if (!hit) {
        boxDrag = BoxDrag{cursorX, cursorY, shift(mods)};
        return true;
    }
    const bool held = std::find(keysSelected.begin(), keysSelected.end(), *hit) != keysSelected.end();
    if (shift(mods)) {
        // Shift+click adds a key to the selection, or takes it out again.
        if (held) {
            std::erase(keysSelected, *hit);
            return true;
        }
        keysSelected.push_back(*hit);
    } else if (!held) {
        keysSelected = {*hit};
    }
    keyDrag = KeyDrag{cursorX, cursorY, score(), keysSelected, *hit, 0};
    scoreDocument->beginGesture();
    return true;
}
