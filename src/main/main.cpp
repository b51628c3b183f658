// Entry point: finds the data folder, builds the production in playback mode and plays the
// show with its soundtrack until the window is asked to close or the show ends. Ctrl+C and
// `kill` end it at once, also while it starts, with the status 130 or 143 (see
// platform/stopsignal.h).

#include <cstdlib>
#include <iostream>

#include "logger/logger.h"
#include "main/demo.h"
#include "main/playback.h"
#include "platform/audiostream.h"
#include "platform/datafolder.h"
#include "platform/stopsignal.h"

int main() {
    catchStopSignals();
    if (std::string error; !enterDataFolder(error)) {
        LOG(Error) << error;
        return 1;
    }
    int result = 0;
    {
        Demo demo(1080, 720, "Brimo52 - Korvel12", true);
        if (!demo.initialized) {
            result = 1;
        } else {
            // Without its music the show plays silently: no error, only a record of why.
            AudioStream sound;
            // The soundtrack the score compiled in names.
            if (!sound.open(soundtrackPath(demo.score())))
                LOG(Info) << "No music (" << sound.openError().message << "): the show plays silently";
            noteStopSignals();
            const PlaybackEnd end = runPlayback(demo, sound);
            if (end == PlaybackEnd::Stopped) {
                const StopRequest request = stopRequested();
                LOG(Info) << (request == StopRequest::Interrupt ? "Interrupted" : "Terminated") << ": the show stops";
                endByStopSignal(request);
            }
            if (end == PlaybackEnd::ShowEnded) {
                // The show is over: leave at once, without teardown.
                std::cout.flush();
                std::cerr.flush();
                std::_Exit(0);
            }
        }
    }
    return result;
}
