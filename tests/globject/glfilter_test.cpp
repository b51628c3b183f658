/*
 * Drives GlFilter through its life in a live GL context: construction, resizing, loading shaders,
 * binding blocks, drawing and destruction. The order matters: shaderDirectory must point at the
 * sources before loadShaders, and bindBlocks finds the samplers and AppInfo only in programs that
 * were built. Drawing then reads the filter's three targets through texture units 0 to 2 and
 * writes to whichever framebuffer the caller has bound. Builds from an empty directory cover the
 * failure paths. Log output is taken from std::cerr or a LogCapture, and LineHook ties a log line
 * to the GL objects alive at that moment.
 */
#include "globject/glfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

#include "capture.h"
#include "logcapture.h"
#include "logtext.h"
#include "framebuffer/framebuffer.h"
#include "glcontext.h"
#include "tempdir.h"

namespace {

// The filter's programs: a geometry stage turns the single point into a quad covering the
// target, and the fragment stage takes red from each of the three inputs at its own pixel
// (channel k into component k) and AppInfo's time as alpha. The copy program samples
// "iChannel0" and reads AppInfo too, so both stay active.
const char* const filterFragmentSource = R"(#version 450
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform sampler2D iChannel2;
layout(std140) uniform AppInfo { float width; float height; float time; float pad; };
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    fragColor = vec4(texelFetch(iChannel0, p, 0).r, texelFetch(iChannel1, p, 0).r,
                     texelFetch(iChannel2, p, 0).r, time);
}
)";

const char* const copyFragmentSource = R"(#version 450
uniform sampler2D iChannel0;
layout(std140) uniform AppInfo { float width; float height; float time; float pad; };
out vec4 fragColor;
void main() { fragColor = texelFetch(iChannel0, ivec2(gl_FragCoord.xy), 0) + vec4(time); }
)";

// Writes the sources to a temporary directory and points the shared shaderDirectory at it. Nothing
// sets that variable back, so each test that loads shaders must set it for itself, and the object
// has to be in place before loadShaders runs.
class ShaderFixtures {
public:
    ShaderFixtures() {
        dir.write("filter.vert.glsl", pointVertexSource);
        dir.write("filter.geo.glsl", quadGeometrySource);
        dir.write("filter.frag.glsl", filterFragmentSource);
        dir.write("fbcopy.vert.glsl", pointVertexSource);
        // The copy program gets no geometry file, so it is built from two stages where the filter
        // has three.
        dir.write("fbcopy.frag.glsl", copyFragmentSource);
        shaderDirectory = dir.path().string();
    }

private:
    TempDir dir;
};

// Returns -1000 when the program has no active uniform of that name. That is neither a texture
// unit nor the -1 left by a failed query, so the failure message tells the cases apart.
GLint uniformInt(const Shader& shader, const char* name) {
    GLint location = glGetUniformLocation(shader.programId, name);
    if (location < 0) return -1000;
    GLint value = -1;
    glGetUniformiv(shader.programId, location, &value);
    return value;
}

// The binding point the program's AppInfo block reads from, or -1 when the program has no such
// active block. GL starts blocks at 0, so any other value was set on purpose.
GLint appInfoBinding(const Shader& shader) {
    GLuint index = glGetUniformBlockIndex(shader.programId, "AppInfo");
    if (index == GL_INVALID_INDEX) return -1;
    GLint binding = -1;
    glGetActiveUniformBlockiv(shader.programId, index, GL_UNIFORM_BLOCK_BINDING, &binding);
    return binding;
}

// Four floats in the order of the shaders' AppInfo block; std140 puts scalars at offsets 0, 4, 8
// and 12, so the array matches it byte for byte. The shaders here use only time. The caller owns
// the buffer and deletes it.
GLuint makeAppInfo(float time) {
    const float data[4] = {16.0f, 16.0f, time, 0.0f};
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferData(buffer, sizeof data, data, GL_DYNAMIC_DRAW);
    return buffer;
}

