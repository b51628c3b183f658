// The block declarations in data/shaders agree with the sizes and binding points the
// program uses: the include files are run through the preprocessor, their blocks parsed,
// and the members laid out with the std140 / std430 rules for the types they use.
#include "globject/gpublocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shaderpreprocessor/shaderpreprocessor.h"
#include "synth/arrangement.h"

namespace {

struct Member {
    std::string type;
    std::string name;
    // Elements of an array member; 0 for a plain member.
    int count = 0;
};

struct Block {
    std::string layout;  // std140 or std430
    int binding = -1;
    std::string kind;  // uniform or buffer
    std::string name;
    std::vector<Member> members;
};

// Size and base alignment of the scalar and vector types the blocks use; the same in
// std140 and std430 for these types.
const std::map<std::string, std::pair<int, int>> typeLayout = {
    {"float", {4, 4}}, {"int", {4, 4}},   {"uint", {4, 4}},    {"vec2", {8, 8}},
    {"vec3", {12, 16}}, {"vec4", {16, 16}}, {"ivec4", {16, 16}}, {"mat4", {64, 16}},
};

// The block's size: members placed at their alignment, the whole rounded up to 16 (the
// alignment of a block whose largest member is a vec4; blocks of smaller members round
// up to that member's alignment in std430, which these blocks do not rely on).
int blockSize(const Block& block, std::string& problem) {
    int offset = 0;
    int largest = 4;
    for (const Member& m : block.members) {
        auto it = typeLayout.find(m.type);
        if (it == typeLayout.end()) {
            problem = "unknown member type " + m.type;
            return -1;
        }
        auto [size, alignment] = it->second;
        if (m.count > 0) {
            // std140 rounds an array's element stride and alignment up to a vec4's.
            if (block.layout == "std140") alignment = std::max(alignment, 16);
            const int stride = (size + alignment - 1) / alignment * alignment;
            size = stride * m.count;
        }
        offset = (offset + alignment - 1) / alignment * alignment + size;
        largest = std::max(largest, alignment);
    }
    const int round = block.layout == "std140" ? 16 : largest;
    return (offset + round - 1) / round * round;
}

// The text of the expanded lines with "#define NAME body" macros (continued lines
// joined) substituted into the rest, comments removed.
std::string expandedText(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        std::string code = line.substr(0, line.find("//"));
        joined += code + "\n";
    }
    joined = std::regex_replace(joined, std::regex("\\\\\n"), " ");
    std::map<std::string, std::string> macros;
    std::string body;
    std::istringstream in(joined);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex("\\s*#define\\s+(\\w+)\\s+(.*)"))) {
            macros[m[1]] = m[2];
        } else {
            body += line + "\n";
        }
    }
    for (const auto& [name, replacement] : macros)
        body = std::regex_replace(body, std::regex("\\b" + name + "\\b"), replacement);
    return body;
}

std::vector<Block> blocksOf(const std::string& logicalPath, std::string& problem) {
    std::vector<std::string> lines;
    if (!loadShaderSource(lines, logicalPath, {})) {
        problem = "cannot preprocess " + logicalPath;
        return {};
    }
    const std::string text = expandedText(lines);
    std::vector<Block> blocks;
    const std::regex blockPattern(
        "layout\\s*\\(\\s*(std140|std430)\\s*,\\s*binding\\s*=\\s*(\\d+)\\s*\\)\\s*(uniform|buffer)\\s+(\\w+)\\s*\\{([^}]*)\\}");
    for (std::sregex_iterator it(text.begin(), text.end(), blockPattern), end; it != end; ++it) {
        Block block{(*it)[1], std::stoi((*it)[2]), (*it)[3], (*it)[4], {}};
        const std::string members = (*it)[5];
        const std::regex memberPattern("(\\w+)\\s+(\\w+)\\s*(\\[\\s*(\\d+)\\s*\\])?\\s*;");
        for (std::sregex_iterator m(members.begin(), members.end(), memberPattern); m != end; ++m)
            block.members.push_back({(*m)[1], (*m)[2], (*m)[4].matched ? std::stoi((*m)[4]) : 0});
        blocks.push_back(block);
    }
    return blocks;
}

struct ContractCase {
    const char* file;
    const char* kind;
    std::uint32_t binding;
    int size;
};

TEST(GpuBlocks, TheShaderDeclarationsMatchTheProgramsSizesAndBindings) {
    const ContractCase cases[] = {
        {"data\\shaders\\appinfo.glsl", "uniform", gpu::appInfoBinding, static_cast<int>(sizeof(gpu::AppInfo))},
        {"data\\shaders\\gamestate-uniform.glsl", "uniform", gpu::gameStateUniformBinding,
         static_cast<int>(gpu::gameStateBytes)},
        {"data\\shaders\\gamestate-storage.glsl", "buffer", gpu::gameStateStorageBinding,
         static_cast<int>(gpu::gameStateBytes)},
        {"data\\shaders\\scorevalues.glsl", "uniform", gpu::scoreValuesBinding,
         static_cast<int>(sizeof(gpu::ScoreValues))},
        {"data\\shaders\\instrumentlevels.glsl", "uniform", gpu::instrumentLevelsBinding,
         static_cast<int>(sizeof(gpu::InstrumentLevels))},
    };
    for (const ContractCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::string problem;
        const std::vector<Block> blocks = blocksOf(c.file, problem);
        ASSERT_TRUE(problem.empty()) << problem;
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].kind, c.kind);
        EXPECT_EQ(blocks[0].binding, static_cast<int>(c.binding));
        EXPECT_EQ(blockSize(blocks[0], problem), c.size) << problem;
    }
}

