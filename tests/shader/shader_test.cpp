// Shader programs built from fixture files on llvmpipe: stages, reporting of bad files,
// reload, uniforms and block bindings, all checked against the program state GL reports.

#include "shader/shader.h"

#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "glcontext.h"
#include "tempdir.h"

namespace {

const std::string colorFrag = R"(#version 450
#include "common.glsl"
out vec4 fragColor;
void main() { fragColor = vec4(uColor, 1.0); }
)";

const std::string commonGlsl = "uniform vec3 uColor;\n";

// Preprocesses without trouble, having no include, and fails only in the driver's compiler. That
// separates compile errors from file errors.
const std::string brokenFrag = R"(#version 450
out vec4 fragColor;
void main() { fragColor = vec4(undeclaredThing, 1.0); }
)";

// Every uniform type the Shader sets, all of them active.
const std::string uniformsVert = R"(#version 450
uniform mat4 model;
uniform vec2 iResolution;
uniform int nbPoints;
uniform float alpha2;
void main() { gl_Position = model * vec4(iResolution, float(nbPoints) * alpha2, 1.0); }
)";

// Both uniforms feed the output on purpose. A linker may drop an unused uniform, its location
// would then be -1 and there would be nothing to read back.
const std::string uniformsFrag = R"(#version 450
uniform vec3 uColor;
uniform sampler2D iChannel0;
out vec4 fragColor;
void main() { fragColor = vec4(uColor, 1.0) + texture(iChannel0, vec2(0.5)); }
)";

// A uniform block and a storage block; the program copies the first into the second.
const std::string blocksComp = R"(#version 450
layout(local_size_x = 1) in;
layout(std140) uniform AppInfo { vec4 info; };
layout(std430) buffer GameState { vec4 state[]; };
void main() { state[0] = info * 2.0; }
)";

// Log lines of one capture tagged with their level ("W ", "E ", "? "), and the raw lines
// that are no log lines (the link text).
struct Captured {
    std::vector<std::string> log;
    std::vector<std::string> raw;
};

// Sorts lines by the coloured level word, not by the word alone. The link report begins with a
// plain "ERROR:" without colour codes, so it lands in raw. Order is kept within each list, but the
// order between a log line and a raw line is lost.
Captured split(const StreamCapture& capture) {
    Captured result;
    for (const std::string& line : capture.lines()) {
        if (line.find("\x1b[1;33mWARNING\x1b[0m") != std::string::npos) {
            result.log.push_back("W " + logMessage(line));
        } else if (line.find("\x1b[1;31mERROR  \x1b[0m") != std::string::npos) {
            result.log.push_back("E " + logMessage(line));
        } else {
            result.raw.push_back(line);
        }
    }
    return result;
}

// GL returns the type as a signed integer. The cast lets tests compare it with a GLenum constant
// without mixing signed and unsigned.
GLenum shaderType(GLuint shader) {
    GLint type = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &type);
    return static_cast<GLenum>(type);
}

// The length GL reports counts the terminating zero, while written does not, so the final resize
// cuts it off: a log "abc" reports 4, writes 3 and ends as a string of 3. With no log the length
// is 0, and the minimum of 1 still gives the call a real buffer.
std::string infoLogOf(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, log.data());
    log.resize(static_cast<size_t>(written));
    return log;
}

