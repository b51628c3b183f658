#include "globject/glpointcloud.h"

#include <gtest/gtest.h>

#include <cmath>

#include <array>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "camera/camera.h"
#include "capture.h"
#include "logcapture.h"
#include "logtext.h"
#include "framebuffer/framebuffer.h"
#include "glcontext.h"
#include "tempdir.h"

namespace {

// The three point-cloud programs. The init program writes (i, 2i + 1, nbPoints, -i) into
// point i; the update program adds GameState's first vector to x, y, z and AppInfo's time
// to w; the render program places each point through model, view and proj, makes it
// 3 * iResolution.y / 600 pixels wide and colours it with the sampled texel plus uColor,
// its alpha being nbPoints plus AppInfo's time. The render program's GameState storage
// block is kept active by a comparison no test value meets.
const char* const initSource = R"(#version 450
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points { vec4 points[]; };
uniform int nbPoints;
void main() {
    uint i = gl_WorkGroupID.x;
    points[i] = vec4(float(i), 2.0 * float(i) + 1.0, float(nbPoints), -float(i));
}
)";

const char* const updateSource = R"(#version 450
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points { vec4 points[]; };
layout(std140) uniform AppInfo { float width; float height; float time; float pad; };
layout(std140) uniform GameState { vec4 step; };
void main() {
    uint i = gl_WorkGroupID.x;
    points[i] += vec4(step.xyz, time);
}
)";

const char* const vertexSource = R"(#version 450
layout(location = 0) in vec3 position;
uniform mat4 model;
uniform mat4 view;
uniform mat4 proj;
uniform int nbPoints;
uniform vec2 iResolution;
layout(std140) uniform AppInfo { float width; float height; float time; float pad; };
layout(std430) buffer GameState { vec4 state[]; };
flat out float alpha;
void main() {
    gl_Position = proj * view * model * vec4(position, 1.0);
    gl_PointSize = 3.0 * iResolution.y / 600.0;
    alpha = float(nbPoints) + time;
    if (state[0].x == -12345.0) alpha = -1.0;
}
)";

const char* const fragmentSource = R"(#version 450
uniform sampler2D cubemap;
uniform vec3 uColor;
flat in float alpha;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(cubemap, vec2(0.5)).rgb + uColor, alpha);
}
)";

// A shader directory holding the point-cloud programs (the render program without a
// geometry stage), selected for every load.
class ShaderFixtures {
public:
    ShaderFixtures() {
        dir.write("point-cloud.init.comp.glsl", initSource);
        dir.write("point-cloud.comp.glsl", updateSource);
        dir.write("point-cloud.vert.glsl", vertexSource);
        dir.write("point-cloud.frag.glsl", fragmentSource);
        shaderDirectory = dir.path().string();
    }
    void write(const std::string& name, const std::string& content) const { dir.write(name, content); }

private:
    TempDir dir;
};

std::vector<float> bufferContents(GLuint buffer, size_t floats) {
    // Shader writes reach buffer reads only after this barrier.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    std::vector<float> data(floats, -999.0f);
    glGetNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(floats * sizeof(float)), data.data());
    return data;
}

GLuint makeBuffer(const std::vector<float>& contents) {
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferData(buffer, static_cast<GLsizeiptr>(contents.size() * sizeof(float)), contents.data(), GL_DYNAMIC_DRAW);
    return buffer;
}

GLint uniformBlockBinding(const Shader& shader, const char* block) {
    GLuint index = glGetUniformBlockIndex(shader.programId, block);
    if (index == GL_INVALID_INDEX) return -1;
    GLint binding = -1;
    glGetActiveUniformBlockiv(shader.programId, index, GL_UNIFORM_BLOCK_BINDING, &binding);
    return binding;
}

GLint storageBlockBinding(const Shader& shader, const char* block) {
    GLuint index = glGetProgramResourceIndex(shader.programId, GL_SHADER_STORAGE_BLOCK, block);
    if (index == GL_INVALID_INDEX) return -1;
    const GLenum property = GL_BUFFER_BINDING;
    GLint binding = -1;
    glGetProgramResourceiv(shader.programId, GL_SHADER_STORAGE_BLOCK, index, 1, &property, 1, nullptr, &binding);
    return binding;
}

