// Checks of the platform module's Windows code that need a running Windows (wine): native
// paths, the executable's directory and the data folder, the file watcher, and the
// wave-out soundtrack stream. Built by the Windows build only; run by tests/main/windows_smoke.sh, which also
// checks that the stream's samples reached the device.
//
//   windows_check.exe DIR    (writes DIR\pattern.wav, the file it plays)
//
// Prints one line per failed check and exits 1 when any failed.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audiostream.h"
#include "platform/datafolder.h"
#include "platform/filewatcher.h"
#include "platform/paths.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
}

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// One second of stereo 16-bit sound at 44.1 kHz: a sine on the left, its negation on the
// right, the pattern the smoke script looks for in what the device played.
void writePattern(const std::string& path) {
    const int frames = 44100;
    std::string data;
    for (int i = 0; i < frames; ++i) {
        const auto left = static_cast<int16_t>(8000 * std::sin(i * 0.05));
        for (int16_t v : {left, static_cast<int16_t>(-left)}) {
            data += static_cast<char>(v & 0xFF);
            data += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string fmt = le16(1) + le16(2) + le32(44100) + le32(44100 * 4) + le16(4) + le16(16);
    const std::string body =
        "WAVE" + std::string("fmt ") + le32(16) + fmt + "data" + le32(static_cast<uint32_t>(data.size())) + data;
    std::ofstream(path, std::ios::binary) << "RIFF" << le32(static_cast<uint32_t>(body.size())) << body;
}

// Waits up to `limit` seconds for `condition`.
template <class F>
bool waitFor(F condition, double limit) {
    for (double t = 0; t < limit; t += 0.01) {
        if (condition()) return true;
        sleepSeconds(0.01);
    }
    return condition();
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Polls `watcher` for up to `limit` seconds; the first report, or nothing.
std::vector<std::string> pollFor(FileWatcher& watcher, double limit) {
    const double start = now();
    while (now() - start < limit) {
        std::vector<std::string> changed = watcher.poll(now());
        if (!changed.empty()) return changed;
        sleepSeconds(0.01);
    }
    return {};
}

// Directory-change notifications: each way of saving is reported once, files not (or no
// longer) watched are not.
void checkFileWatcher(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.glsl") << "old";
    std::ofstream(dir / "sub" / "c.glsl") << "old";
    const std::string a = (dir / "a.glsl").string();
    const std::string c = (dir / "sub" / "c.glsl").string();
    const std::string absent = (dir / "absent.glsl").string();
    FileWatcher watcher;
    watcher.watch({a, c, absent, (dir / "missing" / "x.glsl").string()});
    check(watcher.poll(now()).empty(), "watcher: a change before any");
    std::ofstream(dir / "a.glsl") << "new";
    check(pollFor(watcher, 2.0) == std::vector<std::string>{a}, "watcher: write in place");
    std::ofstream(dir / "a.tmp") << "x";
    fs::rename(dir / "a.tmp", dir / "a.glsl");
    check(pollFor(watcher, 2.0) == std::vector<std::string>{a}, "watcher: rename over the file");
    std::ofstream(dir / "other.glsl") << "x";
    check(pollFor(watcher, 0.5).empty(), "watcher: an unwatched file was reported");
    std::ofstream(dir / "sub" / "c.glsl") << "new";
    std::ofstream(dir / "absent.glsl") << "new";
    check(pollFor(watcher, 2.0).size() == 2, "watcher: two files in two directories");
    watcher.watch({a});
    std::ofstream(dir / "sub" / "c.glsl") << "newer";
    check(pollFor(watcher, 0.5).empty(), "watcher: a file no longer watched was reported");
    fs::remove(dir / "a.glsl");
    check(pollFor(watcher, 2.0) == std::vector<std::string>{a}, "watcher: deletion");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: windows_check DIR\n");
        return 2;
    }
    const std::string dir = toBackslashes(argv[1]);
    namespace fs = std::filesystem;

    // Logical paths are already native here.
    check(nativePath("data\\shaders\\map.vert.glsl") == "data\\shaders\\map.vert.glsl", "nativePath changed a path");

    // The executable's directory holds this executable.
    const std::string exeDir = executableDirectory();
    check(fs::is_regular_file(fs::path(exeDir) / "windows_check.exe"), "executableDirectory() gave " + exeDir);

    // The data folder: the working directory when it holds data\shaders, else the
    // executable's directory; neither gives an error naming both.
    const fs::path work = fs::path(dir) / "datafolder";
    fs::create_directories(work / "here" / "data" / "shaders");
    fs::create_directories(work / "beside" / "data" / "shaders");
    fs::create_directories(work / "empty");
    const fs::path saved = fs::current_path();
    std::string error;
    fs::current_path(work / "here");
    check(enterDataFolder((work / "beside").string(), error) && fs::current_path() == work / "here",
          "left a working directory that holds the data");
    fs::current_path(work / "empty");
    check(enterDataFolder((work / "beside").string(), error) && fs::current_path() == work / "beside",
          "did not move beside the executable");
    fs::current_path(work / "empty");
    error.clear();
    check(!enterDataFolder((work / "empty").string(), error), "found data where there is none");
    check(error.find((work / "empty" / "data" / "shaders").string()) != std::string::npos,
          "error without the place: " + error);
    fs::current_path(saved);

    checkFileWatcher(fs::path(dir) / "watched");

    const std::string pattern = joinPath(dir, "pattern.wav");
    writePattern(pattern);
    std::ofstream(joinPath(dir, "text.wav")) << "not a wave file\n";

    // Files that cannot be played leave the stream closed and silent.
    for (const std::string& bad : {joinPath(dir, "absent.wav"), joinPath(dir, "text.wav")}) {
        AudioStream stream;
        check(!stream.open(bad), "opened " + bad);
        check(!stream.isOpen() && !stream.started() && stream.framesTaken() == 0, "a closed stream reports sound");
        stream.play();
        check(!stream.isPlaying(), "a closed stream plays");
    }

    AudioStream stream;
    check(stream.open(pattern), "the pattern did not open (no wave-out device?)");
    if (!stream.isOpen()) {
        std::printf("%d check(s) failed\n", failures);
        return 1;
    }
    check(!stream.open(pattern), "a second open succeeded");
    check(stream.rate() == 44100, "rate " + std::to_string(stream.rate()));
    check(std::abs(stream.duration() - 1.0) < 1e-9, "duration " + std::to_string(stream.duration()));
    const double buffer = stream.bufferSeconds();
    check(buffer > 0.01 && buffer < 0.1, "buffer of " + std::to_string(buffer) + " s");
    check(!stream.isPlaying() && !stream.started(), "playing before play()");
    check(stream.position() == -buffer, "position before play() " + std::to_string(stream.position()));
    sleepSeconds(0.2);
    check(stream.framesTaken() == 0, "frames taken before play()");

    // Playing. Each step waits for what it looks at (the first sample taken, the sound heard
    // reaching a point, the fade-out played) however slowly the machine runs; the deadline
    // only turns a stream that never gets there into a failure. Time is only compared with
    // readings of the clock taken around the event, never with a window of real time.
    const double deadline = 30.0;
    const double beforePlay = now();
    stream.play();
    check(stream.isPlaying(), "not playing after play()");
    check(waitFor([&] { return stream.started(); }, deadline), "the device did not take the first sample");
    const double startedBy = now();
    // The first sample was taken between play() and the moment started() said so, and is
    // heard one buffer later.
    const double lower = now() - startedBy - buffer;
    const double since = stream.sinceFirstSample();
    const double upper = now() - beforePlay - buffer;
    check(since >= lower - 1e-3 && since <= upper + 1e-3,
          "since the first sample " + std::to_string(since) + " s, outside [" + std::to_string(lower) + ", " +
              std::to_string(upper) + "]");
    // Wine's wave-out hands buffers back as soon as its mixer has copied them, and a sound
    // device without hardware plays faster than real time; so the sound heard is followed
    // until it passes 0.3 s, and it never steps back on the way.
    double heard = stream.position();
    bool steppedBack = false;
    check(waitFor(
              [&] {
                  const double p = stream.position();
                  if (p < heard - 1e-3) steppedBack = true;
                  heard = std::max(heard, p);
                  return heard > 0.3;
              },
              deadline),
          "the sound heard did not pass 0.3 s, it stayed at " + std::to_string(heard) + " s");
    check(!steppedBack, "the position stepped back while playing");
    check(heard <= 1.0, "position " + std::to_string(heard) + " s, past the end of the file");
    check(stream.framesTaken() >= static_cast<int64_t>(heard * 44100), "fewer frames taken than heard");

    // Paused, the fade-out is taken and played, and then what is heard is the cursor. With
    // no seek yet the cursor is the number of frames taken, so the two meet once the device
    // has played the fade out.
    stream.pause();
    check(!stream.isPlaying(), "still playing after pause()");
    check(waitFor([&] { return std::llround(stream.position() * 44100) == stream.framesTaken(); }, deadline),
          "paused, the sound heard (" + std::to_string(stream.position()) + " s) did not reach the cursor (" +
              std::to_string(stream.framesTaken()) + " frames taken)");
    // From then on nothing moves: looked at over a stretch in which the device keeps taking
    // buffers of silence.
    const double pausedAt = stream.position();
    const int64_t takenAt = stream.framesTaken();
    sleepSeconds(0.3);
    check(stream.position() == pausedAt, "the position moved while paused");
    check(stream.framesTaken() == takenAt, "frames were taken while paused");

    // A seek moves the cursor: the next buffers the device takes start there, so the sound
    // heard lies between one buffer before the seek point and the seek point plus what has
    // been taken since.
    stream.seek(0.2);
    stream.play();
    check(waitFor([&] { return stream.framesTaken() > takenAt; }, deadline), "nothing taken after playing again");
    const double resumed = stream.position();
    const double takenSince = static_cast<double>(stream.framesTaken() - takenAt) / 44100;
    check(resumed >= 0.2 - buffer - 1e-6 && resumed <= 0.2 + takenSince + 1e-6,
          "position " + std::to_string(resumed) + " s after seeking to 0.2 s and taking " +
              std::to_string(takenSince) + " s");

    if (failures == 0) {
        std::printf("all checks passed\n");
        return 0;
    }
    std::printf("%d check(s) failed\n", failures);
    return 1;
}