// Hands every complete line written to the stream to `onLine` as it is written, so a test
// can look at the GL state at the moment a log record appears.
class LineHook : public std::streambuf {
public:
    // rdbuf(this) installs the hook and returns the buffer it replaced, which is kept for the
    // destructor. While the hook lives, nothing reaches the old buffer.
    LineHook(std::ostream& stream, std::function<void(const std::string&)> onLine)
        : stream(stream), saved(stream.rdbuf(this)), onLine(std::move(onLine)) {}
    // The stream outlives the hook, so it must get its old buffer back or the next write would go
    // to a destroyed object.
    ~LineHook() override { stream.rdbuf(saved); }
    // A copy would put the old buffer back when it died, while the original still counts on being
    // installed.
    LineHook(const LineHook&) = delete;
    LineHook& operator=(const LineHook&) = delete;

protected:
    // The hook never sets up a put area, so every character arrives here one at a time. That is
    // what makes onLine run during the write and not at some later flush.
    int_type overflow(int_type c) override {
        // An eof argument carries no character; the answer only has to differ from eof, which
        // would report failure.
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (c == '\n') {
            // The line is passed without its newline: "ab\n" gives "ab". Text that never gets a
            // newline is not passed on.
            onLine(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
        return c;
    }

private:
    std::ostream& stream;
    std::streambuf* saved;
    std::function<void(const std::string&)> onLine;
    std::string line;
};

class GlFilterTest : public GlTest {};

TEST_F(GlFilterTest, ConstructionCreatesThreeWindowSizedFloatTargets) {
    StreamCapture err(std::cerr);
    GlFilter filter(40, 30);
    // One record for the whole construction, so building the three targets logs nothing.
    EXPECT_EQ(messagesOf(err), std::vector<std::string>{"GlObject ctor"});
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING), 0);

    EXPECT_EQ(filter.typeName, "GlFilter");
    EXPECT_EQ(filter.program.name, "filter");
    EXPECT_EQ(filter.copyProgram.name, "fbcopy");
    // The programs have their names from the start but are built only by loadShaders.
    EXPECT_FALSE(filter.program.isValid);
    EXPECT_FALSE(filter.copyProgram.isValid);
    EXPECT_NE(filter.vertexArray, 0u);
    EXPECT_EQ(filter.vertexBuffer, 0u);

