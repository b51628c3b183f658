/*
 * Turns a frame count and the elapsed seconds into a status line and decides when one is due.
 * ProgressLine formats through progressText() and remembers the time of its last write, so callers
 * can report after every frame. The elapsed time comes from the caller; no clock is read here.
 */
#include "capture/progress.h"

#include <cmath>
#include <cstdio>

namespace capture {

namespace {

std::string clockText(double seconds) {
    // Rounded before it is split, so 59.6 s reads 1:00 and not 0:60; 3725 s reads 1:02:05.
    const long total = std::lround(seconds);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    }
    return text;
}

}  // namespace

std::string progressText(int64_t done, int64_t total, double seconds) {
    char text[96];
    // Written so that a NaN time also lands here, and neither division below meets a zero.
    if (done <= 0 || !(seconds > 0.0)) {
        std::snprintf(text, sizeof text, "frame %lld/%lld  -- fps  --:-- left", static_cast<long long>(done),
                      static_cast<long long>(total));
        return text;
    }
    // 300 of 900 frames after 10 s: 30 fps, and 600 / 30 leaves 0:20.
    const double rate = static_cast<double>(done) / seconds;
    const double left = static_cast<double>(total - done) / rate;
    std::snprintf(text, sizeof text, "frame %lld/%lld  %.1f fps  %s left", static_cast<long long>(done),
                  static_cast<long long>(total), rate, clockText(left).c_str());
    return text;
}

ProgressLine::ProgressLine(std::ostream& o, int64_t t, bool term) : out(o), total(t), terminal(term) {}

void ProgressLine::update(int64_t done, double seconds) {
    const double interval = terminal ? terminalInterval : plainInterval;
    // A negative lastWritten lets the first call through whatever the time.
    if (lastWritten >= 0.0 && seconds - lastWritten < interval) return;
    write(done, seconds);
}

void ProgressLine::finish(int64_t done, double seconds) {
    write(done, seconds);
    if (terminal) out << "\n";
    out.flush();
}

void ProgressLine::write(int64_t done, double seconds) {
    if (terminal) {
        out << "\r" << progressText(done, total, seconds) << "\x1b[K";
    } else {
        out << progressText(done, total, seconds) << "\n";
    }
    out.flush();
    lastWritten = seconds;
}

}  // namespace capture
