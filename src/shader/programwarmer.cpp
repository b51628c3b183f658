/*
 * Builds shader programs on a worker thread with its own shared GL context and runs each one once
 * before handing it back. A job enters through submit with a ticket, run pops it, build compiles
 * and warms its programs, and the result waits in a queue until take moves it out. One mutex
 * guards both queues and the flags, but run releases it while it builds, so submitting never waits
 * for a compile. The scratch targets and textures are made on demand by warm, reused by later jobs
 * and released by the worker before it ends.
 */
#include "shader/programwarmer.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <utility>

#include "platform/process.h"

namespace {

constexpr GLsizei targetSize = 16;
// Large enough for any block of the show's programs; reads past a block's data cost nothing.
constexpr GLsizeiptr uniformBytes = 64 * 1024;
constexpr GLsizeiptr storageBytes = 4 * 1024 * 1024;
// Upper limit on the binding points that warm fills; a block bound at point 16 or above gets no
// buffer from it.
constexpr GLint scratchBindings = 16;

// Caps a driver limit: a limit of 84 with a bound of 16 gives 16, a limit of 8 gives 8. If the
// query fails, value stays 0 and the caller's loop binds nothing.
GLint boundedInteger(GLenum name, GLint bound) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return std::min(value, bound);
}

}  // namespace

ProgramWarmer::ProgramWarmer(GLFWwindow* share) {
    if (share == nullptr) return;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // GLFW keeps the calling thread's current context across the creation.
    window = glfwCreateWindow(targetSize, targetSize, "program warmer", nullptr, share);
    // Window hints persist in GLFW, so without this reset later windows would be hidden too. The
    // version and profile hints stay as set above.
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    if (window == nullptr) return;
    // Started last, because run reads `window` without the lock.
    worker = std::thread([this] { run(); });
}

ProgramWarmer::~ProgramWarmer() {
    if (worker.joinable()) {
        {
            // Setting the flag under the mutex keeps the worker from missing the wake-up between
            // testing its condition and going to sleep.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        toWorker.notify_all();
        // The join must come before the window is destroyed, as the window's context is current on
        // the worker until run ends.
        worker.join();
    }
    if (window != nullptr) glfwDestroyWindow(window);
}

uint64_t ProgramWarmer::submit(Job job) {
    uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The first ticket is 1, so 0 never names a job.
        ticket = ++lastTicket;
        jobs.emplace_back(ticket, std::move(job));
    }
    toWorker.notify_all();
    return ticket;
}

std::optional<ProgramWarmer::Result> ProgramWarmer::take() {
    std::lock_guard<std::mutex> lock(mutex);
    if (results.empty()) return std::nullopt;
    Result result = std::move(results.front());
    results.pop_front();
    return result;
}

void ProgramWarmer::waitForResult() {
    std::unique_lock<std::mutex> lock(mutex);
    // `working` covers a job that has left the queue but has no result yet. It stays true while a
    // result is held, so lift the hold before waiting for that result.
    fromWorker.wait(lock, [this] { return !results.empty() || (jobs.empty() && !working); });
}

// Results already queued can still be taken; the hold only stops the worker from adding another.
void ProgramWarmer::holdResults(bool hold) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = hold;
    }
    toWorker.notify_all();
}

void ProgramWarmer::run() {
    glfwMakeContextCurrent(window);
    glCreateVertexArrays(1, &vertexArray);
    glCreateBuffers(1, &uniformBuffer);
    glNamedBufferData(uniformBuffer, uniformBytes, nullptr, GL_DYNAMIC_DRAW);
    glCreateBuffers(1, &storageBuffer);
    glNamedBufferData(storageBuffer, storageBytes, nullptr, GL_DYNAMIC_DRAW);

    bool lowered = false;
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        toWorker.wait(lock, [this] { return stopping || !jobs.empty(); });
        // Tested before the queue is read, so jobs still queued at shutdown are dropped without a
        // result.
        if (stopping) break;
        const std::pair<uint64_t, Job> job = std::move(jobs.front());
        jobs.pop_front();
        // A later job replaces this one before it started: nothing to build.
        const bool superseded = !jobs.empty();
        // Set before the lock is released; otherwise waitForResult could see an empty queue and an
        // idle worker while this job is being built.
        working = true;
        lock.unlock();
        if (job.second.besideFrames && !lowered) {
            lowerThreadPriority();
            lowered = true;
        }
        Result result;
        // With tickets 1, 2 and 3 queued together, 1 and 2 come back as skipped and only 3 is
        // built.
        if (superseded) {
            result.ticket = job.first;
            result.skipped = true;
        } else {
            result = build(job.second, job.first);
        }
        lock.lock();
        // `stopping` also ends this wait, so the destructor cannot hang on a hold that was never
        // lifted.
        toWorker.wait(lock, [this] { return stopping || !held; });
        results.push_back(std::move(result));
        working = false;
        fromWorker.notify_all();
    }
    // Results never taken: their programs go with the worker.
    for (Result& result : results) {
        for (CompiledProgram& program : result.programs) {
            if (program.program != 0) glDeleteProgram(program.program);
        }
    }
    results.clear();
    lock.unlock();
    fromWorker.notify_all();
    // Needs the worker's context still current: framebuffers and vertex arrays are not shared
    // between contexts.
    releaseWorkerObjects();
    glfwMakeContextCurrent(nullptr);
}