// A 4 x 4 float render target, bound for drawing and reading while it lives.
class Target {
public:
    // Clearing to zero, alpha included, makes a pixel the draw missed differ from the expected
    // colour in every channel. The viewport is set to the texture's size and is not restored by
    // the destructor.
    Target() {
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        // Float storage keeps the shader's output exact. With 8 bits per channel, 0.25 would come
        // back as 64 / 255, about 0.251, and the float comparison would fail.
        glTextureStorage2D(texture, 1, GL_RGBA32F, 4, 4);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, 4, 4);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Goes back to the default framebuffer first, then deletes the framebuffer before the texture
    // attached to it.
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    // A copy would hold the same GL names, and the second destructor would delete them again.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

private:
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

// Gives each test its own temporary directory and points the global shaderDirectory at it, so
// Shader finds the fixture files by name. Tests build the expected paths in log messages from dir,
// which has the same backslash form.
class ShaderTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // The directory is global and outlives the test, so the old value is kept here and put
        // back in TearDown.
        saved = shaderDirectory;
        // A logical path: backslashes, turned back into '/' when files are opened.
        dir = tmp.path().string();
        // For example "/tmp/ab" becomes "\tmp\ab". The fixture files themselves are written
        // through tmp with its native path.
        std::replace(dir.begin(), dir.end(), '/', '\\');
        shaderDirectory = dir;
        // Takes a pending error flag out of the context, so that the check in TearDown is about
        // this test.
        glGetError();
    }
    void TearDown() override {
        // GL delays the deletion of a program while it is current. The test body's Shader objects
        // are already destroyed at this point, so letting go of the program allows GL to free it.
        glUseProgram(0);
        shaderDirectory = saved;
        // Makes every test of this fixture also a check for GL errors: a bad enum or location used
        // anywhere in the body fails here, even if the body's own expectations held.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Paths are relative to the temporary directory. Files not named in the map stay as they are,
    // which lets the reload test swap one fragment file and keep the rest.
    void write(const std::map<std::string, std::string>& files) {
        for (const auto& [relative, content] : files) tmp.write(relative, content);
    }

    TempDir tmp;
    std::string dir;
    std::string saved;
};

// With all three files present, loading must print nothing at all. The stages are expected in the
// order vertex, geometry, fragment, and the other tests index shaders by that order, with the
// fragment at 1 when there is no geometry stage.
TEST_F(ShaderTest, RenderProgramWithGeometryStageDrawsAQuadFromOnePoint) {
    write({{"quad.vert.glsl", pointVertexSource}, {"quad.geo.glsl", quadGeometrySource}, {"quad.frag.glsl", colorFrag},
           {"common.glsl", commonGlsl}});
    Shader shader("quad");
    StreamCapture err(std::cerr);
    shader.loadProgram();

    EXPECT_EQ(err.text(), "");
    ASSERT_TRUE(shader.isValid);
    ASSERT_EQ(shader.shaders.size(), 3u);
    EXPECT_EQ(shaderType(shader.shaders[0]), static_cast<GLenum>(GL_VERTEX_SHADER));
    EXPECT_EQ(shaderType(shader.shaders[1]), static_cast<GLenum>(GL_GEOMETRY_SHADER));
    EXPECT_EQ(shaderType(shader.shaders[2]), static_cast<GLenum>(GL_FRAGMENT_SHADER));
    GLint attached = 0;
    glGetProgramiv(shader.programId, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 3);

    Target target;
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    // A core profile context refuses to draw without a bound vertex array object, even when no
    // attribute is read from it.
    glBindVertexArray(vao);
    glUseProgram(shader.programId);
    shader.setUniform("uColor", vec3(0.25f, 0.5f, 0.75f));
    glDrawArrays(GL_POINTS, 0, 1);
    std::vector<float> pixels = readPixelsRgba32f(0, 0, 4, 4);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    // Four floats per pixel, 16 pixels: index 20 is the red of pixel 5. Checking them all shows
    // that the single point was expanded over the whole target.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_FLOAT_EQ(pixels[i + 0], 0.25f) << "pixel " << i / 4;
        EXPECT_FLOAT_EQ(pixels[i + 1], 0.5f) << "pixel " << i / 4;
        EXPECT_FLOAT_EQ(pixels[i + 2], 0.75f) << "pixel " << i / 4;
        EXPECT_FLOAT_EQ(pixels[i + 3], 1.0f) << "pixel " << i / 4;
    }
}