TEST(GpuBlocks, TheScenesAreTracedAtTheScaleTheProductionClearsFor) {
    std::vector<std::string> lines;
    ASSERT_TRUE(loadShaderSource(lines, "data\\shaders\\layers.glsl", {}));
    const std::string text = expandedText(lines);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, std::regex("const\\s+float\\s+sceneScale\\s*=\\s*([0-9.]+)\\s*;")));
    EXPECT_EQ(std::stof(match[1]), gpu::sceneScale);
}

TEST(GpuBlocks, AppInfoMembersLieWhereTheUploadPutsThem) {
    std::string problem;
    const std::vector<Block> blocks = blocksOf("data\\shaders\\appinfo.glsl", problem);
    ASSERT_EQ(blocks.size(), 1u) << problem;
    ASSERT_EQ(blocks[0].name, "AppInfo");
    // Width and height at 0 and 4 (one vec2), show time at 8, padding at 12.
    ASSERT_EQ(blocks[0].members.size(), 3u);
    EXPECT_EQ(blocks[0].members[0].type, "vec2");
    EXPECT_EQ(blocks[0].members[1].type, "float");
    EXPECT_EQ(blocks[0].members[2].type, "float");
    EXPECT_EQ(offsetof(gpu::AppInfo, width), 0u);
    EXPECT_EQ(offsetof(gpu::AppInfo, height), 4u);
    EXPECT_EQ(offsetof(gpu::AppInfo, showTime), 8u);
}

TEST(GpuBlocks, ScoreValuesMembersLieWhereTheUploadPutsThem) {
    std::string problem;
    const std::vector<Block> blocks = blocksOf("data\\shaders\\scorevalues.glsl", problem);
    ASSERT_EQ(blocks.size(), 1u) << problem;
    ASSERT_EQ(blocks[0].name, "ScoreValues");
    // Each list as vec4s holding four channels each, then alpha2 right after them.
    ASSERT_EQ(blocks[0].members.size(), 3u);
    const int vec4s = scoreChannelCount / 4;
    EXPECT_EQ(blocks[0].members[0].type, "vec4");
    EXPECT_EQ(blocks[0].members[0].count, vec4s);
    EXPECT_EQ(blocks[0].members[1].type, "vec4");
    EXPECT_EQ(blocks[0].members[1].count, vec4s);
    EXPECT_EQ(blocks[0].members[2].type, "float");
    EXPECT_EQ(offsetof(gpu::ScoreValues, channelsA), 0u);
    EXPECT_EQ(offsetof(gpu::ScoreValues, channelsB), static_cast<size_t>(16 * vec4s));
    EXPECT_EQ(offsetof(gpu::ScoreValues, alpha2), static_cast<size_t>(32 * vec4s));
}

TEST(GpuBlocks, InstrumentLevelsHasAFloatPerLaneNamedAfterItInLaneOrder) {
    std::string problem;
    const std::vector<Block> blocks = blocksOf("data\\shaders\\instrumentlevels.glsl", problem);
    ASSERT_EQ(blocks.size(), 1u) << problem;
    ASSERT_EQ(blocks[0].name, "InstrumentLevels");
    // Plain floats pack four to a vec4 in std140, so member k lies at 4 k, where the upload
    // puts level k; a member per lane, in the song's lane order.
    ASSERT_EQ(blocks[0].members.size(), synth::laneCount);
    for (size_t k = 0; k < synth::laneCount; ++k) {
        EXPECT_EQ(blocks[0].members[k].type, "float") << k;
        EXPECT_EQ(blocks[0].members[k].count, 0) << k;
        EXPECT_EQ(blocks[0].members[k].name, synth::laneName(static_cast<synth::Lane>(k))) << k;
    }
    EXPECT_EQ(sizeof(gpu::InstrumentLevels::levels), sizeof(float) * synth::laneCount);
}

// The parser and the layout rules themselves, on declarations whose sizes are known, so a
// parser that found nothing or summed sizes without alignment would fail here.
TEST(GpuBlocks, LayoutRulesOfTheChecker) {
    const struct {
        std::vector<Member> members;
        const char* layout;
        int size;
    } cases[] = {
        {{{"float", "a"}}, "std140", 16},
        {{{"float", "a"}, {"vec4", "b"}}, "std140", 32},
        {{{"vec2", "a"}, {"vec2", "b"}, {"vec2", "c"}, {"float", "d"}, {"float", "e"}}, "std430", 32},
        {{{"float", "a"}, {"vec3", "b"}}, "std430", 32},
        {{{"vec3", "a"}, {"float", "b"}}, "std430", 16},
        {{{"float", "a", 3}}, "std140", 48},
        {{{"vec4", "a", 3}, {"float", "b"}}, "std140", 64},
    };
    for (const auto& c : cases) {
        Block block{c.layout, 0, "uniform", "B", c.members};
        std::string problem;
        EXPECT_EQ(blockSize(block, problem), c.size) << c.members.size() << " members, " << c.layout;
    }
}

}  // namespace
