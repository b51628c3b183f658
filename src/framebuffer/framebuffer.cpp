#include "framebuffer/framebuffer.h"

#include <utility>

#include "logger/logger.h"

namespace {

// Every sample reads exactly one texel and nothing wraps around the edges.
void setNearestClamped(GLuint texture) {
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// GL's name for a framebuffer status, for the report of an incomplete target.
const char* statusName(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_UNDEFINED: return "undefined";
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "incomplete draw buffer";
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "incomplete read buffer";
        case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported format combination";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
        case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: return "incomplete layer targets";
        default: return "unknown status";
    }
}

}  // namespace

Framebuffer::Framebuffer(int32_t width, int32_t height, std::vector<FramebufferAttachment> attachments,
                         int32_t levels)
    : width(width), height(height), attachments(std::move(attachments)), levels(levels) {
    init();
}

Framebuffer::~Framebuffer() {
    glDeleteFramebuffers(1, &framebufferId);
    // Nothing samples the textures once their framebuffer is gone, so they go with it.
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    glDeleteTextures(1, &depthTexture);
}

void Framebuffer::init() {
    glCreateFramebuffers(1, &framebufferId);
    // The draw-buffer selection and the completeness check act on the bound framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferId);

    const auto count = static_cast<GLsizei>(attachments.size());
    if (count > 0) {
        textures.resize(attachments.size());
        glCreateTextures(GL_TEXTURE_2D, count, textures.data());
    }
    for (size_t i = 0; i < attachments.size(); ++i) {
        glTextureStorage2D(textures[i], levels, attachments[i].internalFormat, width, height);
        setNearestClamped(textures[i]);
        glGenerateTextureMipmap(textures[i]);
        glNamedFramebufferTexture(framebufferId, attachments[i].attachment, textures[i], 0);
    }

    glCreateTextures(GL_TEXTURE_2D, 1, &depthTexture);
    glTextureStorage2D(depthTexture, 1, GL_DEPTH_COMPONENT24, width, height);
    glNamedFramebufferTexture(framebufferId, GL_DEPTH_ATTACHMENT, depthTexture, 0);
    setNearestClamped(depthTexture);

    if (attachments.empty()) {
        glDrawBuffer(GL_NONE);
    } else {
        std::vector<GLenum> drawBuffers;
        drawBuffers.reserve(attachments.size());
        for (const FramebufferAttachment& a : attachments) drawBuffers.push_back(a.attachment);
        glDrawBuffers(count, drawBuffers.data());
    }

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        // The usual cause is a size no texture can have, so the limit is part of the report.
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        LOG(Error) << "Framebuffer not complete! " << width << " x " << height << " pixels ("
                   << statusName(status) << "; the largest texture is " << largest << " x " << largest
                   << "): nothing is drawn into it or read from it";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Framebuffer::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebufferId); }
