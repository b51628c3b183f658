/*
 * Checks single notes rendered by renderVoice for tuning, silent ends, repeatability, stereo
 * width, filter automation and length. Notes come from play(), which sizes a buffer with
 * voiceFrames(), renders into it and keeps the returned length beside the samples; one test calls
 * renderVoice itself because it needs a larger buffer. The lane-parameterised tests run once per
 * listed instrument, the others pick patches that show one property.
 */
#include "synth/voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "measure.h"
#include "synth/instruments.h"
#include "synth/timing.h"

using namespace synth;

namespace {

// The buffer is sized by the bound from voiceFrames(), so `length`, the count renderVoice
// returned, may be smaller than samples.frames().
struct Rendered {
    StereoBuffer samples;
    std::size_t length;
};

Rendered play(const Patch& patch, int pitch, double gate, const Curve& brightness = Curve(0.0),
              std::uint64_t seed = 1) {
    Rendered r{StereoBuffer(voiceFrames(patch, gate)), 0};
    r.length = renderVoice(patch, VoiceNote{10.0, gate, pitch, 1.0f}, brightness, seed, viewOf(r.samples));
    return r;
}

class PitchedLanes : public ::testing::TestWithParam<Lane> {};

}  // namespace

TEST(NoteFrequency, IsEqualTemperedAroundA440) {
    EXPECT_DOUBLE_EQ(noteFrequency(69), 440.0);
    EXPECT_DOUBLE_EQ(noteFrequency(57), 220.0);
    // Nine semitones below 440 Hz: 440 * 2^(-9/12) = 261.6256.
    EXPECT_NEAR(noteFrequency(60), 261.6256, 1e-4);
}

TEST_P(PitchedLanes, NotesStartAtSilenceAndEndInIt) {
    const Patch& patch = patchFor(GetParam());
    const Rendered note = play(patch, 57, 0.5);
    // These two must hold before the rest runs: the last check steps back one millisecond from
    // `length`, and each peak reads raw pointers without a bounds check.
    ASSERT_GT(note.length, sampleRate / 20);
    ASSERT_LE(note.length, note.samples.frames());
    const double peak = measure::peak(note.samples.left.data(), note.length);
    EXPECT_GT(peak, 0.05);
    EXPECT_LT(peak, 2.0);
    EXPECT_EQ(note.samples.left[0], 0.0f);
    EXPECT_EQ(note.samples.right[0], 0.0f);
    // The last millisecond is at least 60 dB below the peak: the envelope has closed.
    const std::size_t ms = sampleRate / 1000;
    EXPECT_LT(measure::peak(note.samples.left.data() + note.length - ms, ms), peak * 1e-3);
}

TEST_P(PitchedLanes, PlayInTune) {
    const Rendered note = play(patchFor(GetParam()), 57, 0.5);
    // Over a settled stretch, the note's fundamental (or for the sub oscillator of the
    // bass, whichever of the two is stronger) stands far above the pitch a semitone off.
    const std::size_t from = sampleRate / 10;
    // Starts 100 ms in, past the attack, and takes at most 250 ms, or less when the note ends
    // sooner.
    const std::size_t count = std::min<std::size_t>(sampleRate / 4, note.length - from);
    const float* x = note.samples.left.data() + from;
    const double atNote =
        std::max(measure::amplitudeAt(x, count, 220.0, sampleRate), measure::amplitudeAt(x, count, 110.0, sampleRate));
    // One semitone above 220 Hz is about 233.1 Hz. The 15 dB asked for below is an amplitude ratio
    // of about 5.6.
    const double offNote = measure::amplitudeAt(x, count, 220.0 * std::exp2(1.0 / 12.0), sampleRate);
    EXPECT_GT(measure::db(atNote) - measure::db(offNote), 15.0);
}

// Compares for exact equality over the whole buffers, so a render that depended on anything but
// its arguments, such as a generator carried over from the previous note, would fail here.
TEST_P(PitchedLanes, TheSameSeedRendersTheSameNote) {
    const Rendered a = play(patchFor(GetParam()), 62, 0.3, Curve(0.0), 9);
    const Rendered b = play(patchFor(GetParam()), 62, 0.3, Curve(0.0), 9);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.samples.left, b.samples.left);
    EXPECT_EQ(a.samples.right, b.samples.right);
}

// The lane name becomes the test's suffix, so it has to be unique and made of characters
// GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Instruments, PitchedLanes,
                         ::testing::Values(Lane::Bass, Lane::Sub, Lane::Pad, Lane::Glass, Lane::Stab, Lane::Arp,
                                           Lane::Lead, Lane::Bell),
                         [](const ::testing::TestParamInfo<Lane>& info) { return std::string(laneName(info.param)); });

TEST(Voice, UnisonWidthSpreadsTheCopiesWhileANarrowPatchStaysMono) {
    const Rendered pad = play(patchFor(Lane::Pad), 57, 0.5);
    const Rendered bass = play(patchFor(Lane::Bass), 45, 0.5);
    EXPECT_EQ(bass.samples.left, bass.samples.right);
    double difference = 0.0;
    // Absolute differences are summed so that opposite signs cannot cancel; the sum is then
    // averaged over the note's frames.
    for (std::size_t i = 0; i < pad.length; ++i) difference += std::fabs(pad.samples.left[i] - pad.samples.right[i]);
    EXPECT_GT(difference / static_cast<double>(pad.length), 0.01);
}

// Both notes share pitch, gate and seed, so only the brightness curve can cause the difference.
// The measured stretch runs from 200 to 450 ms, inside the 500 ms gate.
TEST(Voice, BrightnessAutomationOpensTheFilter) {
    const Patch& pad = patchFor(Lane::Pad);
    const Rendered dark = play(pad, 57, 0.5, Curve(-2.0));
    const Rendered bright = play(pad, 57, 0.5, Curve(2.0));
    // The eighth harmonic (1760 Hz) sits above the pad's cutoff unless it opens.
    const std::size_t from = sampleRate / 5;
    const double darkHarmonic =
        measure::amplitudeAt(dark.samples.left.data() + from, sampleRate / 4, 1760.0, sampleRate);
    const double brightHarmonic =
        measure::amplitudeAt(bright.samples.left.data() + from, sampleRate / 4, 1760.0, sampleRate);
    EXPECT_GT(measure::db(brightHarmonic) - measure::db(darkHarmonic), 20.0);
}

TEST(Voice, ALongGateHoldsTheNoteAndTheBufferBoundIsNeverExceeded) {
    const Patch& lead = patchFor(Lane::Lead);
    const Rendered shortNote = play(lead, 69, 0.2);
    const Rendered longNote = play(lead, 69, 1.5);
    // The gates differ by 1.3 s, so asking for one second more leaves 0.3 s of margin.
    EXPECT_GT(longNote.length, shortNote.length + sampleRate);
    // Rendering into more room than needed still ends where the bound says.
    StereoBuffer room(voiceFrames(lead, 1.5) + sampleRate);
    const std::size_t length = renderVoice(lead, VoiceNote{0.0, 1.5, 69, 1.0f}, Curve(0.0), 1, viewOf(room));
    EXPECT_LE(length, voiceFrames(lead, 1.5));
}