// Loads the same object twice with a fresh capture each time, so a warning given only once would
// fail the second pass. The count of 2 after the second load also shows that the stage list is
// replaced; appending would give 4.
TEST_F(ShaderTest, RenderProgramWithoutGeometryFileWarnsOnEveryLoad) {
    write({{"plain.vert.glsl", pointVertexSource}, {"plain.frag.glsl", colorFrag}, {"common.glsl", commonGlsl}});
    Shader shader("plain");
    for (int load = 0; load < 2; ++load) {
        StreamCapture err(std::cerr);
        shader.loadProgram();
        EXPECT_EQ(split(err).log, std::vector<std::string>{"W Unable to open file: " + dir + "\\plain.geo.glsl"});
        EXPECT_TRUE(split(err).raw.empty());
        EXPECT_TRUE(shader.isValid);
        ASSERT_EQ(shader.shaders.size(), 2u);
        EXPECT_EQ(shaderType(shader.shaders[0]), static_cast<GLenum>(GL_VERTEX_SHADER));
        EXPECT_EQ(shaderType(shader.shaders[1]), static_cast<GLenum>(GL_FRAGMENT_SHADER));
    }
}

// The geometry file exists but its include does not. Two messages come out, first the file that
// could not be opened, then the place of the include. No compile report follows, because the stage
// is dropped before compiling and the program links from the other two.
TEST_F(ShaderTest, GeometryFileThatFailsToPreprocessIsLeftOut) {
    write({{"g.vert.glsl", pointVertexSource}, {"g.geo.glsl", "#version 450\n#include \"missing.glsl\"\n"},
           {"g.frag.glsl", colorFrag}, {"common.glsl", commonGlsl}});
    Shader shader("g");
    StreamCapture err(std::cerr);
    shader.loadProgram();
    EXPECT_EQ(split(err).log, (std::vector<std::string>{"W Unable to open file: " + dir + "\\missing.glsl",
                                                        "E Include error at line 2 in file " + dir + "\\g.geo.glsl"}));
    EXPECT_TRUE(shader.isValid);
    EXPECT_EQ(shader.shaders.size(), 2u);
    GLint attached = 0;
    glGetProgramiv(shader.programId, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
}

// Unlike the optional geometry stage, a missing fragment file keeps its place in shaders, so index
// 1 is the fragment shader that failed.
TEST_F(ShaderTest, MissingFragmentFileFailsCompileAndLink) {
    write({{"lonely.vert.glsl", pointVertexSource}});
    Shader shader("lonely");
    StreamCapture err(std::cerr);
    shader.loadProgram();
    Captured out = split(err);

    EXPECT_FALSE(shader.isValid);
    ASSERT_EQ(shader.shaders.size(), 2u);
    // The fragment stage is compiled without source, and its compile log is reported whole.
    std::vector<std::string> expected = {"W Unable to open file: " + dir + "\\lonely.geo.glsl",
                                         "W Unable to open file: " + dir + "\\lonely.frag.glsl",
                                         "E Unable to compile fragment shader. OpenGL returned:"};
    // The expected lines come from the driver's own log of the same shader object, so the test
    // does not depend on the wording of a driver version.
    for (const std::string& entry : infoLogEntries(infoLogOf(shader.shaders[1]))) expected.push_back("E " + entry);
    EXPECT_EQ(out.log, expected);

    // Starts at the opposite of the expected value, so a query that writes nothing fails the test.
    // The source length below starts at -1 for the same reason.
    GLint compiled = 1;
    glGetShaderiv(shader.shaders[1], GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, 0);
    GLint sourceLength = -1;
    glGetShaderiv(shader.shaders[1], GL_SHADER_SOURCE_LENGTH, &sourceLength);
    // GL gives 0 only when no source was set. An empty string would count its terminator and give
    // 1.
    EXPECT_EQ(sourceLength, 0);

    // At least the heading, one line from the linker and the closing blank line.
    ASSERT_GE(out.raw.size(), 3u);
    EXPECT_EQ(out.raw.front(), "ERROR: Unable to link shader program (lonely). OpenGL returned:");
    EXPECT_EQ(out.raw.back(), "");
    EXPECT_TRUE(err.text().ends_with("\n\n"));
}

TEST_F(ShaderTest, CompileErrorsAreLoggedOneEntryPerDriverLine) {
    write({{"bad.vert.glsl", pointVertexSource}, {"bad.frag.glsl", brokenFrag}});
    Shader shader("bad");
    StreamCapture err(std::cerr);
    shader.loadProgram();
    Captured out = split(err);

    EXPECT_FALSE(shader.isValid);
    ASSERT_EQ(shader.shaders.size(), 2u);
    std::string infoLog = infoLogOf(shader.shaders[1]);
    std::vector<std::string> entries = infoLogEntries(infoLog);
    // Without any entries the comparison below would still pass with the heading alone and prove
    // nothing about the driver's lines.
    ASSERT_FALSE(entries.empty()) << "the driver gave no compile log";
    std::vector<std::string> expected = {"W Unable to open file: " + dir + "\\bad.geo.glsl",
                                         "E Unable to compile fragment shader. OpenGL returned:"};
    for (const std::string& entry : entries) expected.push_back("E " + entry);
    EXPECT_EQ(out.log, expected);
    // The driver names the culprit; it must survive the trimming of the line.
    bool named = std::any_of(entries.begin(), entries.end(),
                             [](const std::string& e) { return e.find("undeclaredThing") != std::string::npos; });
    EXPECT_TRUE(named) << infoLog;

    // check() reports the same for the shader object on its own.
    StreamCapture again(std::cerr);
    // Works on the objects the failed load left behind, without compiling again. The good vertex
    // shader must add no message, so the capture holds the heading and the entries of the fragment
    // shader only.
    EXPECT_FALSE(check(shader.shaders[1], "label"));
    EXPECT_TRUE(check(shader.shaders[0], "label"));
    std::vector<std::string> checkEntries = {"Unable to compile label. OpenGL returned:"};
    checkEntries.insert(checkEntries.end(), entries.begin(), entries.end());
    EXPECT_EQ(logMessages(again), checkEntries);
}

TEST_F(ShaderTest, BadFilesEndInvalidWithoutCrashing) {
    std::string garbage;
    // Fixed pseudo-random bytes, the same on every run: 13, 252, 235 and so on. The factor is odd,
    // so each run of 256 steps passes through all byte values, zero included, and 4096 bytes hold
    // each value 16 times.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    const std::pair<std::string, std::string> cases[] = {
        {"empty fragment", ""},
        {"binary garbage", garbage},
        {"include syntax error", "#version 450\n#include common.glsl\n"},
        {"include cycle", "#version 450\n#include \"x.frag.glsl\"\n"},
        {"unbalanced quote", "#version 450\n#include \"common.glsl\n"},
    };
    for (const auto& [title, fragment] : cases) {
        SCOPED_TRACE(title);
        // Both names are overwritten in each pass, so a case sees only its own fragment. In the
        // cycle case the fragment includes itself, and loading has to return instead of recursing
        // without end.
        write({{"x.vert.glsl", pointVertexSource}, {"x.frag.glsl", fragment}});
        Shader shader("x");
        StreamCapture err(std::cerr);
        shader.loadProgram();
        EXPECT_FALSE(shader.isValid);
        EXPECT_EQ(shader.shaders.size(), 2u);
        // Only the link report is common to all cases. What is logged before it depends on how the
        // file is bad, so it is not compared.
        EXPECT_NE(err.text().find("ERROR: Unable to link shader program (x). OpenGL returned:\n"), std::string::npos);
    }
}

