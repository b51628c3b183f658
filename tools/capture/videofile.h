#pragma once
// A video file being written: H.264 pictures (yuv420p, libx264) and AAC sound in an MP4 or
// Matroska container. The only place that talks to the video libraries; the header keeps
// them out of its users.
//
// Ownership: the file owns its muxer, both encoders, the colour converter and the output
// stream, and releases them on destruction. A file that was opened but not finished is
// closed without its trailer on destruction (call abandon() and remove the file: it is
// not playable).
//
// Determinism: the encoders run with a fixed thread count and bit-exact flags, so the
// same pictures and sound give the same bytes.

#include <cstdint>
#include <memory>
#include <string>

#include "capture/options.h"

namespace capture {

// The x264 preset of a capture: on a machine where the encoder shares the cores with a
// software renderer, the fastest one keeps the capture within a quarter of the rendering
// time (see bench/capture).
inline constexpr const char* defaultPreset = "ultrafast";
// x264's thread count, fixed rather than taken from the machine: the bitstream depends on it.
inline constexpr int defaultThreads = 2;

// What to encode; the picture and sound fields have no defaults of their own (the command
// line's are in options.h).
struct VideoSettings {
    int width = 0;
    int height = 0;
    int fps = 0;
    int quality = 0;     // x264's constant rate factor
    int sampleRate = 0;  // of the sound handed to addSound
    std::string preset = defaultPreset;
    int threads = defaultThreads;
};

// Makes the video libraries write only their warnings and errors, each as one line
// "capture: <component>: <message>" on standard error. Call once before using them.
void routeLibraryMessages();

class VideoFile {
public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Creates `path` (replacing what was there) as a `container` file, opens both encoders
    // and writes the header. False with `error` set when the encoder is missing or refuses
    // the settings, or the file cannot be created or written; whatever was created is
    // closed then (the caller removes the file).
    bool open(const std::string& path, Container container, const VideoSettings& settings, std::string& error);

    // Encodes the next picture: width x height BGRA pixels, 8 bits each, bottom row first
    // (as GL reads them). Pictures are numbered from 0 in the order they come. False with
    // `error` set when encoding or writing fails.
    bool addPicture(const uint8_t* bgra, std::string& error);
    // Encodes the next `count` stereo samples (planar floats in -1..1, at sampleRate).
    bool addSound(const float* left, const float* right, int64_t count, std::string& error);

    // Drains both encoders, writes the trailer and closes the file; it is playable when
    // this returns true. False with `error` set on any failure (the file is then closed
    // and not playable).
    bool finish(std::string& error);
    // Closes the file without a trailer.
    void abandon();

    int64_t pictures() const;

private:
    struct Streams;
    std::unique_ptr<Streams> streams;
};

}  // namespace capture
