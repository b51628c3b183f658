// Authoring builds on llvmpipe: a failed rebuild leaves the last good program running with its
// uniforms and block bindings, and every load reports its problems in compiler form and the
// files it read.

#include "shader/shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "glcontext.h"
#include "logcapture.h"
#include "tempdir.h"

namespace {

// Mesa offers a program binary format only while its shader cache is on, which a machine's
// settings (or a home folder it cannot write) may turn off. This binary gets a cache folder
// of its own, switched on before the first context is made (before any test), so that the
// copy from a binary really runs here and nothing lands in the user's cache.
class OwnShaderCache : public ::testing::Environment {
public:
    void SetUp() override {
        cache = std::make_unique<TempDir>();
        setenv("MESA_SHADER_CACHE_DIR", cache->path().c_str(), 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
    }
    // The context lives until the binary exits and may still write to the folder; what it
    // writes afterwards is lost with the folder, which is all a cache loses.
    void TearDown() override { cache.reset(); }

private:
    std::unique_ptr<TempDir> cache;
};

[[maybe_unused]] ::testing::Environment* const ownShaderCache =
    ::testing::AddGlobalTestEnvironment(new OwnShaderCache);

// Two levels of includes under the fragment stage: color.frag.glsl -> scene.glsl ->
// parts/paint.glsl, whose line 3 is the one the tests break.
const std::string colorFrag =
    "#version 450\n#include \"scene.glsl\"\nout vec4 fragColor;\n"
    "void main() { fragColor = vec4(paint(), 1.0); }\n";
const std::string sceneGlsl = "// scene\n#include \"parts\\paint.glsl\"\n";
const std::string paintGood = "uniform vec3 uColor;\n\nvec3 paint() { return uColor; }\n";
const std::string paintBroken = "uniform vec3 uColor;\n\nvec3 paint() { return uColor * undefinedThing; }\n";
const std::string paintRed = "uniform vec3 uColor;\n\nvec3 paint() { return vec3(1.0, 0.0, 0.0); }\n";

const std::string blocksComp = R"(#version 450
layout(local_size_x = 1) in;
layout(std140) uniform AppInfo { vec4 info; };
layout(std430) buffer GameState { vec4 state[]; };
void main() { state[0] = info * 2.0; }
)";

// Draws one full-screen point with `shader` into a 4 x 4 float target and returns the
// colour of its first pixel.
std::vector<float> drawnColor(const Shader& shader) {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA32F, 4, 4);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, 4, 4);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    if (shader.isValid) glUseProgram(shader.programId);
    glDrawArrays(GL_POINTS, 0, 1);
    std::vector<float> pixels = readPixelsRgba32f(0, 0, 4, 4);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return std::vector<float>(pixels.begin(), pixels.begin() + 4);
}

class LastGoodTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        saved = shaderDirectory;
        dir = tmp.path().string();
        std::replace(dir.begin(), dir.end(), '/', '\\');
        shaderDirectory = dir;
        write({{"color.vert.glsl", pointVertexSource},
               {"color.geo.glsl", quadGeometrySource},
               {"color.frag.glsl", colorFrag},
               {"scene.glsl", sceneGlsl},
               {"parts/paint.glsl", paintGood}});
        glGetError();
    }
    void TearDown() override {
        glUseProgram(0);
        shaderDirectory = saved;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void write(const std::map<std::string, std::string>& files) {
        for (const auto& [relative, content] : files) tmp.write(relative, content);
    }
    // A file of the fixture in the form messages show.
    std::string shown(const std::string& relative) const { return (tmp.path() / relative).string(); }

    TempDir tmp;
    std::string dir;
    std::string saved;
};