TEST_F(ShaderTest, BreakThenFixReloadReplacesAndDeletesPrograms) {
    write({{"live.vert.glsl", pointVertexSource}, {"live.frag.glsl", colorFrag}, {"common.glsl", commonGlsl}});
    Shader shader("live");
    StreamCapture err(std::cerr);

    shader.loadProgram();
    ASSERT_TRUE(shader.isValid);
    // Copied because the next load overwrites the members, and the old names are needed to ask GL
    // whether the objects still exist.
    const GLuint first = shader.programId;
    const std::vector<GLuint> firstShaders = shader.shaders;

    write({{"live.frag.glsl", brokenFrag}});
    shader.loadProgram();
    EXPECT_FALSE(shader.isValid);
    const GLuint second = shader.programId;
    EXPECT_NE(second, first);
    // Holds at once because this test makes no program current. A program in use would only be
    // flagged for deletion and would still count as a program.
    EXPECT_FALSE(glIsProgram(first));
    // A failed link still leaves a program object in programId. It is replaced by the next load
    // like a good one.
    EXPECT_TRUE(glIsProgram(second));
    // The first load's shader objects are gone too.
    for (GLuint old : firstShaders) EXPECT_FALSE(glIsShader(old)) << old;

    write({{"live.frag.glsl", colorFrag}});
    shader.loadProgram();
    EXPECT_TRUE(shader.isValid);
    const GLuint third = shader.programId;
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_FALSE(glIsProgram(second));
    EXPECT_TRUE(glIsProgram(third));
}

