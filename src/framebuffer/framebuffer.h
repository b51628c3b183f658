#pragma once
// An off-screen render target: one GL framebuffer object with a list of colour textures and
// one depth texture, all of the same size, created in full on construction and never
// resized afterwards.
//
// Owns the framebuffer object, the colour textures and the depth texture, and deletes all of
// them on destruction. Construction, destruction and bind need the GL context current on the
// calling thread.
//
// Failure: nothing throws. A framebuffer that is not complete after construction (a zero or
// oversized size, a format that cannot be rendered to) is reported once with an Error that
// starts "Framebuffer not complete!" and names its size, GL's status and the largest texture
// size, and `complete` stays false: its users then draw nothing into it and read nothing
// from it.
//
// GL state: construction leaves framebuffer 0 bound to GL_FRAMEBUFFER (whether or not the
// check passed) and binds no texture; bind() binds this framebuffer and touches nothing
// else, the viewport included.

#include <glad/gl.h>

#include <cstdint>
#include <vector>

// One colour texture of a framebuffer: its sized internal format and where it is attached.
struct FramebufferAttachment {
    GLenum internalFormat;  // e.g. GL_RGBA32F
    GLenum attachment;      // e.g. GL_COLOR_ATTACHMENT0
};

class Framebuffer {
public:
    // Creates the framebuffer, one colour texture per entry of `attachments` (with `levels`
    // mip levels each) and a depth texture (GL_DEPTH_COMPONENT24, one level), then checks
    // completeness. The draw buffers are the attachment points in list order, or none for
    // an empty list (a depth-only target).
    Framebuffer(int32_t width, int32_t height, std::vector<FramebufferAttachment> attachments, int32_t levels);
    // Deletes the framebuffer, the colour textures and the depth texture.
    ~Framebuffer();

    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Binds the framebuffer to GL_FRAMEBUFFER. The caller keeps the viewport in agreement
    // with the size and binds framebuffer 0 again when done.
    void bind() const;

    int32_t width;
    int32_t height;
    // Colour attachments, in draw-buffer order.
    std::vector<FramebufferAttachment> attachments;
    GLuint framebufferId = 0;
    // Mip levels of each colour texture.
    int32_t levels;
    // Whether GL found the framebuffer complete at construction. When false, drawing into it
    // does nothing but raise GL errors, and its textures hold nothing.
    bool complete = false;
    // Colour textures, entry i attached at attachments[i].attachment. Owned.
    std::vector<GLuint> textures;
    // Attached at GL_DEPTH_ATTACHMENT. Owned.
    GLuint depthTexture = 0;

private:
    // Creates and attaches every GL object; runs once, from the constructor.
    void init();
};
