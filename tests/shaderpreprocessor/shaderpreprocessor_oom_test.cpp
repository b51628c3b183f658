// The preprocessor when memory runs out: a refused allocation fails the run with an Error
// naming the file, the line and the include chain, and the process goes on.
//
// This suite replaces the global operator new, so it is an executable of its own: any
// allocation above a threshold the test sets is refused with std::bad_alloc.

#include "shaderpreprocessor/shaderpreprocessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "logcapture.h"
#include "preprocessorfixture.h"
#include "tempdir.h"

namespace {

std::atomic<size_t> largestAllowed{std::numeric_limits<size_t>::max()};

// Refuses allocations above `bytes` while it lives.
class AllocationLimit {
public:
    explicit AllocationLimit(size_t bytes) { largestAllowed = bytes; }
    ~AllocationLimit() { largestAllowed = std::numeric_limits<size_t>::max(); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace

// GCC sees the malloc inside operator new and the free inside operator delete inlined
// into callers and takes them for a mismatch; they are the matching pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (size > largestAllowed.load()) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

struct OomCase {
    const char* title;
    const char* entry;                  // file the run starts from
    std::vector<std::string> expected;  // '@' = the root's logical path
};

const std::string unreadable =
    "Unable to read line 2 in file @\\long.glsl (a read error or out of memory); include chain:";

class PreprocessorOutOfMemory : public ::testing::TestWithParam<OomCase> {};

TEST_P(PreprocessorOutOfMemory, FailsTheRunWithAnErrorAndGoesOn) {
    const OomCase& c = GetParam();
    TempDir tmp;
    // One line of four megabytes: reading it needs a string that size.
    tmp.write("long.glsl", "float a;\n" + std::string(4u << 20, 'x') + "\n");
    tmp.write("top.glsl", "#version 450\n\n#include \"long.glsl\"\n");
    // Short lines, more than a line list of 1 MiB holds (32 bytes an entry): the list
    // doubles to 2 MiB when line 32768 joins the begin marker and the lines before it.
    std::string many;
    for (int i = 0; i < 70000; ++i) many += "x\n";
    tmp.write("many.glsl", many);
    const std::string root = logicalRoot(tmp);

    std::vector<std::string> lines;
    LogCapture log;
    bool result = true;
    {
        AllocationLimit limit(1u << 20);
        result = loadShaderSource(lines, root + "\\" + c.entry, {});
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(log.levelled(), expandRoot(c.expected, root));

    // Once memory is there again, the same file reads.
    lines.clear();
    EXPECT_TRUE(loadShaderSource(lines, root + "\\" + c.entry, {}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessorOutOfMemory,
    ::testing::Values(
        // The line is read into a string that grows past the limit.
        OomCase{"LongLineOfTheTopLevelFile", "long.glsl", {"E " + unreadable + " @\\long.glsl"}},
        OomCase{"LongLineOfAnIncludedFile", "top.glsl",
                {"E " + unreadable + " @\\top.glsl -> @\\long.glsl", "E Include error at line 3 in file @\\top.glsl"}},
        // The line list grows past the limit when the line is appended.
        OomCase{"ManyLines", "many.glsl", {"E Out of memory at line 32768 in file @\\many.glsl; include chain: @\\many.glsl"}}),
    [](const ::testing::TestParamInfo<OomCase>& info) { return std::string(info.param.title); });

}  // namespace
