#pragma once
// The playback run: the soundtrack and the frame loop of the show, the music and the
// picture starting together.
//
// The show clock is the GLFW timer, zeroed at the moment the first sample of the soundtrack
// is heard: the timer is held at 0 (show time -3, the start of the pre-roll) until the
// audio device has taken the file's first sample and one device buffer has played since
// (what the device takes is heard after the buffer it holds), then set to how long ago
// that was. Without a soundtrack stream (no file, one that does not decode, no audio
// device) the show plays silently and the timer starts from 0 at once. After that first
// alignment the timer alone drives the show, as pausing
// (Space) and restarting (F6) do not touch the music. An audio device that goes away
// changes nothing for the show: its loss is reported once (see AudioStream::deviceLost),
// and before the first sample the timer starts from 0 then.
//
// Every GL call needs the Demo's context current; the Demo must have started
// (`initialized`).

#include <functional>

class AudioStream;
class Demo;

enum class PlaybackEnd {
    WindowClosed,  // the window was asked to close (Escape, the window manager)
    ShowEnded,     // show time passed the end; the caller ends the process
    Stopped,       // a stop was requested (Ctrl+C, `kill`: platform/stopsignal.h); the
                   // caller ends the process as it asks
};

// Starts `sound` (opened by the caller; when it is not open, the show runs silently) and
// runs the frame loop: while the window is not asked to close and no stop request was noted, align the
// clock (see above), the Demo's update, its render, then glfwPollEvents. Stops right after the update that sees the end
// of the show, before rendering it. `afterFrame`, when given, runs after each frame's
// render and before the poll (tests observe the show there).
PlaybackEnd runPlayback(Demo& demo, AudioStream& sound, const std::function<void()>& afterFrame = {});
