// The GL-free side of the drawables: what construction and destruction of a drawable that
// never touched GL record, and that none of them can be copied.
#include "globject/globject.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "camera/camera.h"
#include "capture.h"
#include "logtext.h"
#include "framebuffer/framebuffer.h"
#include "globject/glfilter.h"
#include "globject/glpointcloud.h"

namespace {

// Checked while compiling, so a class that became copyable breaks the build instead of failing a
// test. A copied GlPointCloud would share its buffer and vertex array names, and both destructors
// could delete them.
static_assert(!std::is_copy_constructible_v<GlObject> && !std::is_copy_assignable_v<GlObject>);
static_assert(!std::is_copy_constructible_v<GlPointCloud> && !std::is_copy_assignable_v<GlPointCloud>);
static_assert(!std::is_copy_constructible_v<GlFilter> && !std::is_copy_assignable_v<GlFilter>);
static_assert(!std::is_copy_constructible_v<Framebuffer> && !std::is_copy_assignable_v<Framebuffer>);

// True when exactly one captured line carries `message` and names `function` as its origin.
bool loggedOnceFrom(const StreamCapture& capture, const std::string& function, const std::string& message) {
    int count = 0;
    for (const std::string& line : capture.lines()) {
        if (messageOf(line) != message) continue;
        // The opening parenthesis is part of the search so that "GlObject" does not also match a
        // line from "~GlObject": "(GlObject():" is not found in "(~GlObject():". One matching
        // message from another function fails the whole check, even if a correct line was counted
        // before it.
        if (line.find("(" + function + "():") == std::string::npos) return false;
        ++count;
    }
    return count == 1;
}

TEST(GlObject, ConstructionSetsFieldsAndLogsFromTheConstructor) {
    // The capture has to exist before the object, because the constructor logs at once.
    StreamCapture err(std::cerr);
    GlObject object("Thing", "thing-program");
    EXPECT_EQ(messagesOf(err), std::vector<std::string>{"GlObject ctor"});
    EXPECT_TRUE(loggedOnceFrom(err, "GlObject", "GlObject ctor")) << err.text();

    EXPECT_EQ(object.typeName, "Thing");
    EXPECT_EQ(object.program.name, "thing-program");
    EXPECT_FALSE(object.program.isValid);
    EXPECT_EQ(object.program.programId, 0u);
    EXPECT_EQ(object.vertexArray, 0u);
    EXPECT_EQ(object.vertexBuffer, 0u);
    EXPECT_EQ(object.model, mat4(1.0f));
}

TEST(GlObject, DefaultOperationsDoNothing) {
    GlObject object("Thing", "thing-program");
    Camera camera;
    // Starting the capture after construction keeps the "GlObject ctor" line out, so the text must
    // be empty.
    StreamCapture err(std::cerr);
    object.loadShaders();
    object.draw(camera);
    EXPECT_TRUE(err.text().empty()) << err.text();
    EXPECT_FALSE(object.program.isValid);
    EXPECT_EQ(object.program.programId, 0u);
}

TEST(GlObject, DestructionLogsFromTheDestructor) {
    // The inner braces end the object's life while the capture still listens.
    StreamCapture err(std::cerr);
    { GlObject object("Thing", "thing-program"); }
    // The parentheses around the vector stop the macro from splitting its arguments at the comma
    // between the two strings.
    EXPECT_EQ(messagesOf(err), (std::vector<std::string>{"GlObject ctor", "GlObject dtor"}));
    EXPECT_TRUE(loggedOnceFrom(err, "~GlObject", "GlObject dtor")) << err.text();
}

TEST(GlPointCloud, ConstructionNamesTheRenderProgramAndCreatesNothing) {
    StreamCapture err(std::cerr);
    GlPointCloud cloud;
    EXPECT_EQ(messagesOf(err), std::vector<std::string>{"GlObject ctor"});
    EXPECT_EQ(cloud.typeName, "GlPointCloud");
    EXPECT_EQ(cloud.program.name, "point-cloud");
    // Both compute names stay empty until initPoints sets them.
    EXPECT_EQ(cloud.updateProgram.name, "");
    EXPECT_EQ(cloud.initProgram.name, "");
    EXPECT_EQ(cloud.nbPoints, 0u);
    EXPECT_EQ(cloud.color, vec3(0.0f));
    EXPECT_EQ(cloud.texture, 0u);
    EXPECT_EQ(cloud.vertexArray, 0u);
    EXPECT_EQ(cloud.vertexBuffer, 0u);
    EXPECT_EQ(cloud.model, mat4(1.0f));
}

}  // namespace