ProgramWarmer::Result ProgramWarmer::build(const Job& job, uint64_t ticket) {
    Result result;
    result.ticket = ticket;
    for (size_t i = 0; i < job.programs.size(); ++i) {
        // A program whose text an earlier one of the job already compiled (the two "map"
        // passes, say) is made from that one's binary where the driver allows it.
        CompiledProgram compiled;
        // Stops at the first copy that succeeds. A refused copy leaves program 0, so the search
        // goes on and finally falls through to a compile.
        for (size_t earlier = 0; earlier < i && compiled.program == 0; ++earlier) {
            if (result.programs[earlier].program != 0 && sameCode(job.programs[earlier], job.programs[i]))
                compiled = copyLinkedProgram(result.programs[earlier]);
        }
        if (compiled.program == 0) compiled = compileProgram(job.programs[i]);
        if (compiled.program != 0 && i < job.uses.size()) warm(compiled.program, job.uses[i]);
        result.programs.push_back(std::move(compiled));
    }
    // Every program is complete, and its first use done, before the frame loop sees it.
    glFinish();
    return result;
}

// State left by one call carries over to the next in this context, so a draw sets everything it
// depends on, including what must be off.
void ProgramWarmer::warm(GLuint program, const WarmUse& use) {
    if (use.kind == WarmUse::Kind::None) return;
    glUseProgram(program);
    const GLint uniformPoints = boundedInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS, scratchBindings);
    // The same buffer goes to every point, so a block finds storage whichever of these points it
    // uses.
    for (GLint point = 0; point < uniformPoints; ++point)
        glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(point), uniformBuffer);
    const GLint storagePoints = boundedInteger(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, scratchBindings);
    for (GLint point = 0; point < storagePoints; ++point)
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(point), storageBuffer);

    // Returns before the texture and target setup, so `use.textures` has no effect on a dispatch.
    if (use.kind == WarmUse::Kind::Dispatch) {
        glDispatchCompute(1, 1, 1);
        glUseProgram(0);
        return;
    }

    for (size_t unit = 0; unit < use.textures.size(); ++unit) {
        const GLenum format = use.textures[unit];
        // One texture per format serves all units: for formats A, 0, A two textures are made, and
        // units 0 and 2 share the first.
        auto found = std::find_if(textures.begin(), textures.end(),
                                  [format](const std::pair<GLenum, GLuint>& t) { return t.first == format; });
        if (found == textures.end()) {
            GLuint texture = 0;
            glCreateTextures(GL_TEXTURE_2D, 1, &texture);
            if (format != 0) {
                glTextureStorage2D(texture, 1, format, 4, 4);
                glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            textures.emplace_back(format, texture);
            // Adding to the vector may move its elements, so the iterator is taken again.
            found = textures.end() - 1;
        }
        glBindTextureUnit(static_cast<GLuint>(unit), found->second);
    }

    // Only the format and the presence of depth pick a target; blending and the other state are
    // set for each draw.
    auto target = std::find_if(targets.begin(), targets.end(), [&use](const Target& t) {
        return t.format == use.colorFormat && t.depth == use.depthAttachment;
    });
    if (target == targets.end()) {
        Target made;
        made.format = use.colorFormat;
        made.depth = use.depthAttachment;
        glCreateFramebuffers(1, &made.framebuffer);
        glCreateTextures(GL_TEXTURE_2D, 1, &made.color);
        glTextureStorage2D(made.color, 1, use.colorFormat, targetSize, targetSize);
        glNamedFramebufferTexture(made.framebuffer, GL_COLOR_ATTACHMENT0, made.color, 0);
        if (use.depthAttachment) {
            glCreateTextures(GL_TEXTURE_2D, 1, &made.depthTexture);
            glTextureStorage2D(made.depthTexture, 1, GL_DEPTH_COMPONENT24, targetSize, targetSize);
            glNamedFramebufferTexture(made.framebuffer, GL_DEPTH_ATTACHMENT, made.depthTexture, 0);
        }
        targets.push_back(made);
        target = targets.end() - 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glViewport(0, 0, targetSize, targetSize);
    if (use.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(use.sourceFactor, use.destinationFactor);
    } else {
        glDisable(GL_BLEND);
    }
    if (use.depthTest) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    if (use.cullFace) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
    if (use.programPointSize) glEnable(GL_PROGRAM_POINT_SIZE); else glDisable(GL_PROGRAM_POINT_SIZE);
    // The core profile refuses to draw without a vertex array, even though this one has no
    // attributes.
    glBindVertexArray(vertexArray);
    glDrawArrays(use.mode, 0, use.count);
    glBindVertexArray(0);
    // A program that is current in any context is not really deleted until released, so the worker
    // must not keep it bound.
    glUseProgram(0);
}

void ProgramWarmer::releaseWorkerObjects() {
    for (const Target& target : targets) {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &target.color);
        if (target.depthTexture != 0) glDeleteTextures(1, &target.depthTexture);
    }
    targets.clear();
    for (const auto& [format, texture] : textures) glDeleteTextures(1, &texture);
    textures.clear();
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &uniformBuffer);
    glDeleteBuffers(1, &storageBuffer);
    glFinish();
}