TEST_F(LastGoodTest, BrokenIncludeKeepsTheProgramAndItsUniformsUntilFixed) {
    Shader shader("color");
    shader.keepLastGood = true;
    StreamCapture err(std::cerr);
    shader.loadProgram();
    ASSERT_TRUE(shader.isValid);
    EXPECT_TRUE(shader.lastLoadLinked());
    EXPECT_TRUE(shader.lastErrors().empty());
    glUseProgram(shader.programId);
    shader.setUniform("uColor", vec3(0.25f, 0.5f, 0.75f));
    const GLuint good = shader.programId;
    const std::vector<GLuint> goodObjects = shader.shaders;

    write({{"parts/paint.glsl", paintBroken}});
    StreamCapture broken(std::cerr);
    shader.loadProgram();
    EXPECT_FALSE(shader.lastLoadLinked());
    EXPECT_TRUE(shader.isValid);
    EXPECT_EQ(shader.programId, good);
    EXPECT_EQ(shader.shaders, goodObjects);
    for (GLuint object : goodObjects) EXPECT_TRUE(glIsShader(object)) << object;
    // The error names the file two includes down and its own line.
    ASSERT_FALSE(shader.lastErrors().empty());
    const std::string expected = shown("parts/paint.glsl") + ":3:";
    EXPECT_EQ(shader.lastErrors().front().compare(0, expected.size(), expected), 0) << shader.lastErrors().front();
    EXPECT_NE(shader.lastErrors().front().find("error: "), std::string::npos);
    EXPECT_NE(shader.lastErrors().front().find("undefinedThing"), std::string::npos);
    // The log says the same in the same form.
    const std::vector<std::string> logged = logMessages(broken);
    ASSERT_EQ(logged.size(), 1 + shader.lastErrors().size());
    EXPECT_EQ(logged.front(), "Unable to compile fragment shader (color):");
    EXPECT_TRUE(std::equal(shader.lastErrors().begin(), shader.lastErrors().end(), logged.begin() + 1));
    // The last good program still draws with the uniform it was given.
    const std::vector<float> color = drawnColor(shader);
    EXPECT_FLOAT_EQ(color[0], 0.25f);
    EXPECT_FLOAT_EQ(color[1], 0.5f);
    EXPECT_FLOAT_EQ(color[2], 0.75f);

    write({{"parts/paint.glsl", paintRed}});
    shader.loadProgram();
    EXPECT_TRUE(shader.lastLoadLinked());
    EXPECT_TRUE(shader.lastErrors().empty());
    EXPECT_NE(shader.programId, good);
    // GL keeps a deleted program, and its shaders, while it is still current.
    glUseProgram(0);
    EXPECT_FALSE(glIsProgram(good));
    for (GLuint object : goodObjects) EXPECT_FALSE(glIsShader(object)) << object;
    const std::vector<float> red = drawnColor(shader);
    EXPECT_FLOAT_EQ(red[0], 1.0f);
    EXPECT_FLOAT_EQ(red[1], 0.0f);
}

TEST_F(LastGoodTest, ADisappearingIncludeIsABuildErrorNotACrash) {
    Shader shader("color");
    shader.keepLastGood = true;
    StreamCapture err(std::cerr);
    shader.loadProgram();
    ASSERT_TRUE(shader.isValid);
    const GLuint good = shader.programId;

    std::filesystem::remove(tmp.path() / "parts/paint.glsl");
    StreamCapture missing(std::cerr);
    shader.loadProgram();
    EXPECT_FALSE(shader.lastLoadLinked());
    EXPECT_EQ(shader.programId, good);
    EXPECT_EQ(shader.lastErrors(),
              (std::vector<std::string>{shown("parts/paint.glsl") + ": error: unable to open file",
                                        shown("scene.glsl") + ":2: note: included from here",
                                        shown("color.frag.glsl") + ":2: note: included from here"}));
    // After the preprocessor's own records, the log says it in the same form.
    const std::vector<std::string> logged = logMessages(missing);
    ASSERT_GE(logged.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(logged.end() - 4, logged.end()),
              (std::vector<std::string>{"Unable to read fragment shader (color):", shader.lastErrors()[0],
                                        shader.lastErrors()[1], shader.lastErrors()[2]}));
    // The missing file stays among the files read, so its return is noticed.
    EXPECT_NE(std::find(shader.lastFiles().begin(), shader.lastFiles().end(), dir + "\\parts\\paint.glsl"),
              shader.lastFiles().end());
}

TEST_F(LastGoodTest, LastFilesListsStagesIncludesAndAnAbsentGeometryFile) {
    write({{"plain.vert.glsl", pointVertexSource}, {"plain.frag.glsl", colorFrag}});
    Shader shader("plain");
    StreamCapture err(std::cerr);
    shader.loadProgram();
    EXPECT_EQ(shader.lastFiles(),
              (std::vector<std::string>{dir + "\\plain.vert.glsl", dir + "\\plain.geo.glsl", dir + "\\plain.frag.glsl",
                                        dir + "\\scene.glsl", dir + "\\parts\\paint.glsl"}));
    shader.name = "color";
    shader.loadProgram();
    EXPECT_EQ(shader.lastFiles().size(), 5u);
    EXPECT_EQ(shader.lastFiles()[1], dir + "\\color.geo.glsl");
}

