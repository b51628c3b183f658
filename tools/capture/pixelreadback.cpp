#include "capture/pixelreadback.h"

#include <cstring>

namespace capture {

PixelReadback::PixelReadback(int w, int h, int depth)
    : width(w), height(h), bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4), slots(depth) {
    for (Slot& slot : slots) {
        glCreateBuffers(1, &slot.buffer);
        glNamedBufferStorage(slot.buffer, static_cast<GLsizeiptr>(bytes), nullptr, GL_MAP_READ_BIT);
    }
}

PixelReadback::~PixelReadback() {
    for (Slot& slot : slots) {
        if (slot.fence) glDeleteSync(slot.fence);
        glDeleteBuffers(1, &slot.buffer);
    }
}

void PixelReadback::start(int64_t index) {
    Slot& slot = slots[static_cast<size_t>(index % depth())];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    // BGRA is the window's own layout, so the read is a plain copy.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void PixelReadback::collect(int64_t index, uint8_t* out) {
    Slot& slot = slots[static_cast<size_t>(index % depth())];
    // A second's wait at a time; the copy of one picture never takes that long, so this only
    // loops on a machine that is frozen.
    constexpr GLuint64 timeout = 1000000000;
    while (glClientWaitSync(slot.fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeout) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(slot.fence);
    slot.fence = nullptr;
    const void* pixels = glMapNamedBufferRange(slot.buffer, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    std::memcpy(out, pixels, bytes);
    glUnmapNamedBuffer(slot.buffer);
}

}  // namespace capture
