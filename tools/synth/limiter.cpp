#include "synth/limiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "synth/saturation.h"
#include "synth/timing.h"

namespace synth {

void softClip(StereoBuffer& audio, float knee, float ceiling) {
    const float range = ceiling - knee;
    if (range <= 0.0f) return;
    auto clip = [&](float& x) {
        const float magnitude = std::fabs(x);
        if (magnitude > knee) x = std::copysign(knee + range * saturate((magnitude - knee) / range), x);
    };
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        clip(audio.left[i]);
        clip(audio.right[i]);
    }
}

float limit(StereoBuffer& audio, const LimiterSettings& settings) {
    const std::size_t frames = audio.frames();
    if (frames == 0) return 1.0f;
    const std::size_t window = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::lround(settings.lookaheadSeconds * sampleRate)), 1, frames);
    const double release = 1.0 - std::exp(-1.0 / (settings.releaseSeconds * sampleRate));

    // The gain frame i would need on its own (1 past the end: nothing to hold back).
    auto needed = [&](std::size_t i) {
        if (i >= frames) return 1.0f;
        const float peak = std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i]));
        return peak > settings.ceiling ? settings.ceiling / peak : 1.0f;
    };

    // One pass, `window` frames ahead of the frame it changes. Three stages, each with a
    // memory of one window:
    // 1. the smallest need over the coming window [i, i + window), from a monotonic queue;
    // 2. held: falls at once to that, recovers exponentially, so it never exceeds it;
    // 3. the average of the held gain over the window up to i: the drops become ramps, and
    //    every value averaged covers frame i, so the average is still low enough for it.
    std::vector<std::size_t> queue(window + 1);
    std::size_t head = 0;
    std::size_t count = 0;
    auto at = [&](std::size_t k) -> std::size_t& { return queue[(head + k) % queue.size()]; };
    std::vector<float> held(window, 1.0f);
    double sum = 0.0;
    double hold = 1.0;
    float smallest = 1.0f;
    for (std::size_t j = 0; j < frames + window - 1; ++j) {
        const float need = needed(j);
        while (count > 0 && needed(at(count - 1)) >= need) --count;
        at(count++) = j;
        if (j + 1 < window) continue;
        const std::size_t i = j + 1 - window;
        while (at(0) < i) {
            head = (head + 1) % queue.size();
            --count;
        }
        const double ahead = needed(at(0));
        hold = i == 0 ? ahead : std::min(ahead, hold + (1.0 - hold) * release);
        if (i == 0) {
            // Before the first frame the held gain is taken to be its first value.
            std::fill(held.begin(), held.end(), static_cast<float>(hold));
            sum = hold * static_cast<double>(window);
        }
        float& slot = held[i % window];
        sum += hold - static_cast<double>(slot);
        slot = static_cast<float>(hold);
        const float gain =
            static_cast<float>(std::min(sum / static_cast<double>(window), static_cast<double>(needed(i))));
        smallest = std::min(smallest, gain);
        audio.left[i] *= gain;
        audio.right[i] *= gain;
    }
    return smallest;
}

}  // namespace synth