void clearBindings() {
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 2, 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, 0);
    glUseProgram(0);
}

class GlPointCloudTest : public GlTest {};

TEST_F(GlPointCloudTest, InitPointsUploadsPositionsAndRecordsTheVertexLayout) {
    ShaderFixtures fixtures;
    GlPointCloud cloud;
    const std::vector<vec3> positions = {{1.0f, 2.0f, 3.0f}, {-4.5f, 0.25f, 1e6f}, {0.0f, 0.0f, -7.0f}};

    StreamCapture err(std::cerr);
    cloud.initPoints(positions);
    EXPECT_TRUE(err.text().empty()) << err.text();

    EXPECT_EQ(cloud.nbPoints, 3u);
    // Each record is x, y, z from the input and w = 0, packed with no gap.
    EXPECT_EQ(bufferContents(cloud.vertexBuffer, 12),
              (std::vector<float>{1.0f, 2.0f, 3.0f, 0.0f, -4.5f, 0.25f, 1e6f, 0.0f, 0.0f, 0.0f, -7.0f, 0.0f}));
    GLint size = -1, immutable = -1, flags = -1;
    glGetNamedBufferParameteriv(cloud.vertexBuffer, GL_BUFFER_SIZE, &size);
    glGetNamedBufferParameteriv(cloud.vertexBuffer, GL_BUFFER_IMMUTABLE_STORAGE, &immutable);
    glGetNamedBufferParameteriv(cloud.vertexBuffer, GL_BUFFER_STORAGE_FLAGS, &flags);
    EXPECT_EQ(size, 48);
    EXPECT_EQ(immutable, GL_TRUE);
    EXPECT_EQ(flags, 0);
    // The places: one record per point, none stamped with a show time an update could have.
    ASSERT_TRUE(glIsBuffer(cloud.placeBuffer));
    EXPECT_NE(cloud.placeBuffer, cloud.vertexBuffer);
    glGetNamedBufferParameteriv(cloud.placeBuffer, GL_BUFFER_SIZE, &size);
    glGetNamedBufferParameteriv(cloud.placeBuffer, GL_BUFFER_STORAGE_FLAGS, &flags);
    EXPECT_EQ(size, 48);
    EXPECT_EQ(flags, 0);
    const std::vector<float> places = bufferContents(cloud.placeBuffer, 12);
    for (size_t w = 3; w < places.size(); w += 4) EXPECT_TRUE(std::isnan(places[w])) << "place " << w / 4;

    // Nothing is left bound.
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0);

    ASSERT_TRUE(glIsVertexArray(cloud.vertexArray));
    const std::array<std::pair<GLenum, GLint>, 6> attribute0 = {{
        {GL_VERTEX_ATTRIB_ARRAY_ENABLED, GL_TRUE},
        {GL_VERTEX_ATTRIB_ARRAY_SIZE, 3},
        {GL_VERTEX_ATTRIB_ARRAY_TYPE, GL_FLOAT},
        {GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, GL_FALSE},
        {GL_VERTEX_ATTRIB_ARRAY_STRIDE, 16},
        {GL_VERTEX_ATTRIB_RELATIVE_OFFSET, 0},
    }};
    for (const auto& [name, expected] : attribute0) {
        GLint value = -1;
        glGetVertexArrayIndexediv(cloud.vertexArray, 0, name, &value);
        EXPECT_EQ(value, expected) << "attribute 0 parameter 0x" << std::hex << name;
    }
    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    for (GLint i = 1; i < maxAttributes; ++i) {
        GLint enabled = -1;
        glGetVertexArrayIndexediv(cloud.vertexArray, static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << "attribute " << i;
    }
    glBindVertexArray(cloud.vertexArray);
    GLint source = -1;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &source);
    glBindVertexArray(0);
    EXPECT_EQ(source, static_cast<GLint>(cloud.vertexBuffer));

    // Both compute programs are named and loaded; the render program waits for loadShaders.
    EXPECT_EQ(cloud.updateProgram.name, "point-cloud");
    EXPECT_EQ(cloud.initProgram.name, "point-cloud.init");
    EXPECT_TRUE(cloud.updateProgram.isValid);
    EXPECT_TRUE(cloud.initProgram.isValid);
    EXPECT_FALSE(cloud.program.isValid);
    EXPECT_EQ(cloud.program.programId, 0u);
}

