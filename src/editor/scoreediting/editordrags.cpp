// Dragging keys in the track view: in time on the edit grid (Alt frees them), in value in
// the selected lane's curve, along one axis with Shift; one undo step per drag.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "editor/scoreediting/editingkeys.h"

namespace {

// The pixels a drag must go before a Shift drag chooses its axis.
constexpr double axisThreshold = 3.0;

}  // namespace

bool Editor::onTrackViewCursor(double x, double y) {
    if (!trackViewShown) return false;
    if (boxDrag) return true;
    if (keyDrag) {
        const TrackViewLayout layout = trackLayout();
        const bool alt = (modifiers & GLFW_MOD_ALT) != 0;
        const bool lockAxis = shift(modifiers);
        const double dx = x - keyDrag->x0;
        const double dy = y - keyDrag->y0;
        if (lockAxis && keyDrag->axis == 0 && std::max(std::fabs(dx), std::fabs(dy)) >= axisThreshold)
            keyDrag->axis = std::fabs(dx) >= std::fabs(dy) ? 1 : 2;
        const bool moveTime = !lockAxis || keyDrag->axis != 2;
        const bool moveValue = !lockAxis || keyDrag->axis != 1;
        const ScoreChannel& anchorChannel =
            keyDrag->before.list(keyDrag->anchor.list)[static_cast<size_t>(keyDrag->anchor.channel)];
        const Keyframe anchor = anchorChannel.keys[keyDrag->anchor.index].key;
        float dt = 0.0f;
        if (moveTime) {
            const double moved = anchor.time + (layout.timeAt(span, x) - layout.timeAt(span, keyDrag->x0));
            // The key under the press lands on the grid, or with Ctrl on the music's onset or
            // the note start nearest it (within a few pixels); the others keep their
            // distance to it.
            const std::optional<double> attack =
                ctrl(modifiers) ? nearestAttackTo(moved, onsetReachPixels * span.length() / layout.keyArea().w)
                                : std::nullopt;
            const double landed = attack ? *attack : alt ? moved : beats.snap(moved);
            dt = static_cast<float>(landed) - anchor.time;
        }
        float dv = 0.0f;
        // Values move only in the selected lane's curve, where the vertical has a scale.
        if (moveValue && laneOf(keyDrag->anchor.lane()) == laneSelected) {
            const ValueRange range = anchorChannel.usualRange();
            dv = layout.valueAt(range, y) - layout.valueAt(range, keyDrag->y0);
        }
        applyEdit(moveKeys(keyDrag->before, keyDrag->keys, dt, dv));
        return true;
    }
    return trackLayout().area.contains(x, y) && !(x < Ui::editingWidth && y < Ui::editingHeight);
}
