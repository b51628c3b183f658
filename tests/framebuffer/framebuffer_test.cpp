/*
 * Builds Framebuffer objects in a live GL context and asks GL itself what came out: texture
 * formats, sizes, filtering, attachment points, draw buffers and completeness. Textures and
 * attachments are queried by object name, so they need no binding; draw buffers and pixels are
 * read through the bound framebuffer. The checks go from layouts, through sizes around the texture
 * limit, to clearing, binding and deletion. The binding, the clear values and the error queue
 * belong to the context and not to a framebuffer, so the tests prepare them before a check and set
 * back what they changed.
 */
#include "framebuffer/framebuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "logcapture.h"
#include "glcontext.h"

namespace {

// Each glGetError call returns and resets one flag, so it takes a loop to empty them all. Without
// this an error raised earlier would be blamed on the next check.
void clearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Starts from -1 because GL leaves the output alone when a query fails; a failed query then cannot
// pass for 0, the default framebuffer.
GLint boundFramebuffer() {
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// Reads level 0, the full-size image, for properties that belong to a single mip level, such as
// format and size.
GLint textureLevelParameter(GLuint texture, GLenum name) {
    GLint value = -1;
    glGetTextureLevelParameteriv(texture, 0, name, &value);
    return value;
}

// For properties of the texture as a whole, such as filters and level count, which GL does not
// answer per level.
GLint textureParameter(GLuint texture, GLenum name) {
    GLint value = -1;
    glGetTextureParameteriv(texture, name, &value);
    return value;
}

GLint attachedObject(GLuint framebuffer, GLenum attachment) {
    GLint name = -1;
    glGetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
}

// Draw buffer i of `fb`, read while it is bound (draw buffers are framebuffer state).
std::vector<GLint> drawBuffers(const Framebuffer& fb, int count) {
    fb.bind();
    std::vector<GLint> result;
    for (int i = 0; i < count; ++i) {
        GLint value = -1;
        // The GL_DRAW_BUFFERi enums are consecutive, so adding i addresses buffer i.
        glGetIntegerv(GL_DRAW_BUFFER0 + i, &value);
        result.push_back(value);
    }
    // Leaves 0 bound, not whatever was bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return result;
}

// Every texture must carry nearest filtering and edge clamping.
void expectNearestClamped(GLuint texture) {
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

// An empty attachment list asks for a framebuffer with depth alone. The level count is expected of
// the colour textures; the depth texture must have one level whatever it says.
struct LayoutCase {
    const char* label;
    int32_t width;
    int32_t height;
    std::vector<FramebufferAttachment> attachments;
    int32_t levels;
};

class FramebufferTest : public GlTest {};

TEST_F(FramebufferTest, BuildsTexturesAttachmentsAndDrawBuffersForEachLayout) {
    const std::vector<LayoutCase> cases = {
        {"one float colour target", 32, 16, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1},
        {"two targets with mip levels", 64, 32, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}, {GL_RGBA8, GL_COLOR_ATTACHMENT1}}, 3},
        {"target at a later attachment point", 8, 24, {{GL_R32F, GL_COLOR_ATTACHMENT2}}, 1},
        {"depth only", 20, 10, {}, 1},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Another framebuffer bound before, to see construction bind 0 on its way out.
        GLuint other = 0;
        glCreateFramebuffers(1, &other);
        glBindFramebuffer(GL_FRAMEBUFFER, other);
        // Drained right before construction, so the GL_NO_ERROR check after it speaks for the
        // constructor alone.
        clearGlErrors();

        // In place before the constructor runs: a layout that can be built must write nothing to
        // std::cerr.
        StreamCapture err(std::cerr);
        Framebuffer fb(c.width, c.height, c.attachments, c.levels);
        EXPECT_TRUE(err.text().empty()) << err.text();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(boundFramebuffer(), 0);

        EXPECT_EQ(fb.width, c.width);
        EXPECT_EQ(fb.height, c.height);
        EXPECT_EQ(fb.levels, c.levels);
        // ASSERT leaves the test here on a mismatch, because the loop below indexes both vectors
        // by the case's attachment count.
        ASSERT_EQ(fb.attachments.size(), c.attachments.size());
        ASSERT_EQ(fb.textures.size(), c.attachments.size());
        EXPECT_EQ(glCheckNamedFramebufferStatus(fb.framebufferId, GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

        for (size_t i = 0; i < c.attachments.size(); ++i) {
            GLuint texture = fb.textures[i];
            EXPECT_EQ(textureLevelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT),
                      static_cast<GLint>(c.attachments[i].internalFormat));
            EXPECT_EQ(textureLevelParameter(texture, GL_TEXTURE_WIDTH), c.width);
            EXPECT_EQ(textureLevelParameter(texture, GL_TEXTURE_HEIGHT), c.height);
            // GL reports 0 here for a texture without immutable storage, so this checks the kind
            // of storage as well as the count. The 64 x 32 case with 3 levels holds 64 x 32, 32 x
            // 16 and 8 rows of 16.
            EXPECT_EQ(textureParameter(texture, GL_TEXTURE_IMMUTABLE_LEVELS), c.levels);
            expectNearestClamped(texture);
            EXPECT_EQ(attachedObject(fb.framebufferId, c.attachments[i].attachment), static_cast<GLint>(texture));
        }

        EXPECT_EQ(textureLevelParameter(fb.depthTexture, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
        EXPECT_EQ(textureLevelParameter(fb.depthTexture, GL_TEXTURE_WIDTH), c.width);
        EXPECT_EQ(textureLevelParameter(fb.depthTexture, GL_TEXTURE_HEIGHT), c.height);
        EXPECT_EQ(textureParameter(fb.depthTexture, GL_TEXTURE_IMMUTABLE_LEVELS), 1);
        expectNearestClamped(fb.depthTexture);
        EXPECT_EQ(attachedObject(fb.framebufferId, GL_DEPTH_ATTACHMENT), static_cast<GLint>(fb.depthTexture));

        // The draw buffers are the attachment points in order, the rest none; a fresh
        // framebuffer would draw to GL_COLOR_ATTACHMENT0, so "none" is set on purpose.
        std::vector<GLint> expected;
        // Entry i is where fragment output i goes. The layout with only GL_COLOR_ATTACHMENT2 gives
        // attachment 2, none, none: output 0 lands in attachment 2, without a gap for points 0 and
        // 1.
        for (const FramebufferAttachment& a : c.attachments) expected.push_back(static_cast<GLint>(a.attachment));
        if (expected.empty()) expected.push_back(GL_NONE);
        while (expected.size() < 3) expected.push_back(GL_NONE);
        EXPECT_EQ(drawBuffers(fb, 3), expected);

        glDeleteFramebuffers(1, &other);
    }
}

// A size, given in steps past the largest texture GL allows (0: a plain size), and
// whether a framebuffer of that size can be complete.
struct SizeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* title;
    int32_t width;
    int32_t height;
    // Decides how width is read: true adds it to the limit, false takes it as it is. A width of 0
    // is therefore exactly the limit in LargestWidth, but no pixels at all in ZeroSized.
    bool beyondLimitWide;
    bool beyondLimitHigh;
    bool complete;
};

// Takes the parameter through WithParamInterface because GlTest already brings the test base
// class; TestWithParam would bring a second one.
class FramebufferSizes : public GlTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FramebufferSizes, AnIncompleteTargetIsReportedOnceAndFlagged) {
    const SizeCase& c = GetParam();
    // Asked at run time since it differs between drivers. With a limit of 16384,
    // OnePastTheLargestWidth becomes 16385 x 4.
    const GLint largest = glInteger(GL_MAX_TEXTURE_SIZE);
    const int32_t width = c.beyondLimitWide ? largest + c.width : c.width;
    const int32_t height = c.beyondLimitHigh ? largest + c.height : c.height;
    GLuint other = 0;
    glCreateFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);

    LogCapture log;
    Framebuffer fb(width, height, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1);
    EXPECT_EQ(fb.complete, c.complete);
    // GL's own verdict must match the table too, so the flag cannot be right by accident while the
    // object is in another state.
    EXPECT_EQ(glCheckNamedFramebufferStatus(fb.framebufferId, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, c.complete);
    if (c.complete) {
        EXPECT_TRUE(log.records().empty());
    } else {
        // One Error that says which target failed, why, and what the limit is.
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, static_cast<int32_t>(LogLevel::Error));
        const std::string expectedStart = "Framebuffer not complete! " + std::to_string(width) + " x " +
                                          std::to_string(height) + " pixels (";
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(log.records()[0].message.rfind(expectedStart, 0), 0u) << log.records()[0].message;
        const std::string limit = "the largest texture is " + std::to_string(largest) + " x " + std::to_string(largest);
        EXPECT_NE(log.records()[0].message.find(limit), std::string::npos) << log.records()[0].message;
    }
    // Holds for the failed sizes as well: the constructor unbinds on both outcomes.
    EXPECT_EQ(boundFramebuffer(), 0);
    glDeleteFramebuffers(1, &other);
    // Sizes GL refuses can leave errors queued, which must not reach a later check.
    clearGlErrors();
}

// LargestWidth is one texel high to keep the allocation small: at a limit of 16384, RGBA32F takes
// 16384 x 16 bytes, or 256 KiB.
INSTANTIATE_TEST_SUITE_P(Cases, FramebufferSizes,
                         ::testing::Values(SizeCase{"Plain", 8, 4, false, false, true},
                                           SizeCase{"LargestWidth", 0, 1, true, false, true},
                                           SizeCase{"OnePastTheLargestWidth", 1, 4, true, false, false},
                                           SizeCase{"OnePastTheLargestHeight", 4, 1, false, true, false},
                                           SizeCase{"FarPastBoth", 4096, 4096, true, true, false},
                                           SizeCase{"ZeroSized", 0, 0, false, false, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.title); });

TEST_F(FramebufferTest, ClearedFloatColourAndDepthReadBackUnclamped) {
    Framebuffer fb(8, 4, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1);
    clearGlErrors();
    fb.bind();
    glViewport(0, 0, 8, 4);
    // Three of the values lie outside 0 to 1. A normalised format would store them as 1, 0 and 1;
    // only a float target gives them back unchanged.
    glClearColor(2.5f, -1.0f, 0.125f, 7.0f);
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<float> pixels = readPixelsRgba32f(0, 0, 8, 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_FLOAT_EQ(pixels[i], 2.5f) << "texel " << i / 4;
        ASSERT_FLOAT_EQ(pixels[i + 1], -1.0f);
        ASSERT_FLOAT_EQ(pixels[i + 2], 0.125f);
        ASSERT_FLOAT_EQ(pixels[i + 3], 7.0f);
    }
    float depth = -1.0f;
    glReadPixels(3, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // A 24-bit depth buffer stores steps of about 6e-8 and 0.25 falls between two of them, so the
    // comparison needs a tolerance.
    EXPECT_NEAR(depth, 0.25f, 1e-6f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clear values outlive the framebuffer, so they go back to GL's defaults.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
}

TEST_F(FramebufferTest, BindSelectsTheFramebufferAndKeepsTheViewport) {
    Framebuffer fb(64, 48, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1);
    // Differs from the 64 x 48 target in every component, so a bind that set the viewport would
    // show. Code that draws must call glViewport itself.
    glViewport(3, 4, 5, 6);
    fb.bind();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(fb.framebufferId));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 5, 6}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(FramebufferTest, DestructionDeletesFramebufferAndEveryTexture) {
    // The names are copied out because they are needed after the object that held them is gone.
    GLuint framebuffer = 0;
    std::vector<GLuint> textures;
    GLuint depth = 0;
    {
        Framebuffer fb(16, 16, {{GL_RGBA32F, GL_COLOR_ATTACHMENT0}, {GL_RGBA32F, GL_COLOR_ATTACHMENT1}}, 1);
        framebuffer = fb.framebufferId;
        textures = fb.textures;
        depth = fb.depthTexture;
        // Proves the names are live first; otherwise false after the scope could also mean they
        // never named an object.
        ASSERT_TRUE(glIsFramebuffer(framebuffer));
        for (GLuint t : textures) ASSERT_TRUE(glIsTexture(t));
        ASSERT_TRUE(glIsTexture(depth));
    }
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    for (GLuint t : textures) EXPECT_FALSE(glIsTexture(t)) << "colour texture " << t;
    EXPECT_FALSE(glIsTexture(depth));
}

}  // namespace