TEST_F(GlPointCloudTest, ResetPointsRunsTheInitProgramOverEveryPointAndFollowsReloads) {
    ShaderFixtures fixtures;
    GlPointCloud cloud;
    cloud.initPoints(std::vector<vec3>(5, vec3(9.0f)));
    cloud.loadShaders();
    clearBindings();

    cloud.resetPoints();
    std::vector<float> expected;
    for (int i = 0; i < 5; ++i) {
        expected.insert(expected.end(), {float(i), 2.0f * float(i) + 1.0f, 5.0f, -float(i)});
    }
    EXPECT_EQ(bufferContents(cloud.vertexBuffer, 20), expected);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(cloud.initProgram.programId));
    EXPECT_EQ(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 1), static_cast<GLint>(cloud.vertexBuffer));

    // A reload rebuilds all three programs from the edited files and keeps the points
    // until the next reset, which uses the reloaded init program.
    fixtures.write("point-cloud.init.comp.glsl", R"(#version 450
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points { vec4 points[]; };
uniform int nbPoints;
void main() { points[gl_WorkGroupID.x] = vec4(float(nbPoints - int(gl_WorkGroupID.x))); }
)");
    const std::array<GLuint, 3> before = {cloud.program.programId, cloud.updateProgram.programId,
                                          cloud.initProgram.programId};
    cloud.loadShaders();
    EXPECT_NE(cloud.program.programId, before[0]);
    EXPECT_NE(cloud.updateProgram.programId, before[1]);
    EXPECT_NE(cloud.initProgram.programId, before[2]);
    EXPECT_TRUE(cloud.initProgram.isValid);
    EXPECT_EQ(bufferContents(cloud.vertexBuffer, 20), expected);

    cloud.resetPoints();
    std::vector<float> reloaded;
    for (int i = 0; i < 5; ++i) reloaded.insert(reloaded.end(), 4, float(5 - i));
    EXPECT_EQ(bufferContents(cloud.vertexBuffer, 20), reloaded);
}

TEST_F(GlPointCloudTest, UpdatePointsAdvancesEveryPointAndStepsAccumulate) {
    ShaderFixtures fixtures;
    GlPointCloud cloud;
    cloud.initPoints({{1.0f, 2.0f, 3.0f}, {-1.0f, 0.0f, 10.0f}});
    cloud.loadShaders();
    GLuint appInfo = makeBuffer({640.0f, 480.0f, 0.5f, 0.0f});
    GLuint gameState = makeBuffer({1.0f, -2.0f, 0.25f, 0.0f});
    cloud.bindBlocks(appInfo, gameState);

    cloud.updatePoints();
    EXPECT_EQ(bufferContents(cloud.vertexBuffer, 8),
              (std::vector<float>{2.0f, 0.0f, 3.25f, 0.5f, 0.0f, -2.0f, 10.25f, 0.5f}));
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(cloud.updateProgram.programId));
    EXPECT_EQ(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 1), static_cast<GLint>(cloud.vertexBuffer));
    EXPECT_EQ(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 2), static_cast<GLint>(cloud.placeBuffer));

    // The second pass reads what the first wrote.
    cloud.updatePoints();
    EXPECT_EQ(bufferContents(cloud.vertexBuffer, 8),
              (std::vector<float>{3.0f, -2.0f, 3.5f, 1.0f, 1.0f, -4.0f, 10.5f, 1.0f}));

    glDeleteBuffers(1, &appInfo);
    glDeleteBuffers(1, &gameState);
}

// An update program that follows POINT_GROUP_SIZE and indexes points by their global
// invocation: every point gets GameState's first vector added, and w counts the passes that
// touched it, so a point missed or touched twice shows.
const char* const groupedUpdateSource = R"(#version 450
#include "sys:defines"
#ifndef POINT_GROUP_SIZE
#define POINT_GROUP_SIZE 1
#endif
layout(local_size_x = POINT_GROUP_SIZE) in;
layout(std430, binding = 1) buffer Points { vec4 points[]; };
layout(std140) uniform AppInfo { float width; float height; float time; float pad; };
layout(std140) uniform GameState { vec4 step; };
void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(points.length())) return;
    points[i] += vec4(step.xyz, 1.0);
}
)";