TEST_F(LastGoodTest, WithoutKeepLastGoodAFailedLoadStillReportsMappedErrors) {
    Shader shader("color");
    StreamCapture err(std::cerr);
    shader.loadProgram();
    ASSERT_TRUE(shader.isValid);
    write({{"parts/paint.glsl", paintBroken}});
    shader.loadProgram();
    EXPECT_FALSE(shader.isValid);
    ASSERT_FALSE(shader.lastErrors().empty());
    const std::string expected = shown("parts/paint.glsl") + ":3:";
    EXPECT_EQ(shader.lastErrors().front().compare(0, expected.size(), expected), 0) << shader.lastErrors().front();
}

TEST_F(LastGoodTest, FirstLoadThatFailsLeavesNoProgram) {
    write({{"parts/paint.glsl", paintBroken}});
    Shader shader("color");
    shader.keepLastGood = true;
    StreamCapture err(std::cerr);
    shader.loadProgram();
    EXPECT_FALSE(shader.isValid);
    EXPECT_EQ(shader.programId, 0u);
    EXPECT_TRUE(shader.shaders.empty());
    EXPECT_FALSE(shader.lastErrors().empty());
}

TEST_F(LastGoodTest, BrokenGeometryFileFailsTheBuildInsteadOfBeingLeftOut) {
    Shader shader("color");
    shader.keepLastGood = true;
    StreamCapture err(std::cerr);
    shader.loadProgram();
    ASSERT_TRUE(shader.isValid);
    ASSERT_EQ(shader.shaders.size(), 3u);
    write({{"color.geo.glsl", "#version 450\n#include \"gone.glsl\"\n"}});
    shader.loadProgram();
    EXPECT_FALSE(shader.lastLoadLinked());
    EXPECT_EQ(shader.shaders.size(), 3u);
    EXPECT_EQ(shader.lastErrors(),
              (std::vector<std::string>{shown("gone.glsl") + ": error: unable to open file",
                                        shown("color.geo.glsl") + ":2: note: included from here"}));
}

TEST_F(LastGoodTest, LinkFailureIsReportedWholeUnderTheProgramsName) {
    // Each stage compiles on its own; the fragment stage reads an input nothing writes.
    write({{"link.vert.glsl", "#version 450\nvoid main() { gl_Position = vec4(0.0); }\n"},
           {"link.frag.glsl",
            "#version 450\nin vec3 missingInput;\nout vec4 c;\n"
            "void main() { c = vec4(missingInput, 1.0); }\n"}});
    Shader shader("link");
    shader.keepLastGood = true;
    StreamCapture err(std::cerr);
    shader.loadProgram();
    EXPECT_FALSE(shader.lastLoadLinked());
    ASSERT_GE(shader.lastErrors().size(), 2u);
    EXPECT_EQ(shader.lastErrors().front(), "Unable to link shader program (link):");
    std::vector<std::string> logged = logMessages(err);
    // After the geometry file's warning, the link report goes through the log.
    ASSERT_EQ(logged.size(), 1 + shader.lastErrors().size());
    EXPECT_TRUE(std::equal(shader.lastErrors().begin(), shader.lastErrors().end(), logged.begin() + 1));
}

