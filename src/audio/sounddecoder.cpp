#include "audio/sounddecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Frames decoded per call: large enough that the calls cost nothing beside the decoding,
// small enough that a file's real length, not what its header claims, decides the memory.
constexpr sf_count_t framesPerRead = 1 << 16;
// The largest file read into memory in one allocation made up front; a larger one grows.
constexpr uintmax_t maxReservedBytes = uintmax_t{1} << 30;

// A file's bytes as libsndfile's virtual I/O reads them: a position over a buffer that is
// never written.
struct MemoryFile {
    const std::string& bytes;
    sf_count_t at = 0;
};

sf_count_t lengthOf(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t seekTo(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    switch (whence) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            base = file->at;
            break;
        case SEEK_END:
            base = static_cast<sf_count_t>(file->bytes.size());
            break;
        default:
            return -1;
    }
    // As with a file, a position past the end is allowed (reads there give nothing); one
    // before the start is not.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset))
        return -1;
    file->at = base + offset;
    return file->at;
}

sf_count_t readInto(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    if (count <= 0 || file->at >= size) return 0;
    const sf_count_t n = std::min(count, size - file->at);
    std::memcpy(destination, file->bytes.data() + file->at, static_cast<size_t>(n));
    file->at += n;
    return n;
}

sf_count_t writeNothing(const void* /*source*/, sf_count_t /*count*/, void* /*user*/) { return 0; }

sf_count_t tellOf(void* user) { return static_cast<MemoryFile*>(user)->at; }

struct CloseSoundFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

SoundResult decodeSound(const std::string& bytes, const std::string& name) {
    if (bytes.empty()) return SoundResult::failure(name + ": the file is empty");
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{lengthOf, seekTo, readInto, writeNothing, tellOf};
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, CloseSoundFile> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file) {
        return SoundResult::failure(
            name + ": not a sound file that can be decoded (WAV, FLAC, Ogg Vorbis or MP3): " + sf_strerror(nullptr));
    }
    if (info.channels < 1 || info.samplerate < 1) return SoundResult::failure(name + ": holds no sound");
    if (info.channels > 2) {
        return SoundResult::failure(name + ": " + std::to_string(info.channels) +
                                    " channels; a soundtrack is mono or stereo (mix it down to stereo)");
    }

    DecodedSound sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    // Room for the frames the header announces, as far as the file's size makes them
    // believable (no format here holds more than some 64 samples per byte), so that a
    // soundtrack is decoded into one allocation.
    const auto announced = static_cast<double>(std::max<sf_count_t>(info.frames, 0)) * sound.channels;
    sound.samples.reserve(static_cast<size_t>(std::min(announced, 64.0 * static_cast<double>(bytes.size()))));
    // Read to the end rather than for the frames the header announces: an MP3's count is an
    // estimate when it has no gapless information, and a damaged file may claim anything.
    // Each read goes through a block of its own and is appended, so that the read that finds
    // the end does not grow a vector already full (copying the whole sound once more).
    std::vector<float> block(static_cast<size_t>(framesPerRead) * static_cast<size_t>(sound.channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), block.data(), framesPerRead);
        if (got <= 0) break;
        sound.samples.insert(sound.samples.end(), block.begin(),
                             block.begin() + static_cast<std::ptrdiff_t>(got) * sound.channels);
    }
    if (const int fault = sf_error(file.get()); fault != SF_ERR_NO_ERROR) {
        return SoundResult::failure(name + ": cannot decode it: " + sf_error_number(fault));
    }
    if (sound.samples.empty()) return SoundResult::failure(name + ": holds no sound");
    // A header that announced too little left the vector grown by doubling: give the slack
    // back when it is large.
    if (sound.samples.capacity() > sound.samples.size() + sound.samples.size() / 4) sound.samples.shrink_to_fit();
    // A float file may hold infinities and NaNs; what plays them must not have to care.
    for (float& sample : sound.samples) {
        if (!std::isfinite(sample)) sample = 0.0f;
    }
    return SoundResult::of(std::move(sound));
}

SoundResult decodeSoundFile(const std::string& path) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT) return SoundResult::failure(path + ": no such file");
        return SoundResult::failure(path + ": cannot read it: " + std::strerror(errno));
    }
    // Read into one allocation of the file's size where it can be told (whatever the file
    // holds when it is read counts: one being written may have grown or shrunk since).
    std::string bytes;
    std::error_code sizeUnknown;
    if (const auto size = std::filesystem::file_size(path, sizeUnknown); !sizeUnknown && size <= maxReservedBytes)
        bytes.reserve(static_cast<size_t>(size));
    char block[1 << 16];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, n);
    const bool failed = std::ferror(file) != 0;
    const int reason = errno;
    std::fclose(file);
    if (failed) return SoundResult::failure(path + ": cannot read it: " + std::strerror(reason));
    return decodeSound(bytes, path);
}