    ASSERT_EQ(filter.framebuffers.size(), 3u);
    std::vector<GLuint> ids;
    for (const auto& fb : filter.framebuffers) {
        EXPECT_EQ(fb->width, 40);
        EXPECT_EQ(fb->height, 30);
        EXPECT_EQ(fb->levels, 1);
        ASSERT_EQ(fb->attachments.size(), 1u);
        EXPECT_EQ(fb->attachments[0].internalFormat, static_cast<GLenum>(GL_RGBA32F));
        EXPECT_EQ(fb->attachments[0].attachment, static_cast<GLenum>(GL_COLOR_ATTACHMENT0));
        ASSERT_EQ(fb->textures.size(), 1u);
        GLint format = -1, width = -1, height = -1, depthFormat = -1;
        glGetTextureLevelParameteriv(fb->textures[0], 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTextureLevelParameteriv(fb->textures[0], 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(fb->textures[0], 0, GL_TEXTURE_HEIGHT, &height);
        glGetTextureLevelParameteriv(fb->depthTexture, 0, GL_TEXTURE_INTERNAL_FORMAT, &depthFormat);
        EXPECT_EQ(format, GL_RGBA32F);
        EXPECT_EQ(width, 40);
        EXPECT_EQ(height, 30);
        EXPECT_EQ(depthFormat, GL_DEPTH_COMPONENT24);
        EXPECT_EQ(glCheckNamedFramebufferStatus(fb->framebufferId, GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        ids.push_back(fb->framebufferId);
    }
    // Compared pairwise, because three entries naming the same framebuffer would pass every check
    // above.
    EXPECT_TRUE(ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2]);
}

TEST_F(GlFilterTest, ResizeReplacesTheThreeTargetsAtTheNewSize) {
    GlFilter filter(40, 30);
    // Noted before resize, which replaces the Framebuffer objects that hold these names.
    std::vector<GLuint> oldTextures;
    for (const auto& fb : filter.framebuffers) oldTextures.push_back(fb->textures[0]);
    // One side grows and the other shrinks, so neither direction can be skipped unnoticed.
    filter.resize(64, 20);
    ASSERT_EQ(filter.framebuffers.size(), 3u);
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING), 0);
    for (const auto& fb : filter.framebuffers) {
        EXPECT_EQ(fb->width, 64);
        EXPECT_EQ(fb->height, 20);
        ASSERT_EQ(fb->textures.size(), 1u);
        GLint format = -1, width = -1, height = -1;
        glGetTextureLevelParameteriv(fb->textures[0], 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTextureLevelParameteriv(fb->textures[0], 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(fb->textures[0], 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(format, GL_RGBA32F);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 20);
        EXPECT_EQ(glCheckNamedFramebufferStatus(fb->framebufferId, GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    // The old targets are gone (GL may hand a freed name to a new target).
    std::vector<GLuint> newTextures;
    for (const auto& fb : filter.framebuffers) newTextures.push_back(fb->textures[0]);
    for (GLuint texture : oldTextures) {
        const bool reused = std::find(newTextures.begin(), newTextures.end(), texture) != newTextures.end();
        EXPECT_TRUE(reused || !glIsTexture(texture)) << texture;
    }
}

TEST_F(GlFilterTest, LoadShadersBuildsTheFilterProgramThenTheCopyProgram) {
    {
        // With no source files both builds fail, and their reports show the order in which they
        // were tried.
        TempDir empty;
        shaderDirectory = empty.path().string();
        GlFilter filter(4, 4);
        StreamCapture err(std::cerr);
        filter.loadShaders();
        EXPECT_FALSE(filter.program.isValid);
        EXPECT_FALSE(filter.copyProgram.isValid);
        // Every report about the filter's files comes before the first about the copy's.
        std::vector<std::string> lines = err.lines();
        size_t lastFilter = 0, firstCopy = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find("filter") != std::string::npos) lastFilter = i;
            // The second condition keeps the first match; later lines about the copy must not move
            // it.
            if (lines[i].find("fbcopy") != std::string::npos && firstCopy == lines.size()) firstCopy = i;
        }
        // Without a line about the copy, firstCopy would still be past the end and the order check
        // below would pass without proving anything.
        ASSERT_LT(firstCopy, lines.size()) << err.text();
        EXPECT_LT(lastFilter, firstCopy) << err.text();
    }

    ShaderFixtures fixtures;
    GlFilter filter(4, 4);
    StreamCapture err(std::cerr);
    filter.loadShaders();
    EXPECT_TRUE(filter.program.isValid);
    EXPECT_TRUE(filter.copyProgram.isValid);
    EXPECT_EQ(filter.program.shaders.size(), 3u);
    EXPECT_EQ(filter.copyProgram.shaders.size(), 2u);
}

TEST_F(GlFilterTest, BindBlocksSetsSamplerUnitsAndAppInfoOnBothProgramsOnly) {
    ShaderFixtures fixtures;
    GlFilter filter(4, 4);
    filter.loadShaders();
    ASSERT_TRUE(filter.program.isValid && filter.copyProgram.isValid);
    // Values bindBlocks must overwrite.
    for (const char* name : {"iChannel0", "iChannel1", "iChannel2"}) {
        glProgramUniform1i(filter.program.programId, glGetUniformLocation(filter.program.programId, name), 7);
    }
    // 7 is none of the units expected below, so a sampler that bindBlocks missed would still show
    // it.
    glProgramUniform1i(filter.copyProgram.programId, glGetUniformLocation(filter.copyProgram.programId, "iChannel0"), 7);
    // The indexed binding points belong to the context. Emptied here, they show afterwards only
    // what bindBlocks bound.
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 2, 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, 0);
    glUseProgram(0);
    GLuint appInfo = makeAppInfo(0.0f);
    GLuint gameState = makeAppInfo(0.0f);

    // Started after the programs are built, so that only warnings from bindBlocks itself would be
    // caught.
    StreamCapture err(std::cerr);
    filter.bindBlocks(appInfo, gameState);
    EXPECT_TRUE(err.text().empty()) << err.text();

    EXPECT_EQ(uniformInt(filter.program, "iChannel0"), 0);
    EXPECT_EQ(uniformInt(filter.program, "iChannel1"), 1);
    EXPECT_EQ(uniformInt(filter.program, "iChannel2"), 2);
    EXPECT_EQ(uniformInt(filter.copyProgram, "iChannel0"), 0);
    // Both halves must meet at point 1: the block is told to read there, and the buffer is bound
    // there. If either differed, the shader would not see this buffer.
    EXPECT_EQ(appInfoBinding(filter.program), 1);
    EXPECT_EQ(appInfoBinding(filter.copyProgram), 1);
    EXPECT_EQ(glIndexedInteger(GL_UNIFORM_BUFFER_BINDING, 1), static_cast<GLint>(appInfo));
    // The GameState buffer is bound nowhere.
    EXPECT_EQ(glIndexedInteger(GL_UNIFORM_BUFFER_BINDING, 2), 0);
    EXPECT_EQ(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 1), 0);
    // The filter's program is left current, not the copy's, although both were set up.
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(filter.program.programId));

    glDeleteBuffers(1, &appInfo);
    glDeleteBuffers(1, &gameState);
}

TEST_F(GlFilterTest, BindBlocksWithUnbuiltProgramsWarnsForEachAppInfo) {
    TempDir empty;
    shaderDirectory = empty.path().string();
    GlFilter filter(4, 4);
    {
        // Swallows the reports of the failed build, so the log below holds only what bindBlocks
        // says.
        StreamCapture quiet(std::cerr);
        filter.loadShaders();
    }
    glUseProgram(0);
    LogCapture log;
    // Once per program and build, however many frames bind.
    for (int frame = 0; frame < 3; ++frame) filter.bindBlocks(5, 6);
    // Three frames with two programs would give six warnings if each call repeated them; two means
    // one for each program.
    EXPECT_EQ(log.levelled(), (std::vector<std::string>{"W Uniform Block not found with name AppInfo",
                                                         "W Uniform Block not found with name AppInfo"}));
    // A program that failed to build is not made current.
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
}

TEST_F(GlFilterTest, DrawComposesTheThreeTargetsIntoTheBoundFramebuffer) {
    ShaderFixtures fixtures;
    constexpr int size = 16;
    GlFilter filter(size, size);
    filter.loadShaders();
    ASSERT_TRUE(filter.program.isValid);
    GLuint appInfo = makeAppInfo(0.75f);
    filter.bindBlocks(appInfo, 0);

    // Each target holds its own red value; target 2 also one marked pixel at (1, 2).
    const std::array<float, 3> reds = {0.25f, 1.5f, 3.0f};
    // glClear ignores the viewport, but the quad drawn later is scaled by it, so it has to span
    // the whole target.
    glViewport(0, 0, size, size);
    for (size_t k = 0; k < 3; ++k) {
        filter.framebuffers[k]->bind();
        // Three different reds, so that swapped inputs would show as swapped channels. Those above
        // 1 also need the float format to survive.
        glClearColor(reds[k], 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // glClear does obey the scissor, so this changes a single pixel of target 2, which is still
    // bound from the loop. The position is lopsided on purpose: flipped vertically it would appear
    // at (1, 13), transposed at (2, 1).
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 1, 1);
    glClearColor(9.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Left on, the scissor would also confine the clear and the draw below to that one pixel.
    glDisable(GL_SCISSOR_TEST);

    Framebuffer target(size, size, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1);
    target.bind();
    // No expected channel is -1, so any pixel the quad fails to cover stands out.
    glClearColor(-1.0f, -1.0f, -1.0f, -1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // A unit the filter does not use and no current program: draw has to select both for itself
    // and cannot lean on what bindBlocks left behind.
    glActiveTexture(GL_TEXTURE5);
    glUseProgram(0);

    filter.draw();

    std::vector<float> expected;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Rows outside, columns inside, the order in which glReadPixels returns pixels. Pixel
            // (1, 2) should be 0.25, 1.5, 9, 0.75 and all the others 0.25, 1.5, 3, 0.75.
            expected.insert(expected.end(), {reds[0], reds[1], (x == 1 && y == 2) ? 9.0f : reds[2], 0.75f});
        }
    }
    // Exact comparison works because every value is representable as a float and texelFetch reads
    // single texels without filtering.
    EXPECT_EQ(readPixelsRgba32f(0, 0, size, size), expected);

    // The filter binds no target of its own and leaves unit 2 active.
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebufferId));
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    for (GLuint k = 0; k < 3; ++k) {
        // Selecting a unit to query it changes the active unit, so the check of GL_ACTIVE_TEXTURE
        // has to come before this loop.
        glActiveTexture(GL_TEXTURE0 + k);
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(filter.framebuffers[k]->textures[0])) << "unit " << k;
    }
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(filter.program.programId));
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &appInfo);
}

