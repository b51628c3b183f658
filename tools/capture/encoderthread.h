#pragma once
// Encoding on a worker thread, so the renderer goes on with the next frames meanwhile.
//
// The renderer's thread fills picture buffers from a small pool (acquire, fill, submit);
// the worker encodes them in order, each with the soundtrack's samples that play during
// it, and hands the buffers back to the pool. When the pool is empty the renderer waits:
// the encoder's pace bounds the memory in use.
//
// Ownership: the thread owns the pool and its worker; it uses the VideoFile, the sound and
// the span given at construction, which must outlive it. Destruction stops the worker
// after the picture it is encoding (the file is then not finished). The file may be used
// by no one else while the worker runs.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/framespan.h"
#include "capture/soundtrack.h"
#include "capture/videofile.h"

namespace capture {

class EncoderThread {
public:
    // `pool` buffers of `pictureBytes` each.
    EncoderThread(VideoFile& file, const Soundtrack& sound, const FrameSpan& span, size_t pictureBytes, int pool);
    ~EncoderThread();
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

    // A free buffer for the next picture; waits while all are in use. nullptr when the
    // worker has failed (see finish for the reason).
    std::vector<uint8_t>* acquire();
    // Queues a buffer from acquire(), filled with the next picture.
    void submit(std::vector<uint8_t>* picture);
    // Pictures encoded so far (with their sound).
    int64_t encoded() const;

    // Waits for every submitted picture, stops the worker and finishes the file with the
    // sound that goes with the pictures encoded. False with `error` set when encoding,
    // writing or finishing failed; the file is then closed and not playable.
    bool finish(std::string& error);

private:
    void run();
    // The soundtrack's samples that play during picture `index` of the span.
    bool addSoundOf(int64_t index, std::string& error);

    VideoFile& file;
    const Soundtrack& sound;
    FrameSpan span;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<std::vector<uint8_t>*> free;
    std::deque<std::vector<uint8_t>*> queue;
    bool closing = false;
    bool failed = false;
    std::string failure;
    int64_t done = 0;
    std::vector<float> silence;
    std::thread worker;
};

}  // namespace capture
