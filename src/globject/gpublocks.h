#pragma once
// The GPU blocks that the program shares with every shader, and the binding points they
// live at. The shaders declare the same blocks in data/shaders (appinfo.glsl,
// gamestate-fields.glsl, gamestate-storage.glsl, gamestate-uniform.glsl, scorevalues.glsl,
// instrumentlevels.glsl); a unit test
// preprocesses those files and checks that they agree with what is stated here. GL-free.

#include <cstdint>

#include "score/leveltable.h"
#include "score/score.h"

namespace gpu {

// "AppInfo": 16 bytes, uploaded by the program every frame.
struct AppInfo {
    float width;     // framebuffer width in pixels
    float height;    // framebuffer height in pixels
    float showTime;  // show time of the frame in seconds
    float padding;   // 0
};
static_assert(sizeof(AppInfo) == 16, "AppInfo is a 16-byte std140 block");

// "ScoreValues": the score's value of every channel of both lists, and the filter's alpha2,
// at the show time "AppInfo" holds; written by the program with every "AppInfo" upload, so
// that the particle programs follow the score itself.
struct ScoreValues {
    float channelsA[scoreChannelCount];  // std140 vec4[3]: channel k at k / 4, k % 4
    float channelsB[scoreChannelCount];
    float alpha2;
    float padding[3];
};
static_assert(scoreChannelCount % 4 == 0, "each list fills whole vec4s");
static_assert(sizeof(ScoreValues) == 112, "ScoreValues is a 112-byte std140 block");

// "InstrumentLevels": every instrument's level in the song (score/leveltable.h) at the show
// time "AppInfo" holds, one float each in the song's lane order (the shaders name each
// member after its lane, as the song file does); written by the program with every
// "AppInfo" upload.
struct InstrumentLevels {
    float levels[instrumentCount];
};
static_assert(sizeof(InstrumentLevels) == 64, "InstrumentLevels is a 64-byte std140 block of 16 floats");

// "GameState": a buffer that only the shaders read and write.
inline constexpr std::uint32_t gameStateBytes = 96;

// Uniform-buffer point of "AppInfo", for every program.
inline constexpr std::uint32_t appInfoBinding = 1;
// Uniform-buffer point of "GameState" where a program reads it as a uniform block.
inline constexpr std::uint32_t gameStateUniformBinding = 2;
// Uniform-buffer point of "ScoreValues", for every program.
inline constexpr std::uint32_t scoreValuesBinding = 3;
// Uniform-buffer point of "InstrumentLevels", for every program.
inline constexpr std::uint32_t instrumentLevelsBinding = 4;
// Shader-storage point of "GameState" where a compute program binds it as storage; the
// point cloud keeps its point buffer at the same point during its own passes and draw.
inline constexpr std::uint32_t gameStateStorageBinding = 1;
inline constexpr std::uint32_t pointStorageBinding = 1;
// Shader-storage point of the point cloud's places (one vec4 per point: where the
// choreography had the point at the last update, and that update's show time) during its
// per-frame pass.
inline constexpr std::uint32_t pointPlaceStorageBinding = 2;
// The scene layers (the filter's framebuffers 0 and 1) are traced at this fraction of the
// framebuffer size along each axis (rounded down, at least 1 texel), into their lower left
// corner, with a drawn-mark texel in the row just above it; nothing reads the rest of a
// scene layer. layers.glsl states the same scale.
inline constexpr float sceneScale = 0.5f;

// Texture units 0 to 2 carry the filter's three layers; unit 0 also carries the map
// programs' "iChannel1" texture and the point cloud's colour texture.
inline constexpr std::uint32_t layerTextureUnits = 3;

}  // namespace gpu
