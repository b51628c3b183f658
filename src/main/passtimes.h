#pragma once
// The passes of a frame of the production and what one drawn frame cost, pass by pass.
// The production's own passes come first; after them, what a driver draws over the
// production's frame (the editor's overlay), which the production itself never runs.
//
// The figures are made by the PassTimer (main/passtimer.h), which needs GL; readers of the
// figures (the benchmark's tables, the editor's time display) need nothing but this. GL-free.
#include <array>
#include <cstddef>
#include <cstdint>

enum class Pass : uint8_t { LayerA, LayerB, PointUpdate, PointDraw, Filter, Ui, Editor };
inline constexpr size_t passCount = 7;
// The passes the production runs: LayerA up to Ui.
inline constexpr size_t productionPassCount = static_cast<size_t>(Pass::Ui) + 1;

// A short name for tables: "layer A", "layer B", "pt update", "pt draw", "filter", "UI",
// "editor".
const char* passName(Pass pass);

// What one drawn frame cost, pass by pass.
struct PassTimes {
    // Wall time (FinishCpu) or GPU time (TimerQueries) in milliseconds.
    std::array<double, passCount> ms{};
    // FinishCpu only: CPU time of the whole process (every renderer thread) in
    // milliseconds, which depends less than the wall time on other load on the machine.
    std::array<double, passCount> cpuMs{};
    // Whether the pass ran in that frame at all.
    std::array<bool, passCount> ran{};
    // Number of the frame (counted by endFrame from 0) these figures belong to.
    uint64_t frame = 0;
};