TEST_F(ShaderTest, ReloadFollowsTheShaderDirectory) {
    write({{"moved.vert.glsl", pointVertexSource}, {"moved.frag.glsl", colorFrag}, {"common.glsl", commonGlsl}});
    Shader shader("moved");
    StreamCapture err(std::cerr);
    shader.loadProgram();
    EXPECT_TRUE(shader.isValid);

    // Changed after the Shader was built, so this passes only if the path is put together on each
    // load and not in the constructor.
    shaderDirectory = dir + "\\nowhere";
    shader.loadProgram();
    EXPECT_FALSE(shader.isValid);
    // The capture spans both loads. Entry 0 is the missing geometry file of the first load, and
    // entry 1 is the first file the second load tries, the vertex shader.
    EXPECT_EQ(split(err).log[1], "W Unable to open file: " + dir + "\\nowhere\\moved.vert.glsl");
}

TEST_F(ShaderTest, DestructionDeletesProgramAndShaderObjects) {
    write({{"gone.vert.glsl", pointVertexSource}, {"gone.frag.glsl", colorFrag}, {"common.glsl", commonGlsl}});
    GLuint program = 0;
    std::vector<GLuint> objects;
    {
        Shader shader("gone");
        StreamCapture err(std::cerr);
        shader.loadProgram();
        ASSERT_TRUE(shader.isValid);
        program = shader.programId;
        objects = shader.shaders;
    }
    EXPECT_FALSE(glIsProgram(program));
    for (GLuint object : objects) EXPECT_FALSE(glIsShader(object)) << object;
}

// The stage suffix is added to the whole name, so the dot in "point-cloud.init" does not cut it
// short. A slash in the name shows up as a backslash in the logged path. The single warning
// belongs to the nested render program, as a compute load looks for no geometry file.
TEST_F(ShaderTest, NamesWithDotsAndSlashesMapToFiles) {
    write({{"point-cloud.init.comp.glsl", blocksComp}, {"sub/x.vert.glsl", pointVertexSource},
           {"sub/x.frag.glsl", "#version 450\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"}});
    StreamCapture err(std::cerr);

    Shader compute("point-cloud.init");
    compute.loadCompute();
    EXPECT_TRUE(compute.isValid);
    ASSERT_EQ(compute.shaders.size(), 1u);
    EXPECT_EQ(shaderType(compute.shaders[0]), static_cast<GLenum>(GL_COMPUTE_SHADER));

    Shader nested("sub/x");
    nested.loadProgram();
    EXPECT_TRUE(nested.isValid);
    EXPECT_EQ(split(err).log, std::vector<std::string>{"W Unable to open file: " + dir + "\\sub\\x.geo.glsl"});
}

TEST_F(ShaderTest, MissingComputeFileFailsWithTheCompileAndLinkReports) {
    Shader shader("absent");
    StreamCapture err(std::cerr);
    shader.loadCompute();
    Captured out = split(err);
    EXPECT_FALSE(shader.isValid);
    ASSERT_EQ(shader.shaders.size(), 1u);
    // The driver's own compile lines may follow these two, so only a lower bound is checked.
    ASSERT_GE(out.log.size(), 2u);
    EXPECT_EQ(out.log[0], "W Unable to open file: " + dir + "\\absent.comp.glsl");
    EXPECT_EQ(out.log[1], "E Unable to compile compute shader. OpenGL returned:");
    ASSERT_FALSE(out.raw.empty());
    EXPECT_EQ(out.raw.front(), "ERROR: Unable to link shader program (absent). OpenGL returned:");
}