TEST_F(GlFilterTest, DrawWithAnUnbuiltProgramDrawsNothingRatherThanRunTheCurrentProgram) {
    TempDir empty;
    shaderDirectory = empty.path().string();
    GlFilter filter(8, 8);
    {
        LogCapture quiet;  // the failed build's reports are not under test here
        filter.loadShaders();
    }
    ASSERT_FALSE(filter.program.isValid);
    // A stand-in that would cover the target if the filter's point were drawn with it.
    const GLuint cover = linkProgram({{GL_VERTEX_SHADER, pointVertexSource},
                                      {GL_GEOMETRY_SHADER, quadGeometrySource},
                                      {GL_FRAGMENT_SHADER, "#version 450\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"}});
    ASSERT_NE(cover, 0u);
    Framebuffer target(8, 8, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1);
    target.bind();
    glViewport(0, 0, 8, 8);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Made current so that a draw call issued without a program of its own would paint the target
    // with ones.
    glUseProgram(cover);

    filter.draw();

    // Still the clear colour everywhere, so draw issued nothing that reached the target.
    EXPECT_EQ(readPixelsRgba32f(0, 0, 8, 8), std::vector<float>(8 * 8 * 4, 0.0f));
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(cover));
    // GL puts off deleting a program that is current, so it is released before glDeleteProgram.
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteProgram(cover);
}

