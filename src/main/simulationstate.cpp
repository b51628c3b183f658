/*
 * Holds a second set of the Demo's six simulation buffers and moves whole buffers between the two
 * sets on the GPU. The constructor fixes the sizes, save() copies from the Demo and restore()
 * copies back over it. The storage starts with undefined contents, so restore() needs an earlier
 * save(); one save can be restored many times.
 */
#include "main/simulationstate.h"

#include <utility>

#include "globject/gpublocks.h"
#include "main/demo.h"

SimulationState::SimulationState(const Demo& d)
    : demo(d), pointBytes(static_cast<GLsizeiptr>(d.pointCloud.nbPoints * sizeof(PointRecord))) {
    // save() and restore() copy with these same sizes, so a change here must be made there too: GL
    // rejects a copy that runs past the end of a buffer.
    const std::pair<GLuint*, GLsizeiptr> copies[] = {
        {&points, pointBytes}, {&places, pointBytes}, {&gameState, gpu::gameStateBytes}, {&appInfo, sizeof(gpu::AppInfo)},
        {&scoreValues, sizeof(gpu::ScoreValues)}, {&instrumentLevels, sizeof(gpu::InstrumentLevels)}};
    for (const auto& [name, bytes] : copies) {
        // The name is created even when no storage follows, so the destructor can delete six names
        // in every case.
        glCreateBuffers(1, name);
        // A cloud without points has no buffer to copy; GL refuses zero-size storage.
        if (bytes > 0) glNamedBufferStorage(*name, bytes, nullptr, 0);
    }
}

SimulationState::~SimulationState() {
    const GLuint names[] = {points, places, gameState, appInfo, scoreValues, instrumentLevels};
    glDeleteBuffers(6, names);
}

void SimulationState::save() {
    // The compute passes wrote these buffers through storage blocks; copies read them as
    // buffer objects.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    if (pointBytes > 0) {
        glCopyNamedBufferSubData(demo.pointCloud.vertexBuffer, points, 0, 0, pointBytes);
        glCopyNamedBufferSubData(demo.pointCloud.placeBuffer, places, 0, 0, pointBytes);
    }
    glCopyNamedBufferSubData(demo.gameStateBuffer, gameState, 0, 0, gpu::gameStateBytes);
    glCopyNamedBufferSubData(demo.appInfoBuffer, appInfo, 0, 0, sizeof(gpu::AppInfo));
    glCopyNamedBufferSubData(demo.scoreValuesBuffer, scoreValues, 0, 0, sizeof(gpu::ScoreValues));
    glCopyNamedBufferSubData(demo.instrumentLevelsBuffer, instrumentLevels, 0, 0, sizeof(gpu::InstrumentLevels));
}

void SimulationState::restore() {
    // The step being undone may have shader writes still pending on these buffers; without the
    // barrier they are not ordered before the copies that overwrite them.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    if (pointBytes > 0) {
        glCopyNamedBufferSubData(points, demo.pointCloud.vertexBuffer, 0, 0, pointBytes);
        glCopyNamedBufferSubData(places, demo.pointCloud.placeBuffer, 0, 0, pointBytes);
    }
    glCopyNamedBufferSubData(gameState, demo.gameStateBuffer, 0, 0, gpu::gameStateBytes);
    glCopyNamedBufferSubData(appInfo, demo.appInfoBuffer, 0, 0, sizeof(gpu::AppInfo));
    glCopyNamedBufferSubData(scoreValues, demo.scoreValuesBuffer, 0, 0, sizeof(gpu::ScoreValues));
    glCopyNamedBufferSubData(instrumentLevels, demo.instrumentLevelsBuffer, 0, 0, sizeof(gpu::InstrumentLevels));
}