// The defines are given as B, A and must appear as A, B. The shader uses both, so it would not
// compile if one were lost.
TEST_F(ShaderTest, DefinesReachTheSourceInAscendingOrder) {
    write({{"d.comp.glsl", "#version 450\n#include \"sys:defines\"\nlayout(local_size_x = 1) in;\n"
                           "layout(std430) buffer GameState { float v[]; };\n"
                           "void main() { v[0] = float(B) + float(A); }\n"}});
    Shader shader("d");
    shader.defines = {"B 2", "A 40"};
    shader.loadCompute();
    ASSERT_TRUE(shader.isValid);

    GLint length = 0;
    // This length counts the terminating zero too, so the string is cut to the written size before
    // it is compared.
    glGetShaderiv(shader.shaders[0], GL_SHADER_SOURCE_LENGTH, &length);
    std::string source(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderSource(shader.shaders[0], length, &written, source.data());
    source.resize(static_cast<size_t>(written));
    const std::string path = dir + "\\d.comp.glsl";
    // Compares the text GL was really given. The markers are comments because GLSL allows nothing
    // but comments and white space ahead of #version, and the marker of the main file comes before
    // it.
    EXPECT_EQ(source, "// _KOLMA_BEGIN_INCLUDE " + path + "\n#version 450\n// _KOLMA_BEGIN_INCLUDE sys:defines\n"
                      "#define A 40\n#define B 2\n// _KOLMA_END_INCLUDE sys:defines\n"
                      "layout(local_size_x = 1) in;\nlayout(std430) buffer GameState { float v[]; };\n"
                      "void main() { v[0] = float(B) + float(A); }\n// _KOLMA_END_INCLUDE\n");
}

TEST_F(ShaderTest, UniformsOfEveryTypeReadBack) {
    write({{"u.vert.glsl", uniformsVert}, {"u.frag.glsl", uniformsFrag}});
    Shader shader("u");
    StreamCapture err(std::cerr);
    shader.loadProgram();
    ASSERT_TRUE(shader.isValid);
    glUseProgram(shader.programId);

    // Filled with 1 to 16 so that each element is distinct and a transposed upload shows: column
    // 1, row 2 holds 7 and must be read at index 6, while a transposed matrix would have it at 9.
    mat4 model;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) model[c][r] = static_cast<float>(c * 4 + r + 1);
    shader.setUniform("model", model);
    shader.setUniform("iResolution", vec2(1280.0f, 720.0f));
    shader.setUniform("uColor", vec3(0.1f, 0.2f, 0.3f));
    shader.setUniform("nbPoints", int32_t{10240});
    shader.setUniform("alpha2", 0.625f);
    // A sampler uniform is set as an integer texture unit. Unit 2 is used because 0 is the default
    // and would also be read back if nothing had been set.
    shader.setUniform("iChannel0", int32_t{2});
    // A name the program lacks is ignored without complaint.
    shader.setUniform("noSuchUniform", 1.0f);

    const GLuint id = shader.programId;
    float m[16];
    glGetUniformfv(id, glGetUniformLocation(id, "model"), m);
    // Column-major and untransposed: element [c][r] sits at c * 4 + r.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], static_cast<float>(i + 1)) << i;
    float v2[2];
    glGetUniformfv(id, glGetUniformLocation(id, "iResolution"), v2);
    EXPECT_FLOAT_EQ(v2[0], 1280.0f);
    EXPECT_FLOAT_EQ(v2[1], 720.0f);
    float v3[3];
    glGetUniformfv(id, glGetUniformLocation(id, "uColor"), v3);
    EXPECT_FLOAT_EQ(v3[0], 0.1f);
    EXPECT_FLOAT_EQ(v3[1], 0.2f);
    EXPECT_FLOAT_EQ(v3[2], 0.3f);
    GLint count = 0;
    glGetUniformiv(id, glGetUniformLocation(id, "nbPoints"), &count);
    EXPECT_EQ(count, 10240);
    float alpha = 0.0f;
    glGetUniformfv(id, glGetUniformLocation(id, "alpha2"), &alpha);
    EXPECT_FLOAT_EQ(alpha, 0.625f);
    GLint unit = 0;
    glGetUniformiv(id, glGetUniformLocation(id, "iChannel0"), &unit);
    EXPECT_EQ(unit, 2);
    // The geometry warning is the only entry for the whole test, which also proves that the
    // unknown uniform name was not logged.
    EXPECT_EQ(split(err).log, std::vector<std::string>{"W Unable to open file: " + dir + "\\u.geo.glsl"});
}

