#pragma once
// Builds programs beside the frame loop: a worker thread with a hidden window whose GL
// context shares objects with the frame loop's, which compiles and links each program of a
// job (a program whose text an earlier one of the job has is made from that one's binary
// where the driver allows it) and then uses it once (a draw into a small target of the
// format and state the frame loop draws it with, or a dispatch), so that the driver's
// compile for that state is done before the frame loop first uses the program. Software
// and GPU drivers compile much of a program at that first use. Where the code they compile
// is kept with the program object, the frame loop uses it as it is; where it is kept per
// context (llvmpipe's), the frame loop's context finds it in the driver's shader cache,
// when that is on.
//
// Owns the hidden window (created and destroyed on the constructing thread, which must be
// GLFW's main thread and have the sharing context current), the worker thread (joined by
// the destructor), and the GL objects of the worker's context (its target, buffers,
// textures and vertex array). The programs of a result belong to whoever takes it.
//
// Threads: submit, take, waitForResult and holdResults are for the constructing thread;
// the queue of jobs, the results and the hold are shared with the worker behind one mutex,
// with one condition variable for each direction. The worker makes GL calls only in its own
// context and writes no log record.
//
// Failure: when the hidden window cannot be made, `available` is false and submit must not
// be called; the caller builds on its own thread instead. A program that fails to compile
// or link comes back without a program object, with the driver's logs. The frame loop's
// context is left current on the constructing thread and its GL state is not touched.

#include <glad/gl.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "shader/shader.h"

struct GLFWwindow;

// How the worker uses a new program once.
struct WarmUse {
    enum class Kind {
        // Linked only: the driver's compile is left to the first use.
        None,
        // glDrawArrays(mode, 0, count) into a 16x16 target with one colour attachment of
        // `colorFormat` (and a 24-bit depth attachment when `depthAttachment`), with the
        // blending, depth test, face culling and point size state given.
        Draw,
        // glDispatchCompute(1, 1, 1).
        Dispatch,
    };
    Kind kind = Kind::None;
    GLenum mode = GL_POINTS;
    GLsizei count = 1;
    GLenum colorFormat = GL_RGBA32F;
    bool depthAttachment = true;
    bool blend = true;
    GLenum sourceFactor = GL_ONE;
    GLenum destinationFactor = GL_ONE_MINUS_SRC_ALPHA;
    bool depthTest = false;
    bool cullFace = false;
    bool programPointSize = false;
    // The 2-D texture on units 0, 1, ...: 0 for a texture without storage (as one that was
    // only created), otherwise a 4x4 texture of that internal format, nearest and clamped.
    std::vector<GLenum> textures;
};

class ProgramWarmer {
public:
    struct Job {
        std::vector<PreparedProgram> programs;
        // One per program; missing entries are Kind::None.
        std::vector<WarmUse> uses;
        // Built while the frame loop draws: from this job on, the worker runs below the
        // frame loop's priority (for good; see lowerThreadPriority), so a build takes the
        // time the frames leave instead of slowing them. A job that the caller waits for
        // (the programs of a start-up) leaves it false.
        bool besideFrames = false;
    };
    struct Result {
        // The ticket submit gave the job.
        uint64_t ticket = 0;
        // True when the job was not built because a later one was submitted before it
        // started: `programs` is then empty.
        bool skipped = false;
        // One per program of the job, in order.
        std::vector<CompiledProgram> programs;
    };

    // Creates the hidden window sharing with `share` and starts the worker.
    explicit ProgramWarmer(GLFWwindow* share);
    // Stops the worker after the job it is on, joins it, deletes the programs of results
    // never taken, and destroys the hidden window.
    ~ProgramWarmer();
    ProgramWarmer(const ProgramWarmer&) = delete;
    ProgramWarmer& operator=(const ProgramWarmer&) = delete;

    bool available() const { return window != nullptr; }

    // Queues a job; returns its ticket, higher than every earlier one. A job still queued
    // when a later one arrives is skipped (see Result::skipped).
    uint64_t submit(Job job);
    // The oldest finished result, if any; never waits.
    std::optional<Result> take();
    // Waits until a result can be taken or nothing is queued or being built.
    void waitForResult();
    // While held, finished results are kept from take (the worker waits before handing
    // over its result); for tests that look at frames drawn while a build is pending.
    void holdResults(bool hold);

private:
    void run();
    Result build(const Job& job, uint64_t ticket);
    void warm(GLuint program, const WarmUse& use);
    void releaseWorkerObjects();

    GLFWwindow* window = nullptr;

    std::mutex mutex;
    // Signals the worker: a job was queued, the hold was lifted, or it must stop.
    std::condition_variable toWorker;
    // Signals the constructing thread: a result is ready or the worker went idle.
    std::condition_variable fromWorker;
    std::deque<std::pair<uint64_t, Job>> jobs;
    std::deque<Result> results;
    uint64_t lastTicket = 0;
    bool working = false;
    bool held = false;
    bool stopping = false;

    // The worker's own GL objects, touched by the worker thread only.
    struct Target {
        GLenum format = 0;
        bool depth = false;
        GLuint framebuffer = 0;
        GLuint color = 0;
        GLuint depthTexture = 0;
    };
    std::vector<Target> targets;
    std::vector<std::pair<GLenum, GLuint>> textures;
    GLuint vertexArray = 0;
    GLuint uniformBuffer = 0;
    GLuint storageBuffer = 0;

    std::thread worker;
};
