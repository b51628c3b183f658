#pragma once
// A set of points that lives entirely on the GPU.
//
// The owner hands over the initial positions once (initPoints). They go into one buffer that
// serves both as the vertex buffer of a point draw (attribute 0) and as the shader storage
// buffer, at binding point 1, of two compute programs: `initProgram` ("<name>.init") lays
// the points out afresh, `updateProgram` ("<name>") advances them one step. Each compute
// pass is one work group per point. The render program `program` ("point-cloud") draws every
// point as a GL point whose size the program writes, through a camera, sampling `texture`
// at unit 0 through its sampler "cubemap".
//
// Alongside the points, `placeBuffer` keeps per-point results of the per-frame pass for the
// next one: where the choreography had each point at the last update, and that update's
// show time (one vec4 per point, at shader-storage point 2 during `updateProgram`), so the
// pass works out each point's choreography once per frame rather than twice.
//
// Wide steps (a driver that steps the show many times per frame: the editor's seeks). A
// software rasteriser runs a work group of one point in a whole vector of lanes, so one
// point per group wastes most of every step. With `wideSteps` on, the per-frame pass runs
// `wideUpdateProgram` instead: the same files built with POINT_GROUP_SIZE defined as
// wideGroupSize, dispatched over as many groups of its size as cover every point. Each
// invocation works on the point of its global invocation index alone, so the grouping
// changes how fast the pass runs, never what it writes: the points and places come out bit
// for bit as from `updateProgram` (a test holds the show's programs to that). A program that
// ignores POINT_GROUP_SIZE keeps its own group size and is dispatched to cover the points
// all the same. Off by default: the production and the offline tools step one point per
// group.
//
// Owns the point buffer (`vertexBuffer`), the place buffer, the vertex array (`vertexArray`)
// and the three programs (four with wide steps); destruction deletes the buffers and the vertex array only if
// initPoints ran.
//
// Failure: nothing throws and nothing is retried. A program that failed to load is not made
// current: its uniforms are not set, its block bindings log their warning (once per load),
// and the dispatch or draw that needs it is skipped, GL state untouched, until a later
// loadShaders builds it. More points than GL allows work groups along x (at least 65535)
// make the dispatches fail.
//
// Every operation except construction needs the GL context current on the calling thread.

#include <cstdint>
#include <string>
#include <vector>

#include <glad/gl.h>

#include "globject/globject.h"
#include "math/mathtypes.h"
#include "shader/shader.h"

class Camera;

// One point in the point buffer, as the shaders see it (std430, records packed).
struct PointRecord {
    float x;
    float y;
    float z;
    // Owned by the compute programs; the upload sets it to 0.
    float w;
};
static_assert(sizeof(PointRecord) == 16, "the shaders read 16-byte point records");

class GlPointCloud : public GlObject {
public:
    // No GL call: the GL objects are created by initPoints.
    GlPointCloud();
    // When initPoints ran: deletes the point buffer and the vertex array. Then the
    // programs go and the base logs "GlObject dtor".
    ~GlPointCloud();

