// The sound decoder on every format a soundtrack may come in. Hand-made WAV files check the
// exact scaling of each encoding and the odd corners of the format; files ffmpeg makes at
// run time from signals the test knows check each encoding, channel count and rate against
// the signal, within what the encoding keeps; an MP3 click checks that the encoder's delay
// and padding are gone.
#include "audio/sounddecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "soundfixtures.h"
#include "tempdir.h"

namespace {

using namespace soundfixtures;

std::string floats(std::initializer_list<float> values) { return bytesOf(std::vector<float>(values)); }

TEST(DecodeSound, ScalesEveryWavEncodingByItsFullScale) {
    struct Case {
        const char* name;
        std::string file;
        int channels;
        int rate;
        std::vector<float> samples;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"16-bit stereo",
         riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) +
              chunk("data", le16(1) + le16(0xFFFF) + le16(0x7FFF) + le16(0x8000))),
         2,
         44100,
         {1.0f / 32768, -1.0f / 32768, 32767.0f / 32768, -1.0f}},
        {"8-bit unsigned mono",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", std::string("\x00\x80\xff\x81", 4))),
         1,
         8000,
         {-1.0f, 0.0f, 127.0f / 128, 1.0f / 128}},
        {"24-bit",
         riff(chunk("fmt ", fmtBody(1, 1, 48000, 24)) +
              chunk("data", std::string("\xff\xff\x7f\x00\x00\x80\x00\x01\x00", 9))),
         1,
         48000,
         {8388607.0f / 8388608, -1.0f, 256.0f / 8388608}},
        {"32-bit integer, to a float's precision",
         riff(chunk("fmt ", fmtBody(1, 1, 22050, 32)) +
              chunk("data", le32(0x7FFFFFFF) + le32(0x80000000) + le32(0x00020000))),
         1,
         22050,
         {static_cast<float>(2147483647.0 / 2147483648.0), -1.0f, 131072.0f / 2147483648.0f}},
        {"32-bit float as it is, NaN silent",
         riff(chunk("fmt ", fmtBody(3, 1, 44100, 32)) +
              chunk("data", floats({1.0f, -1.0f, 0.5f, 2.0f, -3.0f, nan, 0.0f}))),
         1,
         44100,
         {1.0f, -1.0f, 0.5f, 2.0f, -3.0f, 0.0f, 0.0f}},
        {"64-bit float",
         riff(chunk("fmt ", fmtBody(3, 2, 96000, 64)) + chunk("data", bytesOf(std::vector<double>{0.25, -0.125}))),
         2,
         96000,
         {0.25f, -0.125f}},
        {"extensible PCM",
         riff(chunk("fmt ", extensibleBody(1, 2, 44100, 16)) + chunk("data", le16(5) + le16(6))),
         2,
         44100,
         {5.0f / 32768, 6.0f / 32768}},
        {"extensible float",
         riff(chunk("fmt ", extensibleBody(3, 1, 44100, 32)) + chunk("data", floats({-0.5f}))),
         1,
         44100,
         {-0.5f}},
        {"other chunks first, odd sizes padded",
         riff(chunk("LIST", "abc") + chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("junk", "x") +
              chunk("data", le16(7))),
         1,
         44100,
         {7.0f / 32768}},
        {"data claims more than the file holds",
         riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", le16(1) + le16(2) + le16(3), 4000)),
         2,
         44100,
         {1.0f / 32768, 2.0f / 32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundResult result = decodeSound(c.file, "x.wav");
        ASSERT_TRUE(result.sound) << result.error;
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.sound->channels, c.channels);
        EXPECT_EQ(result.sound->rate, c.rate);
        EXPECT_EQ(result.sound->samples, c.samples);
    }
}

