// The parts of Shader that need no GL context: the reading of compiler logs, and a Shader
// that was never loaded, which must make no GL call at all (the entry points are not even
// loaded in this binary, so any call would crash).

#include "shader/shader.h"

#include <gtest/gtest.h>

#include "capture.h"

namespace {

struct InfoLogCase {
    std::string log;
    std::vector<std::string> entries;
};

TEST(InfoLogEntries, KeepsTheMessageOfEachLine) {
    const InfoLogCase cases[] = {
        {"", {}},
        // The usual form: the numbers and the ") : " behind them go.
        {"0(12) : error C0000: syntax error\n", {"error C0000: syntax error"}},
        {"0(3) : warning: unused\n1(40) : error: bad\n", {"warning: unused", "error: bad"}},
        // Blanks before each item are skipped.
        {"  7 ( 5) : message", {"message"}},
        // Other forms are kept whole, numbers and all.
        {"0:5(12): error: `x' undeclared\n", {"0:5(12): error: `x' undeclared"}},
        {"0(12): error: no blank\n", {"0(12): error: no blank"}},
        {"ERROR: 0:12: 'x' : undeclared identifier\n", {"ERROR: 0:12: 'x' : undeclared identifier"}},
        {"error: no numbers here\n", {"error: no numbers here"}},
        {"0(5)\n", {"0(5)"}},
        {"0(5) :\n", {"0(5) :"}},
        {"12\n", {"12"}},
        {"0(x) : y\n", {"0(x) : y"}},
        {"-1(2) : z\n", {"-1(2) : z"}},
        // Nothing after the separator gives an empty message.
        {"0(5) : \n", {""}},
        // Every line feed ends a line; only a final one starts no extra line.
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const InfoLogCase& c : cases) EXPECT_EQ(infoLogEntries(c.log), c.entries) << c.log;
}

TEST(ShaderWithoutContext, ConstructsWithItsNameAndEmptyState) {
    Shader named("point-cloud.init");
    EXPECT_EQ(named.name, "point-cloud.init");
    EXPECT_TRUE(named.defines.empty());
    EXPECT_TRUE(named.shaders.empty());
    EXPECT_FALSE(named.isValid);

    Shader unnamed;
    EXPECT_EQ(unnamed.name, "");
    EXPECT_FALSE(unnamed.isValid);
    static_assert(!std::is_copy_constructible_v<Shader> && !std::is_copy_assignable_v<Shader>);
}

TEST(ShaderWithoutContext, InvalidShaderIgnoresUniformsAndRefusesBlocks) {
    Shader shader("never-loaded");
    StreamCapture err(std::cerr);
    shader.setUniform("m", mat4(1.0f));
    shader.setUniform("v2", vec2(1.0f, 2.0f));
    shader.setUniform("v3", vec3(1.0f, 2.0f, 3.0f));
    shader.setUniform("i", int32_t{4});
    shader.setUniform("f", 5.0f);
    EXPECT_FALSE(shader.bindUniformBlock("AppInfo", 7, 1));
    EXPECT_FALSE(shader.bindStorageBlock("GameState", 8, 1));
    EXPECT_EQ(logMessages(err), (std::vector<std::string>{"Uniform Block not found with name AppInfo",
                                                         "Storage Block not found with name GameState"}));
}

}  // namespace