TEST_F(GlPointCloudTest, WideStepsCoverEveryPointOnceWhateverTheGroupSizeTheProgramDeclares) {
    struct Case {
        const char* what;
        const char* source;
        size_t points;
        GLint groupSize;  // the wide build's
    };
    // Counts below, at and past the wide group size, and a program that ignores the define
    // (its groups stay one point wide; it indexes by work group).
    const Case cases[] = {
        {"a few points in one partial group", groupedUpdateSource, 5, GlPointCloud::wideGroupSize},
        {"exactly one group", groupedUpdateSource, GlPointCloud::wideGroupSize, GlPointCloud::wideGroupSize},
        {"two groups and a partial third", groupedUpdateSource, 2 * GlPointCloud::wideGroupSize + 7,
         GlPointCloud::wideGroupSize},
        {"a program of one point per group", updateSource, 70, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderFixtures fixtures;
        fixtures.write("point-cloud.comp.glsl", c.source);
        GlPointCloud cloud;
        std::vector<vec3> positions;
        for (size_t i = 0; i < c.points; ++i) positions.push_back({static_cast<float>(i), 0.0f, -1.0f});
        cloud.initPoints(positions);
        cloud.loadShaders();
        cloud.stepWide();
        ASSERT_TRUE(cloud.wideUpdateProgram.isValid);
        GLint size[3] = {0, 0, 0};
        glGetProgramiv(cloud.wideUpdateProgram.programId, GL_COMPUTE_WORK_GROUP_SIZE, size);
        EXPECT_EQ(size[0], c.groupSize);
        // The narrow build stays one point per group.
        glGetProgramiv(cloud.updateProgram.programId, GL_COMPUTE_WORK_GROUP_SIZE, size);
        EXPECT_EQ(size[0], 1);

        GLuint appInfo = makeBuffer({640.0f, 480.0f, 0.5f, 0.0f});
        GLuint gameState = makeBuffer({1.0f, 2.0f, 0.5f, 0.0f});
        cloud.bindBlocks(appInfo, gameState);
        cloud.updatePoints();
        cloud.updatePoints();
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(cloud.wideUpdateProgram.programId));
        const std::vector<float> points = bufferContents(cloud.vertexBuffer, 4 * c.points);
        // The test programs differ in what they add to w; x, y and z say how often a point
        // was stepped, and both add the same there.
        for (size_t i = 0; i < c.points; ++i) {
            EXPECT_EQ(points[4 * i], static_cast<float>(i) + 2.0f) << "point " << i;
            EXPECT_EQ(points[4 * i + 1], 4.0f) << "point " << i;
            EXPECT_EQ(points[4 * i + 2], 0.0f) << "point " << i;
        }
        glDeleteBuffers(1, &appInfo);
        glDeleteBuffers(1, &gameState);
    }
}

TEST_F(GlPointCloudTest, BindBlocksBindsTheBuffersAndTheProgramsBlocks) {
    ShaderFixtures fixtures;
    GlPointCloud cloud;
    cloud.initPoints({{0.0f, 0.0f, 0.0f}});
    cloud.loadShaders();
    GLuint appInfo = makeBuffer({1.0f, 2.0f, 3.0f, 0.0f});
    GLuint gameState = makeBuffer(std::vector<float>(24, 0.0f));
    clearBindings();

    StreamCapture err(std::cerr);
    cloud.bindBlocks(appInfo, gameState);
    EXPECT_TRUE(err.text().empty()) << err.text();

    EXPECT_EQ(glIndexedInteger(GL_UNIFORM_BUFFER_BINDING, 1), static_cast<GLint>(appInfo));
    EXPECT_EQ(glIndexedInteger(GL_UNIFORM_BUFFER_BINDING, 2), static_cast<GLint>(gameState));
    EXPECT_EQ(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 1), static_cast<GLint>(gameState));
    EXPECT_EQ(uniformBlockBinding(cloud.program, "AppInfo"), 1);
    EXPECT_EQ(storageBlockBinding(cloud.program, "GameState"), 1);
    EXPECT_EQ(uniformBlockBinding(cloud.updateProgram, "AppInfo"), 1);
    EXPECT_EQ(uniformBlockBinding(cloud.updateProgram, "GameState"), 2);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(cloud.program.programId));

    // The compute passes take shader-storage point 1 over for the point buffer.
    cloud.updatePoints();
    EXPECT_EQ(glIndexedInteger(GL_SHADER_STORAGE_BUFFER_BINDING, 1), static_cast<GLint>(cloud.vertexBuffer));

    glDeleteBuffers(1, &appInfo);
    glDeleteBuffers(1, &gameState);
}

