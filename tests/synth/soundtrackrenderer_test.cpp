// Renders of a changed song that go on from a checkpoint of the render before: where they
// start, that they equal a whole render of the new song sample for sample, and what an
// abandoned render leaves behind. Each test renders the committed song several times.
#include "synth/soundtrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "synth/limiter.h"
#include "synth/songfile.h"
#include "synth/timing.h"

using namespace synth;

namespace {

// The committed song, as the build reads it.
const Arrangement& committedSong() {
    static const Arrangement song = [] {
        SongLoad load = loadSong(songFile, "data/score.txt");
        for (const std::string& error : load.errors) ADD_FAILURE() << error;
        return load.arrangement.value_or(Arrangement{});
    }();
    return song;
}

std::size_t frameOf(double showSeconds) { return static_cast<std::size_t>(frameAt(showSeconds)); }

// The first frame at which `a` and `b` differ in either channel; their length when none.
std::size_t firstDifferentFrame(const StereoBuffer& a, const StereoBuffer& b) {
    const std::size_t n = std::min(a.frames(), b.frames());
    for (std::size_t f = 0; f < n; ++f) {
        if (a.left[f] != b.left[f] || a.right[f] != b.right[f]) return f;
    }
    return n;
}

// A render that went on from a checkpoint against the whole render of the same song.
void expectSameAsWholeRender(const SoundtrackRenderer::Rendering& rendering, const Arrangement& song) {
    const Soundtrack whole = renderSoundtrack(song);
    ASSERT_EQ(rendering.track.audio.frames(), whole.audio.frames());
    const std::size_t differs = firstDifferentFrame(rendering.track.audio, whole.audio);
    EXPECT_EQ(differs, whole.audio.frames()) << "first different sample at show time " << timeAt(differs) << " s";
    EXPECT_EQ(rendering.track.makeupGain, whole.makeupGain);
    EXPECT_EQ(rendering.track.limiterGain, whole.limiterGain);
    EXPECT_EQ(rendering.track.problems, whole.problems);
}

// A bell note at `showSeconds`, after the bell's last phrase (35 s): no note of its lane
// after it moves to another place in the lane, which would give it other phases.
Arrangement withBellNoteAt(double showSeconds) {
    Arrangement song = committedSong();
    song.phrases.push_back({Lane::Bell, showSeconds, showSeconds + 0.5, 0.5, "c6"});
    return song;
}

// `curve` with breakpoint `point` at `value`.
Curve withValue(const Curve& curve, std::size_t point, double value) {
    std::vector<CurvePoint> points = curve.breakpoints();
    points.at(point).value = value;
    return Curve(points);
}

}  // namespace

TEST(SoundtrackRenderer, ANoteAddedAtFortySecondsChangesTheMasterFromJustBeforeThereOn) {
    SoundtrackRenderer renderer;
    const std::optional<SoundtrackRenderer::Rendering> before = renderer.render(committedSong());
    ASSERT_TRUE(before);
    EXPECT_EQ(before->fromFrame, 0u) << "the first render is a whole one";
    ASSERT_EQ(before->track.audio.frames(), songFrames);

    const Arrangement changed = withBellNoteAt(40.0);
    const std::optional<SoundtrackRenderer::Rendering> after = renderer.render(changed);
    ASSERT_TRUE(after);
    const std::size_t note = frameOf(40.0);
    EXPECT_EQ(after->changedFrame, note);
    // From the last checkpoint before the note: within the bar before it.
    EXPECT_LE(after->fromFrame, note);
    EXPECT_GT(after->fromFrame + SoundtrackRenderer::checkpointFrames, note);
    EXPECT_GE(after->fromFrame, frameOf(39.0));

    // The loudest three seconds lie elsewhere (in the finale), so the master keeps its
    // level, and only the limiter's look-ahead reaches back before the note.
    ASSERT_EQ(after->track.makeupGain, before->track.makeupGain);
    const std::size_t differs = firstDifferentFrame(before->track.audio, after->track.audio);
    const auto lookahead = static_cast<std::size_t>(std::lround(LimiterSettings{}.lookaheadSeconds * sampleRate));
    EXPECT_GE(differs + lookahead, note) << "changed at show time " << timeAt(differs) << " s";
    EXPECT_LT(differs, note + sampleRate / 100) << "the note is not heard at once";

    expectSameAsWholeRender(*after, changed);
}

