#include "main/passtimer.h"

#include <chrono>
#include <ctime>

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

PassTimer::PassTimer(Method method) : how(method) {
    if (how != Method::TimerQueries) return;
    for (Slot& slot : slots) glCreateQueries(GL_TIME_ELAPSED, static_cast<GLsizei>(passCount), slot.queries.data());
}

PassTimer::~PassTimer() {
    if (how != Method::TimerQueries) return;
    for (Slot& slot : slots) glDeleteQueries(static_cast<GLsizei>(passCount), slot.queries.data());
}

void PassTimer::beginFrame() {
    // A frame left open (a step that was not drawn) is dropped; its slot is reused.
    if (running) end();
    frameOpen = true;
    current = PassTimes{};
    if (how == Method::TimerQueries) {
        Slot& slot = slots[slotIndex];
        slot.issued.fill(false);
        slot.closed = false;
    }
}

void PassTimer::begin(Pass pass) {
    if (!frameOpen) return;
    if (running) end();
    running = pass;
    const size_t index = static_cast<size_t>(pass);
    if (how == Method::FinishCpu) {
        // Whatever was queued before belongs to someone else.
        glFinish();
        passStartMs = nowMs();
        passStartCpuMs = cpuMs();
    } else {
        glBeginQuery(GL_TIME_ELAPSED, slots[slotIndex].queries[index]);
    }
}

void PassTimer::end() {
    if (!running) return;
    const size_t index = static_cast<size_t>(*running);
    running.reset();
    if (how == Method::FinishCpu) {
        glFinish();
        current.ms[index] = nowMs() - passStartMs;
        current.cpuMs[index] = cpuMs() - passStartCpuMs;
        current.ran[index] = true;
    } else {
        glEndQuery(GL_TIME_ELAPSED);
        slots[slotIndex].issued[index] = true;
    }
}

void PassTimer::endFrame() {
    if (!frameOpen) return;
    if (running) end();
    frameOpen = false;
    const uint64_t frame = closedCount++;
    if (how == Method::FinishCpu) {
        current.frame = frame;
        newest = current;
        return;
    }
    Slot& closing = slots[slotIndex];
    closing.frame = frame;
    closing.closed = true;
    // The slot after this one in the ring is the oldest: its frame closed queryLatency
    // frames ago, and the next beginFrame reuses it.
    slotIndex = (slotIndex + 1) % slots.size();
    readSlot(slots[slotIndex]);
}

void PassTimer::readSlot(Slot& slot) {
    if (!slot.closed) return;
    slot.closed = false;
    PassTimes times;
    times.frame = slot.frame;
    for (size_t k = 0; k < passCount; ++k) {
        if (!slot.issued[k]) continue;
        GLint available = 0;
        glGetQueryObjectiv(slot.queries[k], GL_QUERY_RESULT_AVAILABLE, &available);
        // Late: waiting for it would stall the very pipeline being measured.
        if (!available) return;
        GLuint64 ns = 0;
        glGetQueryObjectui64v(slot.queries[k], GL_QUERY_RESULT, &ns);
        times.ms[k] = static_cast<double>(ns) * 1e-6;
        times.ran[k] = true;
    }
    newest = times;
}
