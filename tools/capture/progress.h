#pragma once
// The capture's progress line: frames done out of the total, frames per second so far and
// the time left at that pace. GL-free.
//
// On a terminal the line is redrawn in place (carriage return, erase to the end of the
// line) at most `terminalInterval` apart; elsewhere (a log file, a pipe) a plain line is
// written every `plainInterval`, a few a minute, so logs stay short.

#include <cstdint>
#include <ostream>
#include <string>

namespace capture {

// "frame 1234/4980  21.3 fps  2:55 left"; "--" for rate and time left until a frame is done.
std::string progressText(int64_t done, int64_t total, double seconds);

class ProgressLine {
public:
    static constexpr double terminalInterval = 0.25;
    static constexpr double plainInterval = 15.0;

    // Writes to `out`, which the line does not own and which must outlive it.
    ProgressLine(std::ostream& out, int64_t total, bool terminal);

    // `done` frames are finished `seconds` after the start; written when the last line is
    // old enough.
    void update(int64_t done, double seconds);
    // The last state, written always; on a terminal it ends the line.
    void finish(int64_t done, double seconds);

private:
    void write(int64_t done, double seconds);

    std::ostream& out;
    int64_t total;
    bool terminal;
    // When the last line was written; negative before the first.
    double lastWritten = -1.0;
};

}  // namespace capture