TEST_F(GlPointCloudTest, BindBlocksReportsEachMissingBlockInOrderAndCarriesOn) {
    TempDir empty;
    shaderDirectory = empty.path().string();
    GlPointCloud cloud;
    {
        StreamCapture err(std::cerr);  // the failed loads' reports are not under test here
        cloud.initPoints({{0.0f, 0.0f, 0.0f}});
        cloud.loadShaders();
    }
    ASSERT_FALSE(cloud.program.isValid);
    ASSERT_FALSE(cloud.updateProgram.isValid);
    clearBindings();

    StreamCapture err(std::cerr);
    cloud.bindBlocks(7, 8);
    EXPECT_EQ(messagesOf(err), (std::vector<std::string>{
                                    "Uniform Block not found with name AppInfo",
                                    "Storage Block not found with name GameState",
                                    "Uniform Block not found with name AppInfo",
                                    "Uniform Block not found with name GameState",
                                }));
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(glIndexedInteger(GL_UNIFORM_BUFFER_BINDING, 1), 0);
}

TEST_F(GlPointCloudTest, DrawRendersEachPointThroughTheCameraWithTheProgramsInputs) {
    ShaderFixtures fixtures;
    constexpr int size = 16;
    Framebuffer target(size, size, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1);

    // A one-texel texture of a known colour for "cubemap".
    GLuint texel = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texel);
    glTextureStorage2D(texel, 1, GL_RGBA32F, 1, 1);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    glTextureSubImage2D(texel, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, colour);
    GLuint decoy = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &decoy);

    GlPointCloud cloud;
    cloud.color = vec3(0.125f, 0.0f, 0.0f);
    // With view = translate(0.25, 0, 0) and proj = scale(0.5) a point lands at
    // 0.5 * (p + (0.25, 0, 0)) in clip space: these two land on the centres of pixels
    // (4, 11) and (12, 3) of the 16 x 16 target.
    cloud.initPoints({{-1.125f, 0.875f, 0.0f}, {0.875f, -1.125f, 0.0f}});
    cloud.texture = texel;
    cloud.loadShaders();
    ASSERT_TRUE(cloud.program.isValid);
    GLuint appInfo = makeBuffer({16.0f, 16.0f, 0.5f, 0.0f});
    GLuint gameState = makeBuffer(std::vector<float>(24, 0.0f));
    cloud.bindBlocks(appInfo, gameState);

    Camera camera;
    camera.view = glm::translate(mat4(1.0f), vec3(0.25f, 0.0f, 0.0f));
    camera.projection = glm::scale(mat4(1.0f), vec3(0.5f, 0.5f, 1.0f));

    target.bind();
    glViewport(0, 0, size, size);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The draw must switch these itself.
    glDisable(GL_PROGRAM_POINT_SIZE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, decoy);
    glActiveTexture(GL_TEXTURE3);
    glUseProgram(0);

    cloud.draw(camera);

    // Each point is a 3 x 3 square (iResolution.y is the camera's 600) of texel + uColor,
    // with alpha nbPoints + time.
    std::vector<float> expected(size * size * 4, 0.0f);
    for (auto [cx, cy] : {std::pair{4, 11}, std::pair{12, 3}}) {
        for (int y = cy - 1; y <= cy + 1; ++y) {
            for (int x = cx - 1; x <= cx + 1; ++x) {
                float* p = &expected[static_cast<size_t>((y * size + x) * 4)];
                p[0] = 0.375f;
                p[1] = 0.5f;
                p[2] = 0.75f;
                p[3] = 2.5f;
            }
        }
    }
    EXPECT_EQ(readPixelsRgba32f(0, 0, size, size), expected);

    EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texel));
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(cloud.program.programId));
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebufferId));

    // The render program's uniforms as the draw and loadShaders left them.
    GLint nbPoints = -1;
    glGetUniformiv(cloud.program.programId, glGetUniformLocation(cloud.program.programId, "nbPoints"), &nbPoints);
    EXPECT_EQ(nbPoints, 2);
    float resolution[2] = {};
    glGetUniformfv(cloud.program.programId, glGetUniformLocation(cloud.program.programId, "iResolution"), resolution);
    EXPECT_EQ(vec2(resolution[0], resolution[1]), camera.resolution);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_PROGRAM_POINT_SIZE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texel);
    glDeleteTextures(1, &decoy);
    glDeleteBuffers(1, &appInfo);
    glDeleteBuffers(1, &gameState);
}

