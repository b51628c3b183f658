// The editor and its score file on llvmpipe: a file changed on disk while there are unsaved
// edits leaves the edits in place and says so, and Ctrl+R reads it as one undo step; a
// missing or broken file at start-up leaves the built-in score playing, and the readout
// says which score plays.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "glcontext.h"
#include "logcapture.h"
#include "score/compiledscore.h"
#include "score/scorefile.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr const char* noMusic = "tests\\editor\\no-such-track.wav";

// An editor's safe save: a temporary file renamed over the original.
void saveByRename(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".swp";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, path);
}

float uniformOf(const Shader& shader, const std::string& name) {
    float value = -12345.0f;
    const GLint location = glGetUniformLocation(shader.programId, name.c_str());
    if (location >= 0) glGetUniformfv(shader.programId, location, &value);
    return value;
}

// The committed score with A0's last key and B0's last key given other values: at 33.25 s
// both channels sample differently from the committed score.
Score otherScore() {
    Score score = compiledScore();
    score.channelsA[0].keys.back().key.value = 3.0f;
    score.channelsB[0].keys.back().key.value = 100.0f;
    return score;
}

bool logged(const LogCapture& log, const std::string& text) {
    const std::vector<CapturedRecord>& records = log.records();
    return std::any_of(records.begin(), records.end(),
                       [&text](const CapturedRecord& r) { return r.message.find(text) != std::string::npos; });
}

class ScorePromisesTest : public ::testing::Test {
protected:
    // Opens the editor paused at `at` on the score file in the scratch folder, which the
    // test wrote (or left missing); false when no window could be had.
    bool open(double at) {
        EditorOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.at = at;
        editor = std::make_unique<Editor>(options, "data\\shaders", noMusic, 2.0, scorePath().string());
        if (!editor->production().initialized) return false;
        editor->finishSeek();
        return true;
    }
    void TearDown() override { editor.reset(); }
    fs::path scorePath() const { return files.path() / "score.txt"; }
    void key(int code, int mods = 0) { editor->onKey(code, 0, GLFW_PRESS, mods); }
    const Score& documentScore() const { return editor->document().score(); }

    TempDir files;
    std::unique_ptr<Editor> editor;
};

TEST_F(ScorePromisesTest, AFileChangedUnderUnsavedEditsKeepsThemAndCtrlRReadsItAsOneUndoStep) {
    files.write("score.txt", printScore(compiledScore()));
    ASSERT_TRUE(open(12.0));
    // An edit: a key of A1 (exposure) at the playhead, 2 from its slider.
    key(GLFW_KEY_T);
    key(GLFW_KEY_DOWN);
    editor->production().ui->sliders[1]->value = 2.0f;
    key(GLFW_KEY_I);
    const Score edited = documentScore();
    ASSERT_NE(edited, compiledScore());
    ASSERT_TRUE(editor->document().unsaved());

    // Another hand writes the file meanwhile.
    LogCapture log;
    const Score disk = otherScore();
    saveByRename(scorePath(), printScore(disk));
    const std::string notice = "The score file changed on disk; the unsaved edits are kept";
    const auto saved = std::chrono::steady_clock::now();
    // The bound only keeps a change that is never noticed from hanging the suite.
    do {
        editor->frame();
    } while (!logged(log, notice) && std::chrono::steady_clock::now() - saved < std::chrono::seconds(60));
    EXPECT_TRUE(logged(log, notice));
    EXPECT_EQ(documentScore(), edited);
    EXPECT_EQ(editor->score(), edited) << "the edits go on playing";
    EXPECT_EQ(editor->scoreState(), "score file, unsaved");

    // Ctrl+R: the file's score plays and is the saved one; Ctrl+Z gives the edits back.
    key(GLFW_KEY_R, GLFW_MOD_CONTROL);
    EXPECT_EQ(documentScore(), disk);
    EXPECT_EQ(editor->score(), disk);
    EXPECT_FALSE(editor->document().unsaved());
    EXPECT_FALSE(editor->recordingArmed()) << "Ctrl+R is not R";
    key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
    EXPECT_EQ(documentScore(), edited);
    EXPECT_EQ(editor->score(), edited);
    EXPECT_TRUE(editor->document().unsaved());
    // With nothing new on disk Ctrl+R changes nothing.
    key(GLFW_KEY_R, GLFW_MOD_CONTROL);
    EXPECT_EQ(documentScore(), edited);
}

struct StartCase {
    const char* name;
    // The file's text; nothing for no file.
    std::optional<std::string> text;
    // The score that plays.
    Score plays;
    bool fromFile;
    bool errors;
    std::string readout;
};

std::vector<StartCase> startCases() {
    const std::string other = printScore(otherScore());
    return {
        {"missing", std::nullopt, compiledScore(), false, false, "built-in score"},
        // The broken file's readable part would play otherScore: none of it is taken.
        {"broken", other + "\nchannel A0 \"again\"\n  1 1 lin\n", compiledScore(), false, true,
         "built-in score, score errors"},
        {"good", other, otherScore(), true, false, "score file"},
    };
}

TEST_F(ScorePromisesTest, WithoutAReadableFileTheBuiltInScorePlaysAndTheReadoutSaysWhich) {
    const double at = 33.25;
    for (const StartCase& c : startCases()) {
        SCOPED_TRACE(c.name);
        editor.reset();
        fs::remove(scorePath());
        if (c.text) files.write("score.txt", *c.text);
        ASSERT_TRUE(open(at));
        EXPECT_EQ(editor->scoreFromFile(), c.fromFile);
        EXPECT_EQ(!editor->scoreErrors().empty(), c.errors);
        EXPECT_EQ(editor->scoreState(), c.readout);
        EXPECT_EQ(editor->score(), c.plays);
        EXPECT_EQ(documentScore(), c.plays);
        // What plays, sampled: layer A in the sliders, layer B in the second pass's uniforms.
        for (int k = 0; k < scoreChannelCount; ++k) {
            EXPECT_EQ(editor->production().ui->sliders[static_cast<size_t>(k)]->value,
                      sampleChannel(c.plays.channelsA[static_cast<size_t>(k)], static_cast<float>(at)))
                << "A" << k;
            EXPECT_EQ(uniformOf(editor->production().mapShaderB, "slider" + std::to_string(k)),
                      sampleChannel(c.plays.channelsB[static_cast<size_t>(k)], static_cast<float>(at)))
                << "B" << k;
        }
    }
    // The cases differ where they are sampled, so the comparisons above tell them apart.
    EXPECT_NE(sampleChannel(otherScore().channelsA[0], static_cast<float>(at)),
              sampleChannel(compiledScore().channelsA[0], static_cast<float>(at)));
    EXPECT_NE(sampleChannel(otherScore().channelsB[0], static_cast<float>(at)),
              sampleChannel(compiledScore().channelsB[0], static_cast<float>(at)));
}

}  // namespace
