// The editor's keys and mouse: what the keys of the key table (main/keytable.h) do, and
// where a cursor, button or wheel event goes (the timeline strip, the track view, the
// slider column, the simulation).
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <sstream>

#include "editor/scoreediting/keyrows.h"
#include "editor/scoreediting/editingkeys.h"
#include "logger/logger.h"
#include "main/keytable.h"

namespace {

// The GLFW_MOD_* bit a modifier key stands for; 0 for any other key.
int modifierBit(int key) {
    switch (key) {
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT:
            return GLFW_MOD_SHIFT;
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL:
            return GLFW_MOD_CONTROL;
        case GLFW_KEY_LEFT_ALT:
        case GLFW_KEY_RIGHT_ALT:
            return GLFW_MOD_ALT;
        case GLFW_KEY_LEFT_SUPER:
        case GLFW_KEY_RIGHT_SUPER:
            return GLFW_MOD_SUPER;
        default:
            return 0;
    }
}

}  // namespace

void Editor::onKey(int key, int /*scancode*/, int action, int mods) {
    // A modifier key's own event may carry the state from before it (X11 does): its bit is
    // set or cleared by the event itself. Every other event says the whole state.
    if (const int bit = modifierBit(key)) {
        modifiers = action == GLFW_RELEASE ? (mods & ~bit) : (mods | bit);
    } else {
        modifiers = mods;
    }
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    // The help closes on any key, which does nothing else; a modifier alone is held for
    // the key to come and leaves it open.
    if (helpShown) {
        if (action == GLFW_PRESS && !modifierBit(key)) helpShown = false;
        return;
    }
    const KeyEntry* entry = findKey(KeyProgram::Editor, {trackViewShown, valueField.has_value()}, key, mods);
    // The seek keys repeat while held; every other key acts once per press.
    if (!entry || (action == GLFW_REPEAT && !entry->repeats)) return;
    // While the value field is open its keys are its own, and it tells them apart.
    if (entry->when == KeyWhen::ValueField) {
        onValueFieldKey(entry->action, key, mods);
        return;
    }
    if (onScoreKey(entry->action)) return;
    const double now = transport.time();
    switch (entry->action) {
        case KeyAction::PlayPause:
            LOG(Info) << (transport.playing() ? "Paused at " : "Playing from ") << secondsText(now);
            play(!transport.playing());
            break;
        case KeyAction::Quit:
            // Unsaved edits are never lost to one key: the first Escape only says so.
            if (scoreDocument->unsaved() && !quitWarned) {
                quitWarned = true;
                say("Unsaved score edits: Escape again quits without them, Ctrl+S saves");
                break;
            }
            // Quitting without the edits: they are not kept for recovery either.
            recovery->forget(*scoreDocument);
            glfwSetWindowShouldClose(demo.window, GLFW_TRUE);
            break;
        case KeyAction::Rebuild:
            // Every program is rebuilt; the copies were made by the old ones, so the show is
            // stepped again from its start with the new ones.
            rebuildSimulation([this] { demo.reloadShaders(); });
            live->rebuiltElsewhere();
            break;
        case KeyAction::ToShowStart:
            seek(0.0);
            break;
        case KeyAction::ToMusicStart:
            seek(beats.showStart());
            break;
        case KeyAction::PreviousBeat:
            seek(beats.previousBeat(now));
            break;
        case KeyAction::NextBeat:
            seek(beats.nextBeat(now));
            break;
        case KeyAction::PreviousBar:
            seek(beats.previousBar(now));
            break;
        case KeyAction::NextBar:
            seek(beats.nextBar(now));
            break;
        case KeyAction::Loop:
            toggleLoop();
            break;
        case KeyAction::ScrubSound:
            scrubSound = !scrubSound;
            LOG(Info) << (scrubSound ? "Scrub sound on: dragging the playhead plays the music there"
                                     : "Scrub sound off: dragging the playhead is silent");
            break;
        case KeyAction::TimeDisplay:
            showOverlay = !showOverlay;
            break;
        case KeyAction::PassTimes:
            showPassTimes(!passTimesShown());
            break;
        case KeyAction::PreviewScale: {
            // The next of the scales offered, and the first again after the last (or after a
            // scale set otherwise).
            const auto at = std::find(previewScales.begin(), previewScales.end(), preview);
            setPreviewScale(at == previewScales.end() || at + 1 == previewScales.end() ? previewScales.front() : at[1]);
            LOG(Info) << "Preview at " << previewScaleText(preview);
            break;
        }
        case KeyAction::Help:
            helpShown = true;
            break;
        case KeyAction::SliderKeys:
            if (pending) {
                LOG(Info) << "Keys from sliders: the seek is still under way";
            } else if (transport.playing()) {
                LOG(Info) << "Keys from sliders: pause first (Space)";
            } else {
                std::ostringstream rows;
                rows << "Keys from sliders at " << secondsText(now) << ":";
                for (const std::string& row : keysFromSliders()) rows << "\n" << row;
                LOG(Info) << rows.str();
            }
            break;
        default:
            break;
    }
}

std::vector<std::string> Editor::keysFromSliders() const {
    std::vector<float> values;
    values.reserve(demo.ui->sliders.size());
    for (const UiSlider* slider : demo.ui->sliders) values.push_back(slider->value);
    std::vector<std::string> captions;
    for (int32_t k = 0; k < scoreChannelCount; ++k) captions.push_back(channelCaption(score(), ScoreList::A, k));
    return keyRows(static_cast<float>(transport.time()), values, score().channelsA, captions);
}

void Editor::onCursorPos(double x, double y) {
    cursorX = x;
    cursorY = y;
    if (scrubbing) {
        // The cursor drags the playhead, not the picture: nothing pokes the simulation.
        seek(playheadTarget(x));
        hearGrain();
        return;
    }
    if (onTrackViewCursor(x, y)) return;
    if (pending) {
        // A seek's steps are under way: the simulation takes no pokes until it has arrived,
        // so it arrives where a continuous run would be. The sliders still follow.
        demo.ui->clearMark();
        demo.ui->updateHover();
        demo.ui->onCursorPos(static_cast<int>(x), static_cast<int>(y));
        return;
    }
    demo.onCursorPos(x, y);
}

void Editor::onScroll(double dx, double dy) {
    if (onTrackViewScroll(dx, dy)) return;
    if (!pending) demo.onScroll(dx, dy);
}

void Editor::onMouseButton(int button, int action, int mods) {
    modifiers = mods;
    const TimelineStrip strip = timelineStrip();
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS && showOverlay && strip.contains(cursorX, cursorY)) {
        scrubbing = true;
        seek(playheadTarget(cursorX));
        hearGrain();
        return;
    }
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_RELEASE) scrubbing = false;
    if (onTrackViewButton(button, action, mods)) return;
    demo.onMouseButton(button, action, mods);
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_RELEASE) endRecording();
}


double Editor::playheadTarget(double x) const {
    const TimelineStrip strip = timelineStrip();
    const double time = strip.timeAt(x);
    if (!ctrl(modifiers)) return time;
    const double secondsPerPixel = (strip.showEnd - strip.showStart) / strip.w;
    return nearestAttackTo(time, onsetReachPixels * secondsPerPixel).value_or(time);
}