// A program of the cloud that failed to build, the operation that needs it, and whether a
// stand-in program current at that moment would draw (or else dispatch).
struct BrokenProgramCase {
    const char* file;
    const char* operation;
    bool draws;
};

class GlPointCloudBrokenProgram : public GlTest, public ::testing::WithParamInterface<BrokenProgramCase> {};

TEST_P(GlPointCloudBrokenProgram, SkipsThePassInsteadOfRunningTheCurrentProgram) {
    const BrokenProgramCase& c = GetParam();
    ShaderFixtures fixtures;
    GlPointCloud cloud;
    cloud.initPoints(std::vector<vec3>(4, vec3(0.0f)));
    cloud.loadShaders();
    cloud.resetPoints();
    const std::vector<float> before = bufferContents(cloud.vertexBuffer, 16);
    fixtures.write(c.file, "#version 450\nthis does not compile\n");
    {
        LogCapture quiet;  // the failed build's reports are not under test here
        cloud.loadShaders();
    }

    // Stand-ins that leave a mark if they run in the cloud's place: a render program that
    // covers the target, and a compute program that overwrites every point.
    const GLuint cover = linkProgram({{GL_VERTEX_SHADER, pointVertexSource},
                                      {GL_GEOMETRY_SHADER, quadGeometrySource},
                                      {GL_FRAGMENT_SHADER, "#version 450\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"}});
    const GLuint stamp = linkProgram({{GL_COMPUTE_SHADER, R"(#version 450
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Points { vec4 points[]; };
void main() { points[gl_WorkGroupID.x] = vec4(777.0); }
)"}});
    ASSERT_NE(cover, 0u);
    ASSERT_NE(stamp, 0u);
    const GLuint standIn = c.draws ? cover : stamp;
    Framebuffer target(8, 8, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1);
    target.bind();
    glViewport(0, 0, 8, 8);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(standIn);

    const std::string operation = c.operation;
    if (operation == "resetPoints") cloud.resetPoints();
    if (operation == "updatePoints") cloud.updatePoints();
    if (operation == "draw") cloud.draw(Camera());

    EXPECT_EQ(bufferContents(cloud.vertexBuffer, 16), before);
    EXPECT_EQ(readPixelsRgba32f(0, 0, 8, 8), std::vector<float>(8 * 8 * 4, 0.0f));
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(standIn));

    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteProgram(cover);
    glDeleteProgram(stamp);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlPointCloudBrokenProgram,
                         ::testing::Values(BrokenProgramCase{"point-cloud.init.comp.glsl", "resetPoints", false},
                                           BrokenProgramCase{"point-cloud.comp.glsl", "updatePoints", false},
                                           BrokenProgramCase{"point-cloud.vert.glsl", "draw", true}),
                         [](const ::testing::TestParamInfo<BrokenProgramCase>& info) {
                             return std::string(info.param.operation);
                         });

TEST_F(GlPointCloudTest, EachMissingBlockIsReportedOncePerBuild) {
    TempDir empty;
    shaderDirectory = empty.path().string();
    GlPointCloud cloud;
    {
        LogCapture quiet;
        cloud.initPoints({{0.0f, 0.0f, 0.0f}});
        cloud.loadShaders();
    }
    const std::vector<std::string> once = {
        "W Uniform Block not found with name AppInfo",
        "W Storage Block not found with name GameState",
        "W Uniform Block not found with name AppInfo",
        "W Uniform Block not found with name GameState",
    };
    LogCapture log;
    for (int frame = 0; frame < 5; ++frame) cloud.bindBlocks(7, 8);
    EXPECT_EQ(log.levelled(), once);

    // A new build may lack other blocks: it reports afresh, again once.
    log.clear();
    {
        LogCapture quiet;
        cloud.loadShaders();
    }
    for (int frame = 0; frame < 5; ++frame) cloud.bindBlocks(7, 8);
    EXPECT_EQ(log.levelled(), once);
}

TEST_F(GlPointCloudTest, DestructionReleasesThePointObjectsOnlyAfterInitPoints) {
    ShaderFixtures fixtures;
    // Never initialised: whatever names the fields hold are left alone.
    GLuint foreignArray = 0, foreignBuffer = 0;
    glCreateVertexArrays(1, &foreignArray);
    glCreateBuffers(1, &foreignBuffer);
    {
        StreamCapture err(std::cerr);
        {
            GlPointCloud cloud;
            cloud.vertexArray = foreignArray;
            cloud.vertexBuffer = foreignBuffer;
        }
        EXPECT_EQ(messagesOf(err), (std::vector<std::string>{"GlObject ctor", "GlObject dtor"}));
    }
    EXPECT_TRUE(glIsVertexArray(foreignArray));
    EXPECT_TRUE(glIsBuffer(foreignBuffer));
    glDeleteVertexArrays(1, &foreignArray);
    glDeleteBuffers(1, &foreignBuffer);

    // Initialised: the point buffer, the place buffer and the vertex array go with the object.
    GLuint array = 0, buffer = 0, places = 0;
    {
        GlPointCloud cloud;
        cloud.initPoints({{1.0f, 2.0f, 3.0f}});
        array = cloud.vertexArray;
        buffer = cloud.vertexBuffer;
        places = cloud.placeBuffer;
        ASSERT_TRUE(glIsVertexArray(array));
        ASSERT_TRUE(glIsBuffer(buffer));
        ASSERT_TRUE(glIsBuffer(places));
    }
    EXPECT_FALSE(glIsVertexArray(array));
    EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_FALSE(glIsBuffer(places));
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0);
}

