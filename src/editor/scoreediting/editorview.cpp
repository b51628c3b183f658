// The track view's place in the window and what it shows of the show: its layout, and
// zooming and scrolling its time span.
#include "editor/editor.h"

#include <cmath>

#include "editor/scoreediting/editingkeys.h"

TrackViewLayout Editor::trackLayout() const {
    const int noteLanes = noteLanesShown ? static_cast<int>(notes->lanes().size()) : 0;
    return TrackViewLayout::inWindow(static_cast<float>(windowWidth), static_cast<float>(windowHeight), laneSelected,
                                     noteLanes);
}

double Editor::zoomCentre() const {
    const TrackViewLayout layout = trackLayout();
    return layout.keyArea().contains(cursorX, cursorY) ? layout.timeAt(span, cursorX) : transport.time();
}

bool Editor::onTrackViewScroll(double /*dx*/, double dy) {
    if (!trackViewShown) return false;
    const TrackViewLayout layout = trackLayout();
    if (!layout.area.contains(cursorX, cursorY)) return false;
    if (ctrl(modifiers)) {
        span.zoom(std::pow(1.25, dy), layout.timeAt(span, cursorX));
    } else {
        span.scroll(-dy * 0.1 * span.length());
    }
    return true;
}
