#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

constexpr int frames = 20;
constexpr int blocksPerFrame = 8;
constexpr size_t blockBytes = 640 << 10;
constexpr long pagesPerFrame = blocksPerFrame * static_cast<long>(blockBytes) / 4096;

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// What a frame of the software renderer does to the heap: several blocks of a few hundred
// KiB, written and freed together. Returns the page faults of every frame after the first
// (which grows the heap).
long faultsOfLaterFrames() {
    static void* volatile blocks[blocksPerFrame];
    long before = 0;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == 1) before = minorFaults();
        for (void* volatile& block : blocks) {
            block = std::malloc(blockBytes);
            if (block == nullptr) std::abort();
            std::memset(block, frame + 1, blockBytes);
        }
        for (void* volatile& block : blocks) std::free(block);
    }
    return minorFaults() - before;
}

// Runs `prepare` and the frames in a child process, whose allocator starts from this
// process's state and leaves it untouched, and returns the child's count. A child that does
// not exit normally with status 0 is a failure of the test, not a count.
long faultsInChild(void (*prepare)()) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        prepare();
        const long faults = faultsOfLaterFrames();
        const bool written = write(fds[1], &faults, sizeof faults) == static_cast<ssize_t>(sizeof faults);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    long faults = -1;
    if (child < 0 || read(fds[0], &faults, sizeof faults) != static_cast<ssize_t>(sizeof faults)) faults = -1;
    close(fds[0]);
    EXPECT_GT(child, 0) << "fork failed";
    int status = 0;
    if (child > 0) {
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child ended with status " << status
            << (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")" : std::string());
    }
    EXPECT_GE(faults, 0) << "the child sent no count";
    return faults;
}

// glibc's own starting thresholds (128 KiB), held there: every frame's blocks come from
// the system and go back to it.
void returnFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
}

TEST(KeepFrameMemory, LaterFramesReuseTheMemoryWithoutFaults) {
    // The fixture shows the faults when freed memory is returned: about every page of
    // every later frame.
    const long returned = faultsInChild(returnFreedMemory);
    ASSERT_GE(returned, (frames - 1) * pagesPerFrame * 9 / 10);

    const long kept = faultsInChild(keepFrameMemory);
    EXPECT_LT(kept, pagesPerFrame / 4) << "returned: " << returned;

    // Calling it again changes nothing.
    const long keptTwice = faultsInChild([] {
        keepFrameMemory();
        keepFrameMemory();
    });
    EXPECT_LT(keptTwice, pagesPerFrame / 4);
}

#else

TEST(KeepFrameMemory, LaterFramesReuseTheMemoryWithoutFaults) {
    GTEST_SKIP() << "needs glibc's allocator (not a sanitizer's)";
}

#endif

}  // namespace