// Both names set through the bad shader exist in the current program, so a write that leaked into
// it would be visible as 1.0 in uColor and 3 in nbPoints.
TEST_F(ShaderTest, InvalidShaderLeavesTheCurrentProgramsUniformsAlone) {
    write({{"u.vert.glsl", uniformsVert}, {"u.frag.glsl", uniformsFrag}, {"bad.vert.glsl", pointVertexSource},
           {"bad.frag.glsl", brokenFrag}});
    StreamCapture err(std::cerr);
    Shader good("u");
    good.loadProgram();
    Shader bad("bad");
    bad.loadProgram();
    ASSERT_TRUE(good.isValid);
    ASSERT_FALSE(bad.isValid);

    glUseProgram(good.programId);
    good.setUniform("uColor", vec3(0.5f, 0.5f, 0.5f));
    // Started after the loads, since the first capture already holds the compile messages of the
    // bad shader.
    StreamCapture quiet(std::cerr);
    bad.setUniform("uColor", vec3(1.0f, 1.0f, 1.0f));
    bad.setUniform("nbPoints", int32_t{3});
    EXPECT_EQ(quiet.text(), "");

    float v3[3];
    glGetUniformfv(good.programId, glGetUniformLocation(good.programId, "uColor"), v3);
    EXPECT_FLOAT_EQ(v3[0], 0.5f);
    GLint count = -1;
    glGetUniformiv(good.programId, glGetUniformLocation(good.programId, "nbPoints"), &count);
    // Nothing has set this uniform in the good program, and linking initialises uniforms to 0.
    EXPECT_EQ(count, 0);
}

TEST_F(ShaderTest, BlocksAreBoundToTheirPointsAndTheProgramSeesTheBuffers) {
    write({{"blocks.comp.glsl", blocksComp}});
    Shader shader("blocks");
    shader.loadCompute();
    ASSERT_TRUE(shader.isValid);

    GLuint buffers[2];
    glCreateBuffers(2, buffers);
    const float info[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // The 16 bytes match the one vec4 in each block. The size of the second buffer also gives
    // state[] its length of 1.
    glNamedBufferStorage(buffers[0], sizeof info, info, 0);
    glNamedBufferStorage(buffers[1], 4 * sizeof(float), nullptr, GL_DYNAMIC_STORAGE_BIT);

    StreamCapture err(std::cerr);
    // A block reaches its buffer in two steps, the program maps the block to a point and the
    // context maps the point to a buffer. The queries below check both. Points 3 and 5 differ from
    // the default 0, so a forgotten mapping is noticed.
    EXPECT_TRUE(shader.bindUniformBlock("AppInfo", buffers[0], 3));
    EXPECT_TRUE(shader.bindStorageBlock("GameState", buffers[1], 5));
    EXPECT_EQ(err.text(), "");

    const GLuint id = shader.programId;
    GLint uniformBinding = -1;
    glGetActiveUniformBlockiv(id, glGetUniformBlockIndex(id, "AppInfo"), GL_UNIFORM_BLOCK_BINDING, &uniformBinding);
    EXPECT_EQ(uniformBinding, 3);
    const GLenum property = GL_BUFFER_BINDING;
    GLint storageBinding = -1;
    // Storage blocks have no getter of their own like uniform blocks, so the binding is read
    // through the program resource interface.
    glGetProgramResourceiv(id, GL_SHADER_STORAGE_BLOCK, glGetProgramResourceIndex(id, GL_SHADER_STORAGE_BLOCK, "GameState"),
                           1, &property, 1, nullptr, &storageBinding);
    EXPECT_EQ(storageBinding, 5);
    EXPECT_EQ(glIndexedInteger(GL_UNIFORM_BUFFER_BINDING, 3), static_cast<GLint>(buffers[0]));
    EXPECT_EQ(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 5), static_cast<GLint>(buffers[1]));

    glUseProgram(id);
    glDispatchCompute(1, 1, 1);
    // Shader writes to a storage buffer are not ordered with later buffer reads by themselves.
    // Without this barrier the read below could return old contents.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    float state[4] = {};
    glGetNamedBufferSubData(buffers[1], 0, sizeof state, state);
    // Expects 2, 4, 6, 8, which requires both buffers to be reached through their blocks.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(state[i], info[i] * 2.0f) << i;

    glBindBufferBase(GL_UNIFORM_BUFFER, 3, 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 5, 0);
    glDeleteBuffers(2, buffers);
}

