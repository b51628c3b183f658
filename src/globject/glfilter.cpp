#include "globject/glfilter.h"

#include "globject/gpublocks.h"

namespace {

std::unique_ptr<Framebuffer> makeLayer(int32_t width, int32_t height) {
    return std::make_unique<Framebuffer>(width, height,
                                         std::vector<FramebufferAttachment>{{GL_RGBA32F, GL_COLOR_ATTACHMENT0}}, 1);
}

}  // namespace

GlFilter::GlFilter() : GlObject("GlFilter", "filter"), copyProgram("fbcopy") { glGenVertexArrays(1, &vertexArray); }

GlFilter::GlFilter(int32_t width, int32_t height) : GlFilter() { resize(width, height); }

void GlFilter::resize(int32_t width, int32_t height) {
    if (framebuffers.empty()) framebuffers.resize(3);
    for (std::unique_ptr<Framebuffer>& layer : framebuffers) layer = makeLayer(width, height);
}

GlFilter::~GlFilter() {
    // Last target first, the reverse of creation.
    while (!framebuffers.empty()) framebuffers.pop_back();
    glDeleteVertexArrays(1, &vertexArray);
}

void GlFilter::loadShaders() {
    for (Shader* shader : programs()) shader->loadProgram();
}

std::vector<Shader*> GlFilter::programs() { return {&program, &copyProgram}; }

void GlFilter::bindBlocks(GLuint appInfoBuffer, GLuint) {
    if (copyProgram.isValid) glUseProgram(copyProgram.programId);
    copyProgram.bindUniformBlock("AppInfo", appInfoBuffer, gpu::appInfoBinding);
    copyProgram.setUniform("iChannel0", 0);

    if (program.isValid) glUseProgram(program.programId);
    program.bindUniformBlock("AppInfo", appInfoBuffer, gpu::appInfoBinding);
    program.setUniform("iChannel0", 0);
    program.setUniform("iChannel1", 1);
    program.setUniform("iChannel2", 2);
}

void GlFilter::draw() {
    // Any other program that happens to be current would draw in its place.
    if (!program.isValid) return;
    glUseProgram(program.programId);
    for (GLuint unit = 0; unit < gpu::layerTextureUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        // An incomplete target holds no picture; the unit samples as black instead.
        const Framebuffer& layer = *framebuffers[unit];
        glBindTexture(GL_TEXTURE_2D, layer.complete ? layer.textures[0] : 0);
    }
    // The program makes the covering geometry from this single point.
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_POINTS, 0, 1);
    glBindVertexArray(0);
}