TEST_F(LastGoodTest, FailedComputeRebuildKeepsItsBlockBindings) {
    write({{"blocks.comp.glsl", blocksComp}});
    Shader shader("blocks");
    shader.keepLastGood = true;
    StreamCapture err(std::cerr);
    shader.loadCompute();
    ASSERT_TRUE(shader.isValid);
    GLuint buffers[2];
    glCreateBuffers(2, buffers);
    const float info[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    glNamedBufferStorage(buffers[0], sizeof info, info, 0);
    glNamedBufferStorage(buffers[1], sizeof info, nullptr, 0);
    ASSERT_TRUE(shader.bindUniformBlock("AppInfo", buffers[0], 3));
    ASSERT_TRUE(shader.bindStorageBlock("GameState", buffers[1], 5));

    write({{"blocks.comp.glsl", "#version 450\nlayout(local_size_x = 1) in;\nvoid main() { nonsense(); }\n"}});
    shader.loadCompute();
    EXPECT_FALSE(shader.lastLoadLinked());
    ASSERT_EQ(shader.lastErrors().size(), 1u);
    EXPECT_EQ(shader.lastErrors()[0].rfind(shown("blocks.comp.glsl") + ":3:", 0), 0u) << shader.lastErrors()[0];

    const GLuint id = shader.programId;
    GLint uniformBinding = -1;
    glGetActiveUniformBlockiv(id, glGetUniformBlockIndex(id, "AppInfo"), GL_UNIFORM_BLOCK_BINDING, &uniformBinding);
    EXPECT_EQ(uniformBinding, 3);
    glUseProgram(id);
    glDispatchCompute(1, 1, 1);
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    float state[4] = {};
    glGetNamedBufferSubData(buffers[1], 0, sizeof state, state);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(state[i], info[i] * 2.0f) << i;
    glBindBufferBase(GL_UNIFORM_BUFFER, 3, 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 5, 0);
    glDeleteBuffers(2, buffers);
}

TEST_F(LastGoodTest, OnlyBuildsOfTheSameTextCountAsTheSameCode) {
    write({{"broken.vert.glsl", pointVertexSource}, {"broken.frag.glsl", "#version 450\n#include \"gone.glsl\"\n"}});
    StreamCapture err(std::cerr);
    Shader color("color");
    Shader broken("broken");
    const PreparedProgram colorBuild = color.prepare(false);
    EXPECT_TRUE(sameCode(colorBuild, color.prepare(false)));
    EXPECT_FALSE(sameCode(colorBuild, color.prepare(true))) << "no compute stage";
    write({{"parts/paint.glsl", paintRed}});
    EXPECT_FALSE(sameCode(colorBuild, color.prepare(false))) << "an included file changed";
    const PreparedProgram brokenBuild = broken.prepare(false);
    EXPECT_FALSE(sameCode(brokenBuild, brokenBuild)) << "a build with problems";
}

TEST_F(LastGoodTest, ACopyFromTheBinaryDrawsLikeItsSourceWithUniformsOfItsOwn) {
    Shader first("color");
    Shader second("color");
    StreamCapture err(std::cerr);
    const PreparedProgram prepared = first.prepare(false);
    CompiledProgram compiled = compileProgram(prepared);
    ASSERT_NE(compiled.program, 0u);
    CompiledProgram copy = copyLinkedProgram(compiled);
    if (glInteger(GL_NUM_PROGRAM_BINARY_FORMATS) <= 0) {
        // Without a binary format there is nothing to copy (the caller compiles instead), and
        // nothing of the copy can be checked: say so rather than pass.
        EXPECT_EQ(copy.program, 0u);
        glDeleteProgram(compiled.program);
        const char* cache = std::getenv("MESA_SHADER_CACHE_DIR");
        GTEST_SKIP() << "the driver (" << glGetString(GL_RENDERER)
                     << ") offers no program binary format even with a shader cache of its own in "
                     << (cache ? cache : "(none)") << ": the copy from a binary was not tried";
    }
    ASSERT_NE(copy.program, 0u);
    EXPECT_NE(copy.program, compiled.program);
    EXPECT_TRUE(copy.linked);
    first.adopt(prepared, std::move(compiled));
    second.adopt(prepared, std::move(copy));
    ASSERT_TRUE(first.isValid);
    ASSERT_TRUE(second.isValid);
    glUseProgram(first.programId);
    first.setUniform("uColor", vec3(0.25f, 0.5f, 0.75f));
    glUseProgram(second.programId);
    second.setUniform("uColor", vec3(1.0f, 0.0f, 0.5f));
    EXPECT_EQ(drawnColor(first), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(drawnColor(second), (std::vector<float>{1.0f, 0.0f, 0.5f, 1.0f}));
}

TEST_F(LastGoodTest, ANotLinkedSourceGivesNoCopy) {
    CompiledProgram failed;
    EXPECT_EQ(copyLinkedProgram(failed).program, 0u);
}

}  // namespace

// What one build of a Shader shows its users: its records, the text on standard error, and
// what the Shader says about it afterwards.
struct BuildOutcome {
    std::vector<std::string> records;
    std::string err;
    std::vector<std::string> errors;
    std::vector<std::string> files;
    bool linked = false;
    bool valid = false;
    size_t objects = 0;
};

BuildOutcome outcomeOf(const std::string& name, bool keepLastGood, const std::function<void(Shader&)>& build) {
    Shader shader(name);
    shader.keepLastGood = keepLastGood;
    StreamCapture err(std::cerr);
    LogCapture log;
    build(shader);
    return {log.levelled(),       err.text(),      shader.lastErrors(), shader.lastFiles(),
            shader.lastLoadLinked(), shader.isValid, shader.shaders.size()};
}

TEST_F(LastGoodTest, ALoadAndABuildInStepsOfTheSameFailingProgramsReportAlike) {
    const std::string vertBroken = "#version 450\nvoid main() { gl_Position = vec4(undefinedThing); }\n";
    const std::string fragOk = "#version 450\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n";
    const std::string fragBroken = "#version 450\nout vec4 fragColor;\nvoid main() { fragColor = missing; }\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
    };
    const std::vector<Case> cases = {
        {"vertex fails, no geometry file", {{"a/p.vert.glsl", vertBroken}, {"a/p.frag.glsl", fragOk}}},
        {"vertex fails, geometry unreadable, fragment fails",
         {{"b/p.vert.glsl", vertBroken},
          {"b/p.geo.glsl", "#version 450\n#include \"gone.glsl\"\n"},
          {"b/p.frag.glsl", fragBroken}}},
        // Every stage compiles; the vertex stage has no main, which only the link finds.
        {"link fails", {{"c/p.vert.glsl", "#version 450\n"}, {"c/p.frag.glsl", fragOk}}},
        {"fragment file missing", {{"d/p.vert.glsl", pointVertexSource}}},
    };
    for (const Case& c : cases) {
        write(c.files);
        const std::string name = std::string(1, c.files.begin()->first[0]) + "/p";
        for (const bool keepLastGood : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (keepLastGood ? ", keepLastGood" : ""));
            const BuildOutcome loaded = outcomeOf(name, keepLastGood, [](Shader& s) { s.loadProgram(); });
            const BuildOutcome stepped = outcomeOf(name, keepLastGood, [&](Shader& s) {
                const PreparedProgram prepared = s.prepare(false, keepLastGood);
                s.adopt(prepared, compileProgram(prepared));
            });
            EXPECT_FALSE(loaded.linked);
            EXPECT_FALSE(loaded.errors.empty());
            EXPECT_EQ(stepped.records, loaded.records);
            EXPECT_EQ(stepped.err, loaded.err);
            EXPECT_EQ(stepped.errors, loaded.errors);
            EXPECT_EQ(stepped.files, loaded.files);
            EXPECT_EQ(stepped.linked, loaded.linked);
            EXPECT_EQ(stepped.valid, loaded.valid);
            EXPECT_EQ(stepped.objects, loaded.objects);
            // Only a load without keepLastGood writes the link's text on standard error.
            EXPECT_EQ(loaded.err.find("Unable to link shader program (" + name + ")") != std::string::npos,
                      !keepLastGood);
        }
    }

    // Stage by stage: the missing geometry file is reported after the vertex stage's
    // compile failure and before anything of the fragment stage, whichever path builds.
    for (const bool keepLastGood : {false, true}) {
        const BuildOutcome stepped = outcomeOf("a/p", keepLastGood, [&](Shader& s) {
            const PreparedProgram prepared = s.prepare(false, keepLastGood);
            s.adopt(prepared, compileProgram(prepared));
        });
        const auto at = [&](const std::string& part) {
            return std::find_if(stepped.records.begin(), stepped.records.end(),
                                [&](const std::string& r) { return r.find(part) != std::string::npos; }) -
                   stepped.records.begin();
        };
        const auto vertexFailure = at("Unable to compile vertex shader");
        const auto geometryMissing = at("Unable to open file: " + dir + "\\a\\p.geo.glsl");
        ASSERT_LT(geometryMissing, static_cast<long>(stepped.records.size())) << ::testing::PrintToString(stepped.records);
        EXPECT_LT(vertexFailure, geometryMissing) << ::testing::PrintToString(stepped.records);
    }
}