// Changes of every kind the comparison looks for: the render goes on from the last
// checkpoint before the first frame the change reaches, and gives what a whole render of the
// changed song gives. Between two cases the renderer goes back to the committed song, which
// is checked the same way.
TEST(SoundtrackRenderer, EveryKindOfChangeRendersFromBeforeItsFirstFrameAsAWholeRenderWould) {
    struct Case {
        const char* what;
        std::function<void(Arrangement&)> change;
        // The first changed frame lies in [earliest, latest] (show seconds).
        double earliest;
        double latest;
    };
    const Case cases[] = {
        {"the sweep in the pre-roll, before the first checkpoint: a whole render",
         [](Arrangement& song) { song.hits.at(0).velocity = 0.5f; }, -3.0, -3.0},
        {"the bell's fader: a change of the mix is a whole render",
         [](Arrangement& song) { song.mix[index(Lane::Bell)].levelDb -= 1.0f; }, -3.0, -3.0},
        {"the end of the master fade (77 s): the fade runs towards it from 70 s",
         [](Arrangement& song) { song.masterGain = withValue(song.masterGain, 1, 0.1); }, 69.99, 70.0},
        {"the pad's brightness at 55 s, which runs towards it from 27 s: from the start of the pad notes "
         "still sounding at 27 s",
         [](Arrangement& song) {
             Curve& brightness = song.automation[index(Lane::Pad)].brightness;
             brightness = withValue(brightness, 5, 0.3);
         },
         -3.0, 26.9},
        {"the crash at 64 s left out, which moves the later crashes' places in their lane",
         [](Arrangement& song) {
             const auto crash = std::find_if(song.hits.begin(), song.hits.end(),
                                             [](const Hit& h) { return h.lane == Lane::Crash && h.time == 64.0; });
             ASSERT_NE(crash, song.hits.end());
             song.hits.erase(crash);
         },
         64.0, 64.0},
    };
    SoundtrackRenderer renderer;
    ASSERT_TRUE(renderer.render(committedSong()));
    const Soundtrack committed = renderSoundtrack(committedSong());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arrangement changed = committedSong();
        c.change(changed);
        ASSERT_FALSE(changed == committedSong());
        const std::optional<SoundtrackRenderer::Rendering> rendering = renderer.render(changed);
        ASSERT_TRUE(rendering);
        EXPECT_GE(rendering->changedFrame, frameOf(c.earliest));
        EXPECT_LE(rendering->changedFrame, frameOf(c.latest));
        EXPECT_LE(rendering->fromFrame, rendering->changedFrame);
        EXPECT_GT(rendering->fromFrame + SoundtrackRenderer::checkpointFrames, rendering->changedFrame);
        expectSameAsWholeRender(*rendering, changed);

        const std::optional<SoundtrackRenderer::Rendering> back = renderer.render(committedSong());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->changedFrame, rendering->changedFrame);
        EXPECT_TRUE(back->track.audio.left == committed.audio.left && back->track.audio.right == committed.audio.right)
            << "back to the committed song";
    }
}

// A render abandoned half-way has mixed its own song over the mixdown kept from the one
// before; the next render must not take any of that for the song rendered last.
TEST(SoundtrackRenderer, AnAbandonedRenderLeavesNothingOfItsOwnSongInTheNext) {
    SoundtrackRenderer renderer;
    ASSERT_TRUE(renderer.render(committedSong()));

    // Abandoned when it has mixed ten chunks past the note at 40 s.
    int asked = 0;
    const std::optional<SoundtrackRenderer::Rendering> abandoned =
        renderer.render(withBellNoteAt(40.0), [&asked] { return ++asked > 10; });
    EXPECT_FALSE(abandoned);
    EXPECT_EQ(asked, 11);

    // A change after the abandoned one's: the render goes on from no later than where the
    // abandoned one began, and has no bell note at 40 s.
    const Arrangement later = withBellNoteAt(60.0);
    const std::optional<SoundtrackRenderer::Rendering> rendering = renderer.render(later);
    ASSERT_TRUE(rendering);
    EXPECT_EQ(rendering->changedFrame, frameOf(60.0));
    EXPECT_LE(rendering->fromFrame, frameOf(40.0));
    expectSameAsWholeRender(*rendering, later);
}
