// The analysis off the frame loop: results published part by part in order, new music
// replacing the old at once, and the worker letting go of the music it was given.
#include "musicanalysis/musicanalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "soundsignals.h"

using musicanalysis::AnalysisResult;
using musicanalysis::MusicAnalysis;

namespace {

std::shared_ptr<const DecodedSound> shared(DecodedSound sound) {
    return std::make_shared<const DecodedSound>(std::move(sound));
}

// Polls `analysis` as a frame loop would, every millisecond, until its result is complete,
// calling `seen` with every result that differs from the one before.
void pollUntilComplete(const MusicAnalysis& analysis,
                       const std::function<void(const std::shared_ptr<const AnalysisResult>&)>& seen) {
    std::shared_ptr<const AnalysisResult> last;
    for (;;) {
        std::shared_ptr<const AnalysisResult> now = analysis.result();
        if (now != last) {
            seen(now);
            last = now;
        }
        if (now && now->complete) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The set-up the owner gives (the editor lowers the worker's priority) runs on the worker,
// once, not on the thread that owns the analysis.
TEST(MusicAnalysis, RunsTheOwnersSetUpOnceOnTheWorker) {
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    {
        MusicAnalysis analysis([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
        analysis.start(shared(soundsignals::clickTrack(120.0, 0.25, 2.0)));
        pollUntilComplete(analysis, [](const std::shared_ptr<const AnalysisResult>&) {});
        analysis.start(shared(soundsignals::clickTrack(100.0, 0.25, 2.0)));
        pollUntilComplete(analysis, [](const std::shared_ptr<const AnalysisResult>&) {});
    }
    EXPECT_EQ(runs.load(), 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(MusicAnalysis, PublishesThePartsInOrderUntilComplete) {
    const auto sound = shared(soundsignals::clickTrack(120.0, 0.25, 20.0));
    MusicAnalysis analysis;
    EXPECT_EQ(analysis.result(), nullptr);
    analysis.start(sound);
    const std::shared_ptr<const AnalysisResult> first = analysis.result();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sound, sound);

    int results = 0;
    double progress = 0.0;
    pollUntilComplete(analysis, [&](const std::shared_ptr<const AnalysisResult>& r) {
        ++results;
        ASSERT_TRUE(r);
        EXPECT_EQ(r->sound, sound);
        // Each part only after the ones before it.
        EXPECT_TRUE(!r->spectrum || r->waveform);
        EXPECT_TRUE(!r->onsets || r->spectrum);
        EXPECT_TRUE(!r->tempo || (r->onsets && r->complete));
        const double now = analysis.progress();
        EXPECT_GE(now, progress);
        progress = now;
    });
    // The empty result, then one per part at least (the poll may miss some in between).
    EXPECT_GE(results, 2);
    const std::shared_ptr<const AnalysisResult> last = analysis.result();
    EXPECT_EQ(analysis.progress(), 1.0);
    EXPECT_TRUE(last->failures.empty());
    ASSERT_TRUE(last->waveform && last->spectrum && last->onsets && last->tempo);
    EXPECT_EQ(last->waveform->frames(), sound->frames());
    EXPECT_EQ(last->onsets->size(), 40u);
    EXPECT_NEAR(last->tempo->beatsPerMinute(), 120.0, 0.5);
}

TEST(MusicAnalysis, NewMusicReplacesTheOldAtOnceAndNothingOfTheOldComesBack) {
    const auto longer = shared(soundsignals::clickTrack(100.0, 0.1, 120.0));
    const auto shorter = shared(soundsignals::clickTrack(128.0, 0.3, 10.0));
    MusicAnalysis analysis;
    analysis.start(longer);
    // Let the work on the first get going.
    while (analysis.progress() == 0.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    analysis.start(shorter);
    EXPECT_EQ(analysis.result()->sound, shorter);
    EXPECT_FALSE(analysis.result()->waveform);
    EXPECT_LT(analysis.progress(), 0.5);
    pollUntilComplete(analysis, [&](const std::shared_ptr<const AnalysisResult>& r) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->sound, shorter);
    });
    const std::shared_ptr<const AnalysisResult> last = analysis.result();
    ASSERT_TRUE(last->waveform && last->tempo);
    EXPECT_EQ(last->waveform->frames(), shorter->frames());
    EXPECT_NEAR(last->tempo->beatsPerMinute(), 128.0, 0.5);
    // The first music's work and results are let go of: only this test holds it.
    EXPECT_EQ(longer.use_count(), 1);
}

TEST(MusicAnalysis, NoMusicClearsTheResult) {
    MusicAnalysis analysis;
    analysis.start(shared(soundsignals::clickTrack(120.0, 0.0, 30.0)));
    analysis.start(nullptr);
    EXPECT_EQ(analysis.result(), nullptr);
    EXPECT_EQ(analysis.progress(), 0.0);
    // It starts again with the next.
    const auto next = shared(soundsignals::clickTrack(120.0, 0.0, 5.0));
    analysis.start(next);
    pollUntilComplete(analysis, [](const std::shared_ptr<const AnalysisResult>&) {});
    EXPECT_EQ(analysis.result()->sound, next);
}

TEST(MusicAnalysis, PartsThatFailSayWhyAndTheRestIsThere) {
    MusicAnalysis analysis;
    analysis.start(shared(soundsignals::silence(5.0)));
    pollUntilComplete(analysis, [](const std::shared_ptr<const AnalysisResult>&) {});
    const std::shared_ptr<const AnalysisResult> result = analysis.result();
    EXPECT_TRUE(result->waveform && result->spectrum && result->onsets);
    EXPECT_TRUE(result->onsets->empty());
    EXPECT_FALSE(result->tempo);
    ASSERT_EQ(result->failures.size(), 1u);
    EXPECT_EQ(result->failures[0].rfind("tempo: no steady beat", 0), 0u) << result->failures[0];
}

TEST(MusicAnalysis, DestroyedWhileBusyStopsTheWorkAndLetsGoOfTheMusic) {
    const auto sound = shared(soundsignals::clickTrack(120.0, 0.0, 180.0));
    {
        MusicAnalysis analysis;
        analysis.start(sound);
        while (analysis.progress() == 0.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_LT(analysis.progress(), 1.0);
    }
    EXPECT_EQ(sound.use_count(), 1);
}

}  // namespace
