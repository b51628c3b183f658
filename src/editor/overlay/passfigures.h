#pragma once
// The editor's per-pass figures: what each pass of the production cost, as a mean over the
// frames drawn in the last half second, so that the figures hold still long enough to be
// read and still follow the picture.
//
// The editor hands in each drawn frame's PassTimes as they arrive, with the time they
// arrived on a steady clock of its choosing (time is an input here: no clock is read), and
// the time of every frame it draws, so that figures older than the window are dropped even
// when no new ones arrive: the display then shows that it has none, rather than old ones.
//
// GL-free.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "main/passtimes.h"

class PassFigures {
public:
    // Long enough to smooth a software renderer's frame-to-frame jitter into readable
    // figures, short enough that a change of scene shows within a moment.
    static constexpr double defaultWindowSeconds = 0.5;

    explicit PassFigures(double windowSeconds = defaultWindowSeconds);

    // Takes one frame's figures, which arrived at `now` (seconds), then drops what is older
    // than the window. Figures of a frame already taken, or of one before it, are ignored,
    // so the same latest figures may be handed in on every frame.
    void add(const PassTimes& times, double now);
    // Drops the frames that arrived `windowSeconds` or more before `now`.
    void expire(double now);
    // Forgets every frame.
    void clear();

    // Frames the figures are a mean of.
    size_t frames() const { return window.size(); }
    // Mean milliseconds of `pass` over the frames in which it ran; nothing when it ran in
    // none of them.
    std::optional<double> mean(Pass pass) const;
    // Mean over the frames of the sum of the passes each ran; nothing without frames.
    std::optional<double> total() const;

private:
    struct Entry {
        PassTimes times;
        double arrived = 0.0;
    };
    double windowSeconds;
    std::deque<Entry> window;
    // Number of the last frame taken, so that a frame is never counted twice.
    std::optional<uint64_t> lastFrame;
};

// One line of the display: a label on the left, its figure on the right.
struct PassRow {
    std::string label;
    std::string value;
};

// The display's lines: a title naming `method` with the number of frames the figures are a
// mean of ("passes (cpu)", "8 frames"; "no frame" when there is none), one line per pass in
// the timer's order with its milliseconds ("layer A", "3.25 ms") or "-" when it did not run,
// and the total ("total", "17.50 ms" or "-").
std::vector<PassRow> passRows(const PassFigures& figures, const std::string& method);
