#pragma once
// Sound fixtures for the sound layer's tests: WAV files written byte by byte (wavbytes.h,
// and the extensible and 64-bit float forms here), signals that are known exactly, ffmpeg to encode them into every
// other format at run time, and the measures the lossy formats are checked with (frequency, level, correlation).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/decodedsound.h"
#include "wavbytes.h"

namespace soundfixtures {

using namespace wavbytes;

// The extensible form: cbSize 22, valid bits, channel mask, then the sub-format GUID whose
// first two bytes name the encoding (the rest is the standard KSDATAFORMAT tail).
inline std::string extensibleBody(uint16_t subFormat, int channels, int rate, int bits) {
    return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(static_cast<uint32_t>(bits)) +
           le32(channels == 1 ? 4 : 3) + le16(subFormat) +
           std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

template <typename T>
std::string bytesOf(const std::vector<T>& values) {
    std::string out(values.size() * sizeof(T), '\0');
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

// `sound` as a WAV of 64-bit floats: every sample exactly as it is, the source ffmpeg
// encodes the other formats from.
inline std::string float64Wav(const DecodedSound& sound) {
    std::vector<double> wide(sound.samples.begin(), sound.samples.end());
    return riff(chunk("fmt ", fmtBody(3, sound.channels, sound.rate, 64)) + chunk("data", bytesOf(wide)));
}

// Encodes the file `from` into `to` with ffmpeg and the encoding options `options`; the
// command's failure fails the test that asked.
inline void ffmpeg(const std::filesystem::path& from, const std::string& options, const std::filesystem::path& to) {
    const std::string command = "ffmpeg -nostdin -y -loglevel error -i '" + from.string() + "' " + options +
                                " -map_metadata -1 '" + to.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " failed (ffmpeg is installed by scripts/install-deps.sh)";
}

// `seconds` of a sine of `hertz` at `level` on each channel: channel c at hertz * (1 + c / 2)
// and level / (1 + c), so channels that are swapped or mixed show.
inline DecodedSound sines(int rate, int channels, double seconds, double hertz, double level) {
    DecodedSound sound;
    sound.rate = rate;
    sound.channels = channels;
    const auto frames = static_cast<int64_t>(std::llround(seconds * rate));
    for (int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const double phase = 2.0 * std::numbers::pi * hertz * (1.0 + c / 2.0) * static_cast<double>(f) / rate;
            sound.samples.push_back(static_cast<float>(level / (1 + c) * std::sin(phase)));
        }
    }
    return sound;
}

// One channel of `sound`, frames [from, to).
inline std::vector<double> channelOf(const DecodedSound& sound, int c, int64_t from, int64_t to) {
    std::vector<double> out;
    for (int64_t f = from; f < to && f < sound.frames(); ++f)
        out.push_back(sound.samples[static_cast<size_t>(f * sound.channels + c)]);
    return out;
}

// The frequency of a tone in `x` at `rate`: its rising zero crossings, placed between
// samples by linear interpolation, over the time from the first to the last.
inline double frequencyOf(const std::vector<double>& x, int rate) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t k = 1; k < x.size(); ++k) {
        if (x[k - 1] < 0.0 && x[k] >= 0.0) {
            const double at = static_cast<double>(k - 1) + (-x[k - 1]) / (x[k] - x[k - 1]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

inline double rmsOf(const std::vector<double>& x) {
    double sum = 0.0;
    for (double v : x) sum += v * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// The normalised correlation of `a` and `b` at no shift, over their common length.
inline double correlationOf(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
        ab += a[k] * b[k];
        aa += a[k] * a[k];
        bb += b[k] * b[k];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace soundfixtures