TEST_F(GlFilterTest, DestructionReleasesTargetsVertexArrayAndCopyProgramBeforeTheBase) {
    ShaderFixtures fixtures;
    // Held by pointer so that reset can destroy it at a chosen moment, inside the hook's scope.
    auto filter = std::make_unique<GlFilter>(8, 8);
    filter->loadShaders();
    // Drawing once makes the generated vertex array name an object.
    filter->draw();
    glUseProgram(0);  // so deleted programs are gone at once
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Names are collected while the filter exists. Each target has a colour and a depth texture,
    // which makes three framebuffers and six textures to follow.
    std::vector<GLuint> framebuffers, textures;
    for (const auto& fb : filter->framebuffers) {
        framebuffers.push_back(fb->framebufferId);
        textures.push_back(fb->textures[0]);
        textures.push_back(fb->depthTexture);
    }
    const GLuint vertexArray = filter->vertexArray;
    const GLuint program = filter->program.programId;
    const GLuint copyProgram = filter->copyProgram.programId;
    // The vertex array and the copy program must exist now, or finding them gone later would prove
    // nothing.
    ASSERT_TRUE(glIsVertexArray(vertexArray));
    ASSERT_TRUE(glIsProgram(copyProgram));

    // What still exists at the moment each log line is written.
    struct Snapshot {
        std::string message;
        int framebuffersLeft = 0;
        int texturesLeft = 0;
        bool vertexArrayLeft = false;
        bool programLeft = false;
        bool copyProgramLeft = false;
    };
    std::vector<Snapshot> snapshots;
    {
        // Runs inside the logging call, in the middle of the filter's destruction, so it uses only
        // the copied names and never the filter.
        LineHook hook(std::cerr, [&](const std::string& line) {
            Snapshot s;
            s.message = messageOf(line);
            for (GLuint f : framebuffers) s.framebuffersLeft += glIsFramebuffer(f) ? 1 : 0;
            for (GLuint t : textures) s.texturesLeft += glIsTexture(t) ? 1 : 0;
            s.vertexArrayLeft = glIsVertexArray(vertexArray);
            s.programLeft = glIsProgram(program);
            s.copyProgramLeft = glIsProgram(copyProgram);
            snapshots.push_back(s);
        });
        filter.reset();
    }

    // The whole destruction writes one line, so the single snapshot is the base's. ASSERT guards
    // the indexing below.
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].message, "GlObject dtor");
    // C++ runs the derived destructor and then the members' destructors before the base's. By the
    // time the base logs, everything GlFilter itself owns has to be gone.
    EXPECT_EQ(snapshots[0].framebuffersLeft, 0);
    EXPECT_EQ(snapshots[0].texturesLeft, 0);
    EXPECT_FALSE(snapshots[0].vertexArrayLeft);
    EXPECT_FALSE(snapshots[0].copyProgramLeft);
    // The base still holds its program while it logs.
    EXPECT_TRUE(snapshots[0].programLeft);
    // Alive in the snapshot and gone now: the base deletes its program after it has logged.
    EXPECT_FALSE(glIsProgram(program));
}

}  // namespace
