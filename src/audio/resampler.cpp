#include "audio/resampler.h"

#include <samplerate.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

struct DeleteConverter {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

std::string rateChange(int from, int to) {
    return "cannot resample " + std::to_string(from) + " Hz to " + std::to_string(to) + " Hz: ";
}

}  // namespace

SoundResult resample(DecodedSound sound, int rate, ResampleQuality quality) {
    if (sound.rate == rate) return SoundResult::of(std::move(sound));
    if (sound.rate <= 0 || rate <= 0 || sound.channels <= 0) {
        return SoundResult::failure(rateChange(sound.rate, rate) + "not a rate");
    }
    const double ratio = static_cast<double>(rate) / sound.rate;
    if (!src_is_valid_ratio(ratio)) return SoundResult::failure(rateChange(sound.rate, rate) + "too far apart");
    int fault = 0;
    const std::unique_ptr<SRC_STATE, DeleteConverter> converter(src_new(
        quality == ResampleQuality::Draft ? SRC_SINC_FASTEST : SRC_SINC_MEDIUM_QUALITY, sound.channels, &fault));
    if (!converter) return SoundResult::failure(rateChange(sound.rate, rate) + src_strerror(fault));

    const int64_t inFrames = sound.frames();
    const auto outFrames = static_cast<int64_t>(std::llround(static_cast<double>(inFrames) * ratio));
    DecodedSound out;
    out.rate = rate;
    out.channels = sound.channels;
    // A little room past the frames kept: the converter may give one more at the end.
    out.samples.resize(static_cast<size_t>(outFrames + 16) * static_cast<size_t>(sound.channels));

    // One call takes the whole sound and flushes the converter at its end. Its frame counts
    // are C longs, which hold any sound this program plays on every system it runs on.
    SRC_DATA data{};
    data.data_in = sound.samples.data();
    data.input_frames = static_cast<long>(inFrames);
    data.data_out = out.samples.data();
    data.output_frames = static_cast<long>(outFrames + 16);
    data.src_ratio = ratio;
    data.end_of_input = 1;
    int64_t made = 0;
    while (data.input_frames > 0 || made < outFrames) {
        if ((fault = src_process(converter.get(), &data)) != 0) {
            return SoundResult::failure(rateChange(sound.rate, rate) + src_strerror(fault));
        }
        made += data.output_frames_gen;
        data.data_in += data.input_frames_used * sound.channels;
        data.input_frames -= data.input_frames_used;
        data.data_out += data.output_frames_gen * sound.channels;
        data.output_frames -= data.output_frames_gen;
        // Flushed: nothing more will come.
        if (data.output_frames_gen == 0 && data.input_frames_used == 0) break;
    }
    // Whatever the converter's last frames were, the length is the input's in seconds; a
    // frame it did not give is silence.
    out.samples.resize(static_cast<size_t>(outFrames) * static_cast<size_t>(sound.channels), 0.0f);
    return SoundResult::of(std::move(out));
}

DecodedSound withChannels(DecodedSound sound, int channels) {
    if (sound.channels == channels || sound.channels <= 0) return sound;
    DecodedSound out;
    out.rate = sound.rate;
    out.channels = channels;
    const int64_t frames = sound.frames();
    out.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int64_t f = 0; f < frames; ++f) {
        const float* in = sound.samples.data() + f * sound.channels;
        float* to = out.samples.data() + f * channels;
        if (channels == 1) {
            to[0] = 0.5f * (in[0] + in[1]);
        } else {
            to[0] = in[0];
            to[1] = in[0];
        }
    }
    return out;
}

SoundResult convertSound(DecodedSound sound, SoundFormat format, ResampleQuality quality) {
    return resample(withChannels(std::move(sound), format.channels), format.rate, quality);
}
