// The shaders read the song's instrument levels in the "InstrumentLevels" block: the block
// holds the level table's values at the show time "AppInfo" holds, a program that includes
// instrumentlevels.glsl reads each member where the upload put it, and the README's line
// for a light that follows the kick compiles and does follow it.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "globject/gpublocks.h"
#include "main/demo.h"
#include "main/showrenderer.h"
#include "score/compiledlevels.h"
#include "shaderpreprocessor/shaderpreprocessor.h"
#include "synth/arrangement.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr double kRate = 10.0;
// Where the test programs write what they read.
constexpr GLuint kOutputBinding = 7;

struct Show {
    Show() {
        demo = std::make_unique<Demo>(kWidth, kHeight, "instrument levels test", false);
        if (demo->initialized) renderer = std::make_unique<ShowRenderer>(*demo, kRate);
    }
    ~Show() {
        renderer.reset();
        demo.reset();
    }
    std::unique_ptr<Demo> demo;
    std::unique_ptr<ShowRenderer> renderer;
};

float heldShowTime(const Demo& demo) {
    gpu::AppInfo info{};
    glGetNamedBufferSubData(demo.appInfoBuffer, 0, sizeof info, &info);
    return info.showTime;
}

// The kick's loudest moment in the first beat of the groove (bar 4, from show time 9).
double kickPeak() {
    const LevelTable& table = compiledLevels();
    double best = 9.0;
    for (double t = 9.0; t < 9.1; t += 0.001) {
        if (table.at(t)[0] > table.at(best)[0]) best = t;
    }
    return best;
}

// A compute program of one invocation: instrumentlevels.glsl as the preprocessor expands
// it, then `body`, which writes into the storage block "Out" at kOutputBinding. 0 when it
// does not build (the log says why).
GLuint buildProgram(const std::string& declarations, const std::string& body) {
    std::vector<std::string> lines;
    if (!loadShaderSource(lines, "data\\shaders\\instrumentlevels.glsl", {})) return 0;
    std::string source = "#version 450\nlayout(local_size_x = 1) in;\n";
    for (const std::string& line : lines) source += line + "\n";
    source += "layout(std430, binding = " + std::to_string(kOutputBinding) + ") buffer Out { " + declarations +
              " } o;\nvoid main() {\n" + body + "\n}\n";
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        std::array<char, 4096> log{};
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        ADD_FAILURE() << log.data() << "\n" << source;
        glDeleteShader(shader);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Runs `program` once with the blocks as the frame left them bound, and reads `count`
// floats of what it wrote.
std::vector<float> run(GLuint program, size_t count) {
    std::vector<float> out(count, -1.0f);
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(count * sizeof(float)), out.data(), 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kOutputBinding, buffer);
    glUseProgram(program);
    glDispatchCompute(1, 1, 1);
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glGetNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(count * sizeof(float)), out.data());
    glDeleteBuffers(1, &buffer);
    return out;
}

// The line of the README's example that lights up with the kick.
std::string readmeLine() {
    std::ifstream in("README.md");
    for (std::string line; std::getline(in, line);) {
        if (line.find("level.kick") != std::string::npos && line.find(';') != std::string::npos) return line;
    }
    return "";
}

}  // namespace

TEST(InstrumentLevels, TheBlockHoldsTheTablesLevelsAndShadersReadThemThere) {
    Show show;
    ASSERT_TRUE(show.demo->initialized);
    std::string body;
    for (size_t k = 0; k < synth::laneCount; ++k) {
        body += "o.v[" + std::to_string(k) + "] = level." + synth::laneName(static_cast<synth::Lane>(k)) + ";\n";
    }
    const GLuint reader = buildProgram("float v[" + std::to_string(synth::laneCount) + "];", body);
    ASSERT_NE(reader, 0u);
    // In show order (the renderer only steps forward): the pad swelling in the pre-roll, a
    // kick at its peak, the bells of the calm part, and the silent end.
    for (const double time : {-2.2, kickPeak(), 30.2, 79.9}) {
        SCOPED_TRACE("show time " + std::to_string(time));
        bool inspected = false;
        ASSERT_TRUE(show.renderer->renderAt(time, [&] {
            inspected = true;
            const float held = heldShowTime(*show.demo);
            ASSERT_EQ(held, static_cast<float>(time));
            const std::array<float, instrumentCount> expected = compiledLevels().at(held);
            GLint bound = 0;
            glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, gpu::instrumentLevelsBinding, &bound);
            EXPECT_EQ(static_cast<GLuint>(bound), show.demo->instrumentLevelsBuffer);
            gpu::InstrumentLevels block{};
            glGetNamedBufferSubData(show.demo->instrumentLevelsBuffer, 0, sizeof block, &block);
            const std::vector<float> read = run(reader, synth::laneCount);
            for (size_t k = 0; k < instrumentCount; ++k) {
                EXPECT_EQ(block.levels[k], expected[k]) << synth::laneName(static_cast<synth::Lane>(k));
                EXPECT_EQ(read[k], expected[k]) << synth::laneName(static_cast<synth::Lane>(k));
            }
            if (time == kickPeak()) {
                EXPECT_GT(block.levels[0], 0.5f);
            }
        }));
        ASSERT_TRUE(inspected);
    }
    glDeleteProgram(reader);
}

TEST(InstrumentLevels, TheReadmesLightFollowsTheKick) {
    const std::string line = readmeLine();
    ASSERT_FALSE(line.empty()) << "README.md has no line with level.kick";
    Show show;
    ASSERT_TRUE(show.demo->initialized);
    // The pixel right at the light.
    const GLuint program =
        buildProgram("vec4 result;", "vec4 color = vec4(0.0);\nvec2 p = vec2(0.3, 0.4);\nvec2 light = p;\n" + line +
                                         "\no.result = color;");
    ASSERT_NE(program, 0u);
    // In the pre-roll before the first kick, and at the kick's peak.
    for (const double time : {-2.2, kickPeak()}) {
        SCOPED_TRACE("show time " + std::to_string(time));
        ASSERT_TRUE(show.renderer->renderAt(time, [&] {
            const float kick = compiledLevels().at(heldShowTime(*show.demo))[0];
            const std::vector<float> color = run(program, 4);
            EXPECT_FLOAT_EQ(color[0], kick);
            EXPECT_FLOAT_EQ(color[1], 0.8f * kick);
            EXPECT_FLOAT_EQ(color[2], 0.6f * kick);
            if (time < 0.0) {
                EXPECT_EQ(kick, 0.0f);
            }
        }));
    }
    glDeleteProgram(program);
}
