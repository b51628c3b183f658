/*
 * Moves encoding onto one worker thread, with picture buffers circulating between a free list and
 * a queue. The caller takes a buffer with acquire, fills it and submits it; run encodes it, adds
 * the sound for the same picture and returns the buffer. One mutex guards both lists and the
 * flags, and one condition variable announces every change to them. After the last submit, finish
 * must be called to complete the file.
 */
#include "capture/encoderthread.h"

#include <algorithm>

namespace capture {

EncoderThread::EncoderThread(VideoFile& f, const Soundtrack& s, const FrameSpan& sp, size_t pictureBytes, int pool)
    : file(f), sound(s), span(sp), buffers(static_cast<size_t>(pool), std::vector<uint8_t>(pictureBytes)) {
    for (auto& buffer : buffers) free.push_back(&buffer);
    // Started last, once the free list is filled, because run uses the other members at once.
    worker = std::thread([this] { run(); });
}

EncoderThread::~EncoderThread() {
    {
        std::lock_guard lock(mutex);
        closing = true;
        queue.clear();
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
}

std::vector<uint8_t>* EncoderThread::acquire() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return failed || !free.empty(); });
    if (failed) return nullptr;
    std::vector<uint8_t>* buffer = free.back();
    free.pop_back();
    return buffer;
}

void EncoderThread::submit(std::vector<uint8_t>* picture) {
    {
        std::lock_guard lock(mutex);
        queue.push_back(picture);
    }
    changed.notify_all();
}

int64_t EncoderThread::encoded() const {
    std::lock_guard lock(mutex);
    return done;
}

bool EncoderThread::addSoundOf(int64_t index, std::string& error) {
    // Subtracting two running totals keeps rounding from building up: at 44100 Hz and 24 fps,
    // pictures 0 and 1 get 1838 and 1837 samples, 3675 together.
    const int64_t from = span.samplesFor(index, sound.rate);
    const int64_t to = span.samplesFor(index + 1, sound.rate);
    const int64_t offset = span.firstSample(sound.rate);
    const int64_t available = static_cast<int64_t>(sound.left.size());
    // Inside the soundtrack: its samples; past its end (a WAV shorter than the show): silence.
    const int64_t begin = std::clamp(offset + from, int64_t{0}, available);
    const int64_t end = std::clamp(offset + to, int64_t{0}, available);
    if (end > begin && !file.addSound(sound.left.data() + begin, sound.right.data() + begin, end - begin, error)) {
        return false;
    }
    const int64_t quiet = (to - from) - (end - begin);
    if (quiet > 0) {
        silence.assign(static_cast<size_t>(quiet), 0.0f);
        if (!file.addSound(silence.data(), silence.data(), quiet, error)) return false;
    }
    return true;
}

void EncoderThread::run() {
    for (;;) {
        std::vector<uint8_t>* picture = nullptr;
        int64_t index = 0;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return closing || !queue.empty(); });
            // Closing alone does not end the loop: pictures still queued are encoded first, unless
            // the destructor has cleared them.
            if (queue.empty()) return;
            picture = queue.front();
            queue.pop_front();
            index = done;
        }
        std::string error;
        const bool ok = file.addPicture(picture->data(), error) && addSoundOf(index, error);
        {
            std::lock_guard lock(mutex);
            free.push_back(picture);
            if (ok) {
                ++done;
            } else {
                // Wakes a caller blocked in acquire, which then gets nullptr instead of waiting
                // for a worker that has ended.
                failed = true;
                failure = error;
                queue.clear();
            }
        }
        changed.notify_all();
        if (!ok) return;
    }
}

bool EncoderThread::finish(std::string& error) {
    {
        std::lock_guard lock(mutex);
        closing = true;
    }
    changed.notify_all();
    worker.join();
    // Read without the lock, since the join has ended the only other thread that writes it.
    if (failed) {
        error = failure;
        file.abandon();
        return false;
    }
    return file.finish(error);
}

}  // namespace capture