    // Creates the point buffer (immutable storage of nbPoints records, no client access)
    // holding `positions` with w = 0 and the place buffer (as large, no client access, every
    // place stamped with a time no update has), records the vertex layout (attribute 0 =
    // x, y, z with a 16-byte stride) in a new vertex array, then names and loads both
    // compute programs.
    // Call once, before any other GL operation of the object. An empty list creates no
    // buffer and no vertex array (GL cannot give zero-sized storage): a Warning
    // "No points to upload" is logged and the compute programs are still loaded.
    // Leaves no vertex array and no GL_ARRAY_BUFFER bound; the last compute program loaded
    // is not made current.
    void initPoints(const std::vector<vec3>& positions);
    // The naming step of initPoints alone: `updateProgram` takes the render program's name,
    // `initProgram` that name followed by ".init". No GL call; for an owner that prepares
    // the programs' builds before the points exist.
    void nameComputePrograms();
    // Reloads the programs of programs() in their order: the render program, then its
    // constant uniforms (see setUpRenderProgram), then both compute programs. The point data
    // is kept. Leaves the render program current when it is valid.
    void loadShaders() override;
    // One of the point cloud's programs, for an owner that builds them one by one.
    struct Program {
        // "<name> render", "<name> compute" (after the render program's name) and the init
        // program's own name: which program, in an owner's reports.
        std::string label;
        Shader* shader = nullptr;
        // A compute program (Shader::prepare's `compute`); the render program is not.
        bool compute = false;
    };
    // The three programs in the order loadShaders builds them: `program`, `updateProgram`,
    // `initProgram`; with wide steps on, `wideUpdateProgram` ("<name> compute wide") last.
    std::vector<Program> programs();
    // Turns wide steps on (see above) and builds `wideUpdateProgram` now, on this thread,
    // with `updateProgram`'s keepLastGood; later builds go with programs(). A failed build
    // logs as any load does and leaves the per-frame pass on `updateProgram` until a build
    // of the wide program links.
    void stepWide();
    // Points per work group of `wideUpdateProgram`.
    static constexpr uint32_t wideGroupSize = 64;
    // The first step of loadShaders alone: the render program and its constant uniforms.
    void loadRenderProgram();
    // Gives the render program its constant uniforms ("cubemap" = 0, "uColor" = color):
    // loadRenderProgram without the load. Leaves the program current when it is valid and
    // does nothing else when it is not.
    void setUpRenderProgram();
    // Binds the AppInfo buffer at uniform-buffer point 1 for the render program and
    // `updateProgram` (and `wideUpdateProgram` with wide steps), the GameState buffer at
    // shader-storage point 1 for the render program and at uniform-buffer point 2 for the
    // update programs. Each binding that a program lacks is logged and skipped. Leaves the
    // render program current when valid.
    void bindBlocks(GLuint appInfoBuffer, GLuint gameStateBuffer);
    // Runs `initProgram` (with its "nbPoints" uniform) over every point. Leaves it current
    // and the point buffer bound at shader-storage point 1; does nothing when it is invalid.
    void resetPoints();
    // Runs `updateProgram` over every point, or with wide steps `wideUpdateProgram` while
    // it is valid. Leaves the program it ran current, the point buffer bound at
    // shader-storage point 1 and the place buffer at point 2; does nothing when the program
    // is invalid.
    void updatePoints();
    // Draws every point into the bound framebuffer with the camera's view, projection and
    // resolution, and `layerScale`. Enables GL_PROGRAM_POINT_SIZE and leaves it on; leaves texture unit 0
    // active with `texture` bound, the render program current, and no vertex array bound.
    // Changes no depth, blend or framebuffer state. Does nothing when the render program
    // is invalid.
    void draw(const Camera& camera) override;

    // Number of points; 0 until initPoints.
    uint64_t nbPoints = 0;
    // Sent as "uColor" by loadShaders.
    vec3 color{0.0f, 0.0f, 0.0f};
    // 2-D texture sampled through "cubemap"; not owned. Set by the owner.
    GLuint texture = 0;
    // The size of the layer drawn into over the size of the picture it is shown at (below 1
    // for a preview scaled up by the filter), sent as "layerScale" by draw: the program
    // keeps each spark's light what it is at full size. Set by the owner.
    float layerScale = 1.0f;
    // Compute program run once per frame; same name as `program`.
    Shader updateProgram;
    // Compute program that lays the points out; `program`'s name followed by ".init".
    Shader initProgram;
    // `updateProgram`'s files built for wideGroupSize points per work group; loaded only
    // once stepWide was called.
    Shader wideUpdateProgram;
    bool wideSteps = false;
    // Per-point places kept by `updateProgram` from one frame to the next (see above); 0
    // until initPoints. Part of the simulation's state, like the point buffer.
    GLuint placeBuffer = 0;
};