TEST_F(GlPointCloudTest, InitPointsWithNoPositionsCreatesNothing) {
    ShaderFixtures fixtures;
    GlPointCloud cloud;
    StreamCapture err(std::cerr);
    cloud.initPoints({});
    EXPECT_EQ(messagesOf(err), std::vector<std::string>{"No points to upload"});
    EXPECT_EQ(cloud.nbPoints, 0u);
    EXPECT_EQ(cloud.vertexArray, 0u);
    EXPECT_EQ(cloud.vertexBuffer, 0u);
    EXPECT_TRUE(cloud.initProgram.isValid);
}

}  // namespace

TEST_F(GlPointCloudTest, ProgramsAreListedInLoadOrderUnderTheirReportNames) {
    GlPointCloud cloud;
    cloud.nameComputePrograms();
    const std::vector<GlPointCloud::Program> programs = cloud.programs();
    ASSERT_EQ(programs.size(), 3u);
    const std::vector<std::string> labels = {"point-cloud render", "point-cloud compute", "point-cloud.init"};
    const std::vector<Shader*> shaders = {&cloud.program, &cloud.updateProgram, &cloud.initProgram};
    for (size_t i = 0; i < programs.size(); ++i) {
        EXPECT_EQ(programs[i].label, labels[i]) << i;
        EXPECT_EQ(programs[i].shader, shaders[i]) << i;
        EXPECT_EQ(programs[i].compute, i > 0) << i;
    }
}

TEST_F(GlPointCloudTest, WideStepsAddTheirProgramLastUnderItsOwnName) {
    ShaderFixtures fixtures;
    fixtures.write("point-cloud.comp.glsl", groupedUpdateSource);
    GlPointCloud cloud;
    cloud.initPoints({{0.0f, 0.0f, 0.0f}});
    cloud.loadShaders();
    cloud.stepWide();
    const std::vector<GlPointCloud::Program> programs = cloud.programs();
    ASSERT_EQ(programs.size(), 4u);
    EXPECT_EQ(programs[3].label, "point-cloud compute wide");
    EXPECT_EQ(programs[3].shader, &cloud.wideUpdateProgram);
    EXPECT_TRUE(programs[3].compute);
    EXPECT_EQ(cloud.wideUpdateProgram.name, "point-cloud");
    // Built from the same files as the narrow program.
    EXPECT_EQ(cloud.wideUpdateProgram.lastFiles(), cloud.updateProgram.lastFiles());
}
