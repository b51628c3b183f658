#pragma once
// Reading the window's pictures back without waiting for each one: a ring of pixel buffer
// objects, one per frame in flight. A frame's read is started right after it is rendered
// and collected some frames later, when the copy has long finished.
//
// Ownership: the ring owns its buffer objects and fence objects and deletes them on
// destruction. Every operation needs the window's GL context current on the calling thread.
// GL state: start() reads from the default framebuffer's back buffer and leaves the read
// buffer GL_BACK, the read framebuffer 0 and no pixel pack buffer bound.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glad/gl.h>

namespace capture {

class PixelReadback {
public:
    // `depth` frames in flight, each width x height BGRA pixels.
    PixelReadback(int width, int height, int depth);
    ~PixelReadback();
    PixelReadback(const PixelReadback&) = delete;
    PixelReadback& operator=(const PixelReadback&) = delete;

    int depth() const { return static_cast<int>(slots.size()); }
    size_t frameBytes() const { return bytes; }

    // Starts reading the picture now in the back buffer as frame `index`. The slot it goes
    // to (index modulo depth) must have been collected since it was last started.
    void start(int64_t index);
    // Waits until frame `index` is read and copies its pixels (BGRA, bottom row first) to
    // `out`, which holds frameBytes().
    void collect(int64_t index, uint8_t* out);

private:
    struct Slot {
        GLuint buffer = 0;
        GLsync fence = nullptr;
    };

    int width;
    int height;
    size_t bytes;
    std::vector<Slot> slots;
};

}  // namespace capture
