#pragma once
// A copy of everything the show's simulation carries from one frame to the next: the point
// buffer, the point cloud's places, "GameState", "AppInfo" and the "ScoreValues" and
// "InstrumentLevels" written with it. Saving and restoring one
// lets a driver step the show and undo it (the offline stepper's frames between grid
// steps), or keep the state of a moment to come back to (the editor's snapshots).
//
// Ownership: the copy owns six GL buffers, created at construction at the sizes of the
// Demo's buffers then, and deleted on destruction; it refers to the Demo, which must outlive
// it and keep the same point buffer. Every operation needs the Demo's GL context current.
// save() and restore() issue a buffer-update memory barrier and GPU-side copies; they leave
// no binding changed.

#include <glad/gl.h>

class Demo;

class SimulationState {
public:
    explicit SimulationState(const Demo& demo);
    ~SimulationState();

    SimulationState(const SimulationState&) = delete;
    SimulationState& operator=(const SimulationState&) = delete;

    // Copies the Demo's buffers into this copy, or this copy back into them.
    void save();
    void restore();

private:
    const Demo& demo;
    GLsizeiptr pointBytes;
    GLuint points = 0;
    GLuint places = 0;
    GLuint gameState = 0;
    GLuint appInfo = 0;
    GLuint scoreValues = 0;
    GLuint instrumentLevels = 0;
};
