// The editor's clock policy as tables of readings: the timer and the music handed in, the
// show time of the next frame expected.
#include "editor/transport/transport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "timeline/timeline.h"

namespace {

MusicReading music(double heard, bool started = true, double end = timeline::showEnd, bool playing = true) {
    return MusicReading{playing, started, heard, end};
}

// One reading: the timer, what the music says (nothing: no music), and the show time the
// clock should give.
struct Reading {
    double timer;
    std::optional<MusicReading> music;
    double expected;
};

struct ClockCase {
    std::string name;
    // What happens before the readings, on a transport paused at 10 s at timer 100.
    std::function<void(Transport&)> before;
    std::vector<Reading> readings;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

class ClockPolicy : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockPolicy, GivesTheExpectedShowTimes) {
    Transport transport(10.0, 100.0);
    GetParam().before(transport);
    for (size_t k = 0; k < GetParam().readings.size(); ++k) {
        const Reading& r = GetParam().readings[k];
        EXPECT_DOUBLE_EQ(transport.clockTime(r.timer, r.music), r.expected) << "reading " << k << " at timer " << r.timer;
    }
}

const auto play = [](double timer) { return [timer](Transport& t) { t.setPlaying(true, timer); }; };

INSTANTIATE_TEST_SUITE_P(
    Readings, ClockPolicy,
    ::testing::Values(
        ClockCase{"PausedStandsStill", [](Transport&) {},
                  {{100.0, std::nullopt, 10.0}, {105.0, std::nullopt, 10.0}, {110.0, music(30.0), 10.0}}},
        ClockCase{"PlayingWithoutMusicFollowsTheTimer", play(100.0),
                  {{100.0, std::nullopt, 10.0}, {100.5, std::nullopt, 10.5}, {103.25, std::nullopt, 13.25}}},
        ClockCase{"TheMusicIsTheClockOnceWhatIsHeardReachesTheStart", play(100.0),
                  // Heard still before the start (the device plays what it held): the picture
                  // waits; then the music leads, also when it runs a little slower.
                  {{100.1, music(9.9), 10.0}, {100.2, music(10.0), 10.0}, {100.4, music(10.15), 10.15},
                   {101.0, music(10.7), 10.7}}},
        ClockCase{"ADeviceThatTakesNothingIsLeftBehindAfterTheWait", play(100.0),
                  {{100.1, music(10.0, false), 10.0},
                   {100.29, music(10.0, false), 10.0},
                   // Past the wait the timer carries the show.
                   {100.5, music(10.0, false), 10.5},
                   {101.0, music(10.0, false), 11.0}}},
        ClockCase{"AStalledDeviceHoldsThePicture", play(100.0),
                  // Caught up, the music stays the clock even when it stops moving.
                  {{100.1, music(10.05), 10.05}, {101.0, music(10.05), 10.05}, {102.0, music(10.4), 10.4}}},
        ClockCase{"PastTheSoundtracksEndTheTimerCarriesOn",
                  [](Transport& t) {
                      t.moveTo(70.0, 100.0);
                      t.setPlaying(true, 100.0);
                  },
                  {{100.5, music(70.5, true, 75.0), 70.5},
                   {105.0, music(75.0, true, 75.0), 75.0},
                   {107.0, music(75.0, true, 75.0), 77.0}}},
        ClockCase{"AMoveStartsTheReckoningAgainAndTheMusicMustCatchUp",
                  [](Transport& t) {
                      t.setPlaying(true, 100.0);
                      t.moveTo(40.0, 102.0);
                  },
                  // What is heard is still the old place: the picture waits at 40, then the
                  // timer leads from there until the music arrives.
                  {{102.1, music(12.0), 40.0}, {102.5, music(12.0, false), 40.5}, {102.6, music(40.2), 40.2}}},
        ClockCase{"PausingAndPlayingAgainContinueFromTheTimeShown",
                  [](Transport& t) {
                      t.setPlaying(true, 100.0);
                      t.shown(12.0);
                      t.setPlaying(false, 102.0);
                      t.setPlaying(true, 110.0);
                  },
                  {{110.0, std::nullopt, 12.0}, {111.0, std::nullopt, 13.0}}},
        ClockCase{"AMusicThatIsPausedDoesNotCount", play(100.0),
                  {{100.5, music(50.0, true, timeline::showEnd, false), 10.5}}},
        ClockCase{"AGoneDeviceHandsTheClockToTheTimerFromWhereTheMusicWas",
                  [](Transport& t) {
                      // The music leads 0.3 s behind the timer's reckoning, then its device goes.
                      t.setPlaying(true, 100.0);
                      t.clockTime(100.2, music(10.0));
                      t.shown(t.clockTime(101.0, music(10.7)));
                      t.musicGone(101.2, music(10.85));
                  },
                  {{101.2, std::nullopt, 10.85}, {102.2, std::nullopt, 11.85}}},
        ClockCase{"AGoneDeviceWhileThePictureWaitsForTheMusicStartsTheTimerThere",
                  [](Transport& t) {
                      t.setPlaying(true, 100.0);
                      t.musicGone(100.1, music(9.9));
                  },
                  {{100.1, std::nullopt, 10.0}, {100.6, std::nullopt, 10.5}}},
        ClockCase{"AGoneDeviceNeverTakesThePictureBackBehindTheTimeShown",
                  [](Transport& t) {
                      t.setPlaying(true, 100.0);
                      t.clockTime(100.2, music(10.0));
                      t.shown(10.5);
                      t.musicGone(100.5, music(10.3));
                  },
                  {{100.5, std::nullopt, 10.5}, {101.0, std::nullopt, 11.0}}}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

struct FrameCase {
    std::string name;
    bool playing;
    std::optional<timegrid::LoopSpan> loop;
    double shown;
    double clock;
    double expected;
    bool wrapped;
    bool ended;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class FramePolicy : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramePolicy, FoldsHoldsAndEnds) {
    const FrameCase& c = GetParam();
    Transport transport(c.shown, 0.0);
    transport.setLoop(c.loop);
    transport.setPlaying(c.playing, 0.0);
    const Transport::Frame frame = transport.frameFor(c.clock);
    EXPECT_DOUBLE_EQ(frame.time, c.expected);
    EXPECT_EQ(frame.wrapped, c.wrapped);
    EXPECT_EQ(frame.ended, c.ended);
}

const timegrid::LoopSpan bar5{12.0, 15.0};

INSTANTIATE_TEST_SUITE_P(
    Frames, FramePolicy,
    ::testing::Values(FrameCase{"PlayingForward", true, std::nullopt, 20.0, 20.04, 20.04, false, false},
                      FrameCase{"NeverBackwardsWhilePlaying", true, std::nullopt, 20.0, 19.98, 20.0, false, false},
                      FrameCase{"PausedAnyTime", false, std::nullopt, 20.0, 5.0, 5.0, false, false},
                      FrameCase{"InsideTheLoop", true, bar5, 13.0, 13.5, 13.5, false, false},
                      FrameCase{"IntoTheLoopsNextRepetition", true, bar5, 14.95, 15.05, 12.05, true, false},
                      FrameCase{"ALittleBehindInTheLoopHolds", true, bar5, 13.0, 12.99, 13.0, false, false},
                      // Just started at the loop's start, the music heard a little behind it:
                      // the picture holds, neither jumping to the loop's end nor wrapping.
                      FrameCase{"ALittleBeforeTheLoopsStartHolds", true, bar5, 12.0, 11.9, 12.0, false, false},
                      FrameCase{"TheEndOfTheShow", true, std::nullopt, 79.98, 80.02, timeline::showEnd, false, true},
                      FrameCase{"ExactlyTheEndStillEnds", true, std::nullopt, 79.98, 80.0, 80.0, false, true},
                      FrameCase{"PausedPastTheEndIsNoEnd", false, std::nullopt, 79.0, 79.5, 79.5, false, false}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
