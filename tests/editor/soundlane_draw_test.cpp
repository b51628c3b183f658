// The sound lane drawn through a real NanoVG GL3 context on llvmpipe, read back: a click in
// otherwise silent music shows as a peak in its own pixel column, as a bright column of the
// spectrum, and as an onset tick there.
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "editor/scoreediting/soundlane.h"
#include "nanovgtarget.h"
#include "soundsignals.h"

using musicanalysis::AnalysisResult;

namespace {

constexpr int W = 640;
constexpr int H = 200;
const ScreenBox lane{20, 40, 600, 100};
// The lane shows show times [-4, 1), 120 pixel columns a second; the music's first sample
// lies at show time -3, and it lasts 4 s.
constexpr double from = -4.0;
constexpr double to = 1.0;
constexpr double musicStart = -3.0;
constexpr double columnsPerSecond = 120.0;
// The click: inside the pixel column 300 of the lane (its finest waveform bucket starts
// there too).
constexpr double clickWav = 1.5033;
constexpr int clickColumn = 300;
// What the lane is drawn over.
constexpr float clearGrey = 0.5f;

int columnOfShowTime(double show) { return static_cast<int>((show - from) * columnsPerSecond); }

std::shared_ptr<const AnalysisResult> clickResult() {
    DecodedSound sound = soundsignals::silence(4.0);
    soundsignals::addClick(sound, clickWav);
    auto result = std::make_shared<AnalysisResult>();
    std::string failure;
    result->waveform =
        std::make_shared<const musicanalysis::WaveformSummary>(*musicanalysis::WaveformSummary::of(sound));
    result->spectrum =
        std::make_shared<const musicanalysis::Spectrogram>(*musicanalysis::Spectrogram::of(sound, failure));
    result->onsets = std::make_shared<const std::vector<double>>(*musicanalysis::detectOnsets(sound, failure));
    result->sound = std::make_shared<const DecodedSound>(std::move(sound));
    result->complete = true;
    return result;
}

class SoundLaneDrawTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        target = std::make_unique<NanoVgTarget>(W, H);
        ASSERT_TRUE(target->ready());
        soundLane = std::make_unique<SoundLane>(target->context());
    }
    void TearDown() override {
        soundLane.reset();
        target.reset();
    }
    void render(const AnalysisResult* result, double shift = 0.0) {
        pixels = target->render({clearGrey, clearGrey, clearGrey},
                                [&] { soundLane->draw(lane, from + shift, to + shift, musicStart, result); });
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Red, green, blue at window coordinates (y down).
    std::array<float, 3> at(int x, int y) const {
        const size_t i = (static_cast<size_t>(H - 1 - y) * W + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    bool cleared(int x, int y) const {
        const auto c = at(x, y);
        return std::abs(c[0] - clearGrey) < 0.02f && std::abs(c[1] - clearGrey) < 0.02f &&
               std::abs(c[2] - clearGrey) < 0.02f;
    }
    // Pixels of the lane's pixel column `column` that are drawn on (not the grey below).
    int drawnIn(int column, int fromRow = 0, int rows = static_cast<int>(lane.h)) const {
        int count = 0;
        for (int y = static_cast<int>(lane.y) + fromRow; y < static_cast<int>(lane.y) + fromRow + rows; ++y)
            if (!cleared(static_cast<int>(lane.x) + column, y)) ++count;
        return count;
    }
    // The onset ticks' green, along the lane's top rows.
    bool tickAt(int column) const {
        const auto c = at(static_cast<int>(lane.x) + column, static_cast<int>(lane.y) + 3);
        return c[1] > c[0] + 0.15f && c[1] > c[2] + 0.1f;
    }
    float brightness(int column) const {
        float sum = 0.0f;
        for (int y = static_cast<int>(lane.y) + 30; y < static_cast<int>(lane.y + lane.h); ++y) {
            const auto c = at(static_cast<int>(lane.x) + column, y);
            sum += c[0] + c[1] + c[2];
        }
        return sum;
    }

    std::unique_ptr<NanoVgTarget> target;
    std::unique_ptr<SoundLane> soundLane;
    std::vector<float> pixels;
};

TEST_F(SoundLaneDrawTest, TheClickIsATallPeakInItsColumnAndSilenceAThinLine) {
    ASSERT_EQ(columnOfShowTime(musicStart + clickWav), clickColumn);
    const auto result = clickResult();
    render(result.get());
    // The click reaches near full scale both ways.
    EXPECT_GE(drawnIn(clickColumn), 70);
    // Silent music: a line a pixel or two thick across the middle.
    for (int column : {130, 200, 290, 310, 450, 599}) {
        EXPECT_LE(drawnIn(column), 3) << "column " << column;
        EXPECT_GE(drawnIn(column, 48, 4), 1) << "column " << column;
    }
    // Before the music's first sample: nothing at all.
    for (int column : {0, 60, 115}) EXPECT_EQ(drawnIn(column), 0) << "column " << column;
    // Nothing outside the lane.
    for (int x = 0; x < W; x += 5) {
        EXPECT_TRUE(cleared(x, static_cast<int>(lane.y) - 1));
        EXPECT_TRUE(cleared(x, static_cast<int>(lane.y + lane.h)));
    }
}

TEST_F(SoundLaneDrawTest, OnsetTicksSitAtTheClicksColumn) {
    const auto result = clickResult();
    ASSERT_EQ(result->onsets->size(), 1u);
    for (SoundLane::Mode mode : {SoundLane::Mode::Waveform, SoundLane::Mode::Spectrum}) {
        soundLane->setMode(mode);
        render(result.get());
        std::vector<int> ticks;
        for (int column = 0; column < static_cast<int>(lane.w); ++column)
            if (tickAt(column)) ticks.push_back(column);
        ASSERT_FALSE(ticks.empty());
        for (int column : ticks) EXPECT_LE(std::abs(column - clickColumn), 1) << "a tick at column " << column;
        // The tick is short: the lane's lower part has none of its green.
        const auto low = at(static_cast<int>(lane.x) + ticks.front(), static_cast<int>(lane.y + lane.h) - 5);
        EXPECT_FALSE(low[1] > low[0] + 0.15f && low[1] > low[2] + 0.1f);
    }
}

TEST_F(SoundLaneDrawTest, TheSpectrumIsAnotherPictureWithTheClickBrightAndFollowsTheSpan) {
    const auto result = clickResult();
    render(result.get());
    const std::vector<float> waveform = pixels;
    soundLane->toggleMode();
    ASSERT_EQ(soundLane->mode(), SoundLane::Mode::Spectrum);
    render(result.get());
    const std::vector<float> spectrum = pixels;
    // The spectrum covers the music's part of the lane, where the waveform left it grey.
    int differing = 0;
    for (size_t i = 0; i < waveform.size(); i += 4)
        if (std::abs(waveform[i] - spectrum[i]) + std::abs(waveform[i + 2] - spectrum[i + 2]) > 0.1f) ++differing;
    EXPECT_GT(differing, static_cast<int>(0.6f * lane.w * lane.h));
    // Silence is dark; the click's column lights up.
    EXPECT_LT(brightness(450), 0.5f * brightness(clickColumn));
    EXPECT_LT(brightness(150), 0.5f * brightness(clickColumn));
    // Before the music, nothing.
    EXPECT_EQ(drawnIn(60), 0);

    // The same again draws the same picture; the span half a second on moves the click 60
    // columns to the left.
    render(result.get());
    EXPECT_EQ(pixels, spectrum);
    render(result.get(), 0.5);
    EXPECT_LT(brightness(450), 0.5f * brightness(clickColumn - 60));
    EXPECT_LT(brightness(clickColumn), 0.5f * brightness(clickColumn - 60));
}

TEST_F(SoundLaneDrawTest, DrawsOnlyWhatIsPublished) {
    auto partial = std::make_shared<AnalysisResult>(*clickResult());
    partial->onsets.reset();
    partial->spectrum.reset();
    // No spectrum yet: the waveform stands in for it; no onsets: no ticks.
    soundLane->setMode(SoundLane::Mode::Spectrum);
    render(partial.get());
    EXPECT_GE(drawnIn(clickColumn), 70);
    EXPECT_LE(drawnIn(450), 3);
    EXPECT_FALSE(tickAt(clickColumn));
    // Nothing published, or no music: nothing drawn.
    partial->waveform.reset();
    render(partial.get());
    render(nullptr);
    for (int column = 0; column < static_cast<int>(lane.w); column += 7) EXPECT_EQ(drawnIn(column), 0);
}

TEST(SoundLane, NearestOnsetIsInShowTime) {
    AnalysisResult result;
    EXPECT_FALSE(nearestOnset(&result, -3.0, 1.0, 10.0));
    EXPECT_FALSE(nearestOnset(nullptr, -3.0, 1.0, 10.0));
    result.onsets = std::make_shared<const std::vector<double>>(std::vector<double>{1.0, 4.0});
    // WAV 1 and 4 are show times -2 and 1.
    EXPECT_EQ(nearestOnset(&result, -3.0, -1.9, 0.2), -2.0);
    EXPECT_EQ(nearestOnset(&result, -3.0, 0.7, 0.5), 1.0);
    EXPECT_FALSE(nearestOnset(&result, -3.0, -0.5, 1.0));
    EXPECT_EQ(nearestOnset(&result, 0.0, 1.1, 0.2), 1.0);
}

}  // namespace
