#pragma once
// The full-screen compositing pass that ends every frame.
//
// Owns three off-screen framebuffers of the size given at construction (each one GL_RGBA32F
// colour texture at GL_COLOR_ATTACHMENT0, one level, and a depth texture), into which the
// owner renders its scene layers, and composes their colour textures into the bound
// framebuffer with one point drawn by the render program "filter" (`program`), which reads
// them through the samplers "iChannel0" to "iChannel2" at texture units 0 to 2. The program
// itself must turn that point into geometry covering its target (in a geometry stage, for
// instance). A second render program, "fbcopy" (`copyProgram`), is loaded and given its
// bindings but is not drawn here.
//
// Owns the framebuffers, the empty vertex array `vertexArray` and both programs; the
// framebuffers keep their size unless resize replaces them. `vertexBuffer` is not used.
//
// Failure: nothing throws. A program that failed to load is not made current; its uniforms
// are not set and its "AppInfo" binding logs a warning once per load. draw() does nothing
// while `program` is invalid. An incomplete framebuffer is reported once by that
// framebuffer.
//
// Everything here needs the GL context current on the calling thread.

#include <cstdint>
#include <memory>
#include <vector>

#include <glad/gl.h>

#include "framebuffer/framebuffer.h"
#include "globject/globject.h"
#include "shader/shader.h"

class GlFilter : public GlObject {
public:
    // Creates the three framebuffers (each complete or logged, framebuffer 0 bound
    // afterwards) and generates the vertex array name. Loads no program.
    GlFilter(int32_t width, int32_t height);
    // The same without the framebuffers, for an owner that prepares the programs before it
    // pays for the layers' memory: resize must give them before anything draws or reads
    // `framebuffers`.
    GlFilter();
    // Destroys framebuffer 2, then 1, then 0 (textures included), deletes the vertex
    // array, then the programs go and the base logs "GlObject dtor".
    ~GlFilter();

    // Replaces the three framebuffers (or makes them, after the default constructor) by new
    // ones of the given size, in the same formats; the old ones and their textures are
    // deleted, so whoever holds one of their texture names (the point cloud holds layer 0's)
    // must take the new one. Leaves framebuffer 0 bound.
    void resize(int32_t width, int32_t height);

    // Reloads `program`, then `copyProgram`, as render programs. Sets no uniform.
    void loadShaders() override;
    // The filter's render programs in the order loadShaders builds them: `program`, then
    // `copyProgram`. For an owner that builds them itself (one at a time, or elsewhere).
    std::vector<Shader*> programs();
    // Gives both programs their "AppInfo" block at uniform-buffer point 1 (binding the
    // buffer there) and their sampler units: "iChannel0" = 0 on `copyProgram`; "iChannel0",
    // "iChannel1", "iChannel2" = 0, 1, 2 on `program`. `gameStateBuffer` is not used: the
    // filter's programs get no GameState binding. Leaves `program` current when valid.
    void bindBlocks(GLuint appInfoBuffer, GLuint gameStateBuffer);

    // The camera draw keeps the base's empty default.
    using GlObject::draw;
    // Composes the three colour textures into the bound framebuffer: binds them to units
    // 0 to 2 (texture 0, which samples as black, for a target that is not complete) and
    // draws one point without attributes. Binds no framebuffer and sets no blend,
    // depth or viewport state. Leaves unit 2 active with the three textures bound, `program`
    // current, and no vertex array bound. Does nothing, GL state untouched, when `program`
    // is invalid.
    void draw();

    // Off-screen targets 0, 1 and 2.
    std::vector<std::unique_ptr<Framebuffer>> framebuffers;
    // The render program "fbcopy".
    Shader copyProgram;
};