TEST(DecodeSound, RefusesWhatHoldsNoSoundSayingWhyAfterTheFilesName) {
    const std::string good = riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", le16(1) + le16(2)));
    const std::pair<std::string, std::string> cases[] = {
        {"", "data/sound/x.wav: the file is empty"},
        {"not a sound file\n", "data/sound/x.wav: not a sound file that can be decoded"},
        {good.substr(0, 30), "data/sound/x.wav: not a sound file that can be decoded"},
        {"RIFF" + le32(4) + "AVI ", "data/sound/x.wav: not a sound file that can be decoded"},
        {riff(chunk("fmt ", fmtBody(1, 0, 44100, 16)) + chunk("data", le16(1))),
         "data/sound/x.wav: not a sound file that can be decoded"},
        {riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", "")), "data/sound/x.wav: holds no sound"},
        {riff(chunk("fmt ", fmtBody(1, 6, 48000, 16)) + chunk("data", std::string(24, '\1'))),
         "data/sound/x.wav: 6 channels; a soundtrack is mono or stereo (mix it down to stereo)"},
    };
    for (const auto& [bytes, error] : cases) {
        const SoundResult result = decodeSound(bytes, "data/sound/x.wav");
        EXPECT_FALSE(result.sound) << error;
        EXPECT_EQ(result.error.substr(0, error.size()), error);
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
}

TEST(DecodeSoundFile, ReadsAFileAndSaysWhyNotForAMissingOrUnreadableOne) {
    TempDir dir;
    dir.write("a.wav", riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("data", le16(9) + le16(10))));
    const SoundResult read = decodeSoundFile((dir.path() / "a.wav").string());
    ASSERT_TRUE(read.sound) << read.error;
    EXPECT_EQ(read.sound->samples, (std::vector<float>{9.0f / 32768, 10.0f / 32768}));

    const std::string missing = (dir.path() / "absent.ogg").string();
    EXPECT_FALSE(decodeSoundFile(missing).sound);
    EXPECT_EQ(decodeSoundFile(missing).error, missing + ": no such file");
    const std::string folder = dir.path().string();
    EXPECT_EQ(decodeSoundFile(folder).error.rfind(folder + ": cannot read it: ", 0), 0u)
        << decodeSoundFile(folder).error;
    dir.write("text.mp3", "ID3 but not really\n");
    const std::string text = (dir.path() / "text.mp3").string();
    EXPECT_EQ(decodeSoundFile(text).error.rfind(text + ": not a sound file that can be decoded", 0), 0u)
        << decodeSoundFile(text).error;
}

// Noise that uses every bit down to the finest format's (a float's 24), below full scale so
// that no encoding clips it.
DecodedSound noise(int rate, int channels, double seconds) {
    std::mt19937 random(static_cast<unsigned>(rate * 10 + channels));
    std::uniform_real_distribution<double> value(-0.9, 0.9);
    DecodedSound sound;
    sound.rate = rate;
    sound.channels = channels;
    sound.samples.resize(static_cast<size_t>(std::llround(seconds * rate)) * static_cast<size_t>(channels));
    for (float& sample : sound.samples) sample = static_cast<float>(value(random));
    return sound;
}

// `source` written exactly (64-bit floats), encoded by ffmpeg with `options` into `file`,
// and decoded; a decoding of another rate or channel count than the source's fails the test
// that asked.
SoundResult encodedAndDecoded(const TempDir& dir, const DecodedSound& source, const std::string& file,
                              const std::string& options) {
    dir.write("source.wav", float64Wav(source));
    ffmpeg(dir.path() / "source.wav", options, dir.path() / file);
    SoundResult result = decodeSoundFile((dir.path() / file).string());
    if (result.sound) {
        EXPECT_EQ(result.sound->rate, source.rate);
        EXPECT_EQ(result.sound->channels, source.channels);
        if (result.sound->channels != source.channels) return SoundResult::failure("the channels differ");
    }
    return result;
}

// The lossless encodings, each at its own rate and channel count: every sample comes back
// within the encoding's step. ffmpeg rounds to the nearest step (24-bit truncates from its
// 32-bit intermediate), so a step is the most any sample may be off; the float formats and
// 32-bit integers are held to a float's own precision, 2^-24 (what a float sample keeps).
TEST(DecodeSound, EveryLosslessEncodingRateAndChannelCountGivesTheSamplesWithinItsStep) {
    struct Case {
        const char* file;
        const char* options;
        int rate;
        int channels;
        double step;
    };
    const Case cases[] = {
        {"u8.wav", "-c:a pcm_u8", 22050, 1, 1.0 / 128},
        {"s16.wav", "-c:a pcm_s16le", 44100, 2, 1.0 / 32768},
        {"s16-mono.wav", "-c:a pcm_s16le", 48000, 1, 1.0 / 32768},
        {"s24.wav", "-c:a pcm_s24le", 96000, 2, 1.0 / 8388608},
        {"s32.wav", "-c:a pcm_s32le", 192000, 1, 1.0 / 16777216},
        {"f32.wav", "-c:a pcm_f32le", 48000, 2, 1.0 / 16777216},
        {"f64.wav", "-c:a pcm_f64le", 22050, 2, 1.0 / 16777216},
        {"s16-192k.wav", "-c:a pcm_s16le", 192000, 2, 1.0 / 32768},
        {"s16.flac", "-c:a flac -sample_fmt s16", 44100, 2, 1.0 / 32768},
        {"s24.flac", "-c:a flac -sample_fmt s32", 96000, 1, 1.0 / 8388608},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodedSound source = noise(c.rate, c.channels, 0.25);
        const SoundResult result = encodedAndDecoded(dir, source, c.file, c.options);
        ASSERT_TRUE(result.sound) << result.error;
        const DecodedSound& sound = *result.sound;
        ASSERT_EQ(sound.samples.size(), source.samples.size());
        double worst = 0.0;
        for (size_t k = 0; k < source.samples.size(); ++k)
            worst = std::max(worst, std::fabs(static_cast<double>(sound.samples[k]) - source.samples[k]));
        EXPECT_LE(worst, c.step) << "the worst sample is " << worst / c.step << " steps off";
    }
}

// The lossy encodings on tones (channel 1 a third higher and half as loud as channel 0):
// each channel keeps its tone's frequency within 0.2 % (a wrong rate is off by 8 % or more),
// its level within 0.5 dB, and follows the source sample for sample at a correlation of
// 0.99 or better (at most some 17 dB of error below the tone; these encoders at these rates
// keep a lone tone 40 dB or more above their error, and a tone a hundred samples off its
// place correlates far worse). The length is the source's within 10 ms, and an MP3's
// exactly (its gapless header; see the click test below).
TEST(DecodeSound, EveryLossyEncodingKeepsEachChannelsToneLevelAndPlace) {
    struct Case {
        const char* file;
        const char* options;
        int rate;
        int channels;
        bool exactLength;
    };
    const Case cases[] = {
        {"stereo.ogg", "-c:a libvorbis -q:a 4", 44100, 2, false},
        {"mono.ogg", "-c:a libvorbis -q:a 4", 48000, 1, false},
        {"stereo.mp3", "-c:a libmp3lame -b:a 192k", 44100, 2, true},
        {"mono.mp3", "-c:a libmp3lame -b:a 128k", 48000, 1, true},
        {"mono-22k.mp3", "-c:a libmp3lame -b:a 64k", 22050, 1, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodedSound source = sines(c.rate, c.channels, 1.0, 1000.0, 0.5);
        const SoundResult result = encodedAndDecoded(dir, source, c.file, c.options);
        ASSERT_TRUE(result.sound) << result.error;
        const DecodedSound& sound = *result.sound;
        if (c.exactLength) {
            EXPECT_EQ(sound.frames(), source.frames());
        } else {
            EXPECT_NEAR(static_cast<double>(sound.frames()), static_cast<double>(source.frames()), 0.01 * c.rate);
        }
        // The middle of the sound, away from the encoders' ramps at either end.
        const int64_t from = source.frames() / 4;
        const int64_t to = source.frames() * 3 / 4;
        for (int ch = 0; ch < c.channels; ++ch) {
            SCOPED_TRACE("channel " + std::to_string(ch));
            const std::vector<double> want = channelOf(source, ch, from, to);
            const std::vector<double> got = channelOf(sound, ch, from, to);
            const double hertz = 1000.0 * (1.0 + ch / 2.0);
            EXPECT_NEAR(frequencyOf(got, c.rate), hertz, 0.002 * hertz);
            EXPECT_NEAR(decibels(rmsOf(got) / rmsOf(want)), 0.0, 0.5);
            EXPECT_GE(correlationOf(got, want), 0.99);
        }
    }
}

// One click in silence, through LAME (as ffmpeg writes it, with its LAME/Xing header):
// the decoded click is at the source's sample, give or take one, and the decoding is as
// long as the source within a frame; with the encoder's delay left in, the click would be
// some 1100 samples late and the sound longer by delay and padding.
TEST(DecodeSound, AnMp3KeepsNeitherTheEncodersDelayNorItsPadding) {
    struct Case {
        int rate;
        int64_t click;
        const char* options;
    };
    const Case cases[] = {
        {44100, 30000, "-c:a libmp3lame -b:a 192k"},
        {48000, 20011, "-c:a libmp3lame -q:a 2"},
        {22050, 9000, "-c:a libmp3lame -b:a 64k"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        DecodedSound source;
        source.rate = c.rate;
        source.channels = 1;
        source.samples.assign(static_cast<size_t>(2 * c.rate), 0.0f);
        source.samples[static_cast<size_t>(c.click)] = 0.8f;
        const SoundResult result = encodedAndDecoded(dir, source, "click.mp3", c.options);
        ASSERT_TRUE(result.sound) << result.error;
        const std::vector<float>& samples = result.sound->samples;
        const auto peak = std::max_element(samples.begin(), samples.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_NEAR(static_cast<double>(peak - samples.begin()), static_cast<double>(c.click), 1.0);
        EXPECT_NEAR(static_cast<double>(result.sound->frames()), static_cast<double>(source.frames()), 1.0);
    }
}

}  // namespace
