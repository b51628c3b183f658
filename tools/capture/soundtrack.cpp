/*
 * Decodes a sound file, converts it to two channels at a rate the AAC encoder accepts, and splits
 * the result into a left and a right array. A failure in either stage ends the read before `sound`
 * is touched.
 */
#include "capture/soundtrack.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "audio/resampler.h"
#include "audio/sounddecoder.h"

namespace capture {

namespace {

// The rate of the sound for the AAC encoder: the file's own when the encoder takes it.
int encoderRate(int fileRate) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (aac && aac->supported_samplerates) {
        // The encoder's list of rates ends with a 0. Without an encoder or a list, the fallback
        // below applies.
        for (const int* rate = aac->supported_samplerates; *rate != 0; ++rate) {
            if (*rate == fileRate) return fileRate;
        }
    }
    return 48000;
}

}  // namespace

bool readSoundtrack(const std::string& path, Soundtrack& sound, std::string& error) {
    SoundResult decoded = decodeSoundFile(path);
    if (!decoded.sound) {
        error = decoded.error;
        return false;
    }
    const int rate = encoderRate(decoded.sound->rate);
    SoundResult fitted = convertSound(std::move(*decoded.sound), {rate, 2});
    if (!fitted.sound) {
        error = path + ": " + fitted.error;
        return false;
    }
    const DecodedSound& stereo = *fitted.sound;
    sound.rate = stereo.rate;
    sound.left.resize(static_cast<size_t>(stereo.frames()));
    sound.right.resize(static_cast<size_t>(stereo.frames()));
    // Samples come interleaved: frame 3 has its left at index 6 and its right at 7.
    for (size_t f = 0; f < sound.left.size(); ++f) {
        sound.left[f] = stereo.samples[2 * f];
        sound.right[f] = stereo.samples[2 * f + 1];
    }
    return true;
}

}  // namespace capture