TEST_F(ShaderTest, MissingBlocksWarnAndChangeNoBinding) {
    write({{"blocks.comp.glsl", blocksComp}, {"bad.vert.glsl", pointVertexSource}, {"bad.frag.glsl", brokenFrag}});
    // Takes in the messages of the two loads, so the later capture holds only what the bind calls
    // print.
    StreamCapture loadLog(std::cerr);
    Shader shader("blocks");
    shader.loadCompute();
    ASSERT_TRUE(shader.isValid);
    Shader invalid("bad");
    invalid.loadProgram();
    ASSERT_FALSE(invalid.isValid);

    GLuint buffers[3];
    glCreateBuffers(3, buffers);
    for (GLuint b : buffers) glNamedBufferStorage(b, 16, nullptr, 0);
    // Sentinels on the points a wrong bind would overwrite.
    glBindBufferBase(GL_UNIFORM_BUFFER, 6, buffers[0]);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 6, buffers[0]);

    StreamCapture err(std::cerr);
    // Point 6 is used in every call, so any bind that went through would replace a sentinel. The
    // calls cover an unknown name, a block of the other kind in both directions, and a program
    // that did not link.
    EXPECT_FALSE(shader.bindUniformBlock("Nope", buffers[1], 6));
    EXPECT_FALSE(shader.bindStorageBlock("AppInfo", buffers[2], 6));  // a uniform block is no storage block
    EXPECT_FALSE(shader.bindUniformBlock("GameState", buffers[1], 6));
    EXPECT_FALSE(invalid.bindUniformBlock("AppInfo", buffers[1], 6));
    EXPECT_FALSE(invalid.bindStorageBlock("GameState", buffers[2], 6));
    EXPECT_EQ(split(err).log, (std::vector<std::string>{
                                  "W Uniform Block not found with name Nope",
                                  "W Storage Block not found with name AppInfo",
                                  "W Uniform Block not found with name GameState",
                                  "W Uniform Block not found with name AppInfo",
                                  "W Storage Block not found with name GameState",
                              }));

    EXPECT_EQ(glIndexedInteger(GL_UNIFORM_BUFFER_BINDING, 6), static_cast<GLint>(buffers[0]));
    EXPECT_EQ(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 6), static_cast<GLint>(buffers[0]));
    const GLuint id = shader.programId;
    GLint uniformBinding = -1;
    glGetActiveUniformBlockiv(id, glGetUniformBlockIndex(id, "AppInfo"), GL_UNIFORM_BLOCK_BINDING, &uniformBinding);
    // Still the default of 0: the failed calls did not move the program's own block to point 6
    // either.
    EXPECT_EQ(uniformBinding, 0);

    glBindBufferBase(GL_UNIFORM_BUFFER, 6, 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 6, 0);
    glDeleteBuffers(3, buffers);
}

}  // namespace
