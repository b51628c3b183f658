#include "synth/limiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "synth/timing.h"

namespace synth {

void softClip(StereoBuffer& audio, float knee, float ceiling) {
    const float range = ceiling - knee;
    if (range <= 0.0f)
        return;
    auto clip = [&](float& x) {
        const float magnitude = std::fabs(x);
        if (magnitude > knee)
            x = std::copysign(knee + range * std::tanh((magnitude - knee) / range), x);
    };
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        clip(audio.left[i]);
        clip(audio.right[i]);
    }
}

float limit(StereoBuffer& audio, const LimiterSettings& settings) {
    const std::size_t frames = audio.frames();
    if (frames == 0)
        return 1.0f;
    const std::size_t window = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::lround(settings.lookaheadSeconds * kSampleRate)), 1, frames);

    // The gain each frame would need on its own.
    std::vector<float> needed(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float peak = std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i]));
        needed[i] = peak > settings.ceiling ? settings.ceiling / peak : 1.0f;
    }

    // Smallest need over the coming window [j, j + window), by a monotonic queue of
    // indices (a ring: it never holds more than one window).
    std::vector<float> ahead(frames);
    std::vector<std::size_t> queue(window + 1);
    std::size_t head = 0;
    std::size_t count = 0;
    auto at = [&](std::size_t k) -> std::size_t& { return queue[(head + k) % queue.size()]; };
    for (std::size_t j = frames; j-- > 0;) {
        while (count > 0 && needed[at(count - 1)] >= needed[j])
            --count;
        at(count++) = j;
        while (at(0) >= j + window) {
            head = (head + 1) % queue.size();
            --count;
        }
        ahead[j] = needed[at(0)];
    }

    // Falls at once, recovers exponentially: a held gain never exceeds what is ahead.
    const double release = 1.0 - std::exp(-1.0 / (settings.releaseSeconds * kSampleRate));
    double held = ahead[0];
    for (std::size_t i = 0; i < frames; ++i) {
        held = std::min(static_cast<double>(ahead[i]), held + (1.0 - held) * release);
        ahead[i] = static_cast<float>(held);
    }

    // Averaging the held gain over the window before each frame turns the drops into ramps;
    // every value averaged covers the frame, so the average is still low enough for it.
    double sum = static_cast<double>(ahead[0]) * static_cast<double>(window);
    float smallest = 1.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        sum += static_cast<double>(ahead[i]) - static_cast<double>(ahead[i >= window ? i - window : 0]);
        const float gain = static_cast<float>(std::min(sum / static_cast<double>(window), static_cast<double>(needed[i])));
        smallest = std::min(smallest, gain);
        audio.left[i] *= gain;
        audio.right[i] *= gain;
    }
    return smallest;
}

} // namespace synth
