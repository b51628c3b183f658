#include "globject/glpointcloud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "camera/camera.h"
#include "globject/gpublocks.h"
#include "logger/logger.h"

namespace {

// Makes a compute pass's writes to the point buffer visible to what follows it.
void finishComputePass() {
    // The pass wrote the point buffer through shader storage; GL does not order those
    // writes before later vertex fetches or storage reads by itself, so the following draw
    // and the next compute pass would otherwise be free to see stale points.
    glMemoryBarrier(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
}

}  // namespace

GlPointCloud::GlPointCloud() : GlObject("GlPointCloud", "point-cloud") {}

GlPointCloud::~GlPointCloud() {
    // Without initPoints there are no GL objects (and possibly no context) to release.
    if (nbPoints != 0) {
        glBindVertexArray(vertexArray);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &placeBuffer);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
    }
}

void GlPointCloud::initPoints(const std::vector<vec3>& positions) {
    nbPoints = positions.size();
    if (nbPoints == 0) {
        LOG(Warning) << "No points to upload";
    } else {
        std::vector<PointRecord> records;
        records.reserve(positions.size());
        for (const vec3& p : positions) records.push_back({p.x, p.y, p.z, 0.0f});

        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glCreateBuffers(1, &vertexBuffer);
        // Only shaders change the points from now on, so the client gets no access.
        glNamedBufferStorage(vertexBuffer, static_cast<GLsizeiptr>(records.size() * sizeof(PointRecord)),
                             records.data(), 0);

        // A place stamped NaN was taken at no show time, so no update mistakes it for its own.
        const std::vector<PointRecord> places(records.size(), {0.0f, 0.0f, 0.0f, std::nanf("")});
        glCreateBuffers(1, &placeBuffer);
        glNamedBufferStorage(placeBuffer, static_cast<GLsizeiptr>(places.size() * sizeof(PointRecord)), places.data(),
                             0);

        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PointRecord), nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
    }

    nameComputePrograms();
    updateProgram.loadCompute();
    initProgram.loadCompute();
}

void GlPointCloud::nameComputePrograms() {
    updateProgram.name = program.name;
    initProgram.name = program.name + ".init";
    wideUpdateProgram.name = program.name;
    wideUpdateProgram.defines = {"POINT_GROUP_SIZE " + std::to_string(wideGroupSize)};
}

void GlPointCloud::stepWide() {
    wideSteps = true;
    nameComputePrograms();
    wideUpdateProgram.keepLastGood = updateProgram.keepLastGood;
    wideUpdateProgram.loadCompute();
}

void GlPointCloud::loadShaders() {
    for (const Program& each : programs()) {
        if (each.compute) {
            each.shader->loadCompute();
        } else {
            loadRenderProgram();
        }
    }
}

std::vector<GlPointCloud::Program> GlPointCloud::programs() {
    std::vector<Program> all = {{program.name + " render", &program, false},
                                {program.name + " compute", &updateProgram, true},
                                {initProgram.name, &initProgram, true}};
    if (wideSteps) all.push_back({program.name + " compute wide", &wideUpdateProgram, true});
    return all;
}

void GlPointCloud::loadRenderProgram() {
    program.loadProgram();
    setUpRenderProgram();
}

void GlPointCloud::setUpRenderProgram() {
    if (!program.isValid) return;
    glUseProgram(program.programId);
    program.setUniform("cubemap", 0);
    program.setUniform("uColor", color);
}

void GlPointCloud::bindBlocks(GLuint appInfoBuffer, GLuint gameStateBuffer) {
    if (program.isValid) glUseProgram(program.programId);
    program.bindUniformBlock("AppInfo", appInfoBuffer, gpu::appInfoBinding);
    program.bindStorageBlock("GameState", gameStateBuffer, gpu::gameStateStorageBinding);
    updateProgram.bindUniformBlock("AppInfo", appInfoBuffer, gpu::appInfoBinding);
    updateProgram.bindUniformBlock("GameState", gameStateBuffer, gpu::gameStateUniformBinding);
    if (wideSteps) {
        wideUpdateProgram.bindUniformBlock("AppInfo", appInfoBuffer, gpu::appInfoBinding);
        wideUpdateProgram.bindUniformBlock("GameState", gameStateBuffer, gpu::gameStateUniformBinding);
    }
}

void GlPointCloud::resetPoints() {
    // Any other program that happens to be current would run once per point.
    if (!initProgram.isValid) return;
    glUseProgram(initProgram.programId);
    initProgram.setUniform("nbPoints", static_cast<int32_t>(nbPoints));
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, gpu::pointStorageBinding, vertexBuffer);
    // One work group per point.
    glDispatchCompute(static_cast<GLuint>(nbPoints), 1, 1);
    finishComputePass();
}

void GlPointCloud::updatePoints() {
    const bool wide = wideSteps && wideUpdateProgram.isValid;
    const Shader& step = wide ? wideUpdateProgram : updateProgram;
    if (!step.isValid) return;
    glUseProgram(step.programId);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, gpu::pointStorageBinding, vertexBuffer);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, gpu::pointPlaceStorageBinding, placeBuffer);
    GLuint groups = static_cast<GLuint>(nbPoints);
    if (wide) {
        // The group size the build declared (the files may not follow POINT_GROUP_SIZE):
        // enough groups of it to cover every point; the program leaves the lanes past the
        // last point alone.
        GLint size[3] = {1, 1, 1};
        glGetProgramiv(step.programId, GL_COMPUTE_WORK_GROUP_SIZE, size);
        const auto perGroup = static_cast<uint64_t>(std::max(size[0], 1));
        groups = static_cast<GLuint>((nbPoints + perGroup - 1) / perGroup);
    }
    glDispatchCompute(groups, 1, 1);
    finishComputePass();
}

void GlPointCloud::draw(const Camera& camera) {
    // Without its own program the draw would run whatever program is current once per
    // point, a full-screen pass of the scene's program, for instance.
    if (!program.isValid) return;
    glEnable(GL_PROGRAM_POINT_SIZE);
    glUseProgram(program.programId);
    program.setUniform("model", model);
    program.setUniform("view", camera.view);
    program.setUniform("proj", camera.projection);
    program.setUniform("nbPoints", static_cast<int32_t>(nbPoints));
    program.setUniform("iResolution", camera.resolution);
    program.setUniform("layerScale", layerScale);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);

    glBindVertexArray(vertexArray);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(nbPoints));
    glBindVertexArray(0);
}
