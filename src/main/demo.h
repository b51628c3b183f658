#pragma once
// The production: the one App subclass of the program.
//
// It owns everything the show is made of: the camera, the compositing filter with its three
// off-screen layers, the GPU point cloud, six shader programs of its own, the GPU buffers
// behind the "AppInfo" and "GameState" blocks, the slider column (the parameter store) and
// the two lists of keyframe tracks that make up the score.
//
// Each frame its driver calls update, advance or step (clock, simulation, one sample of the
// score into the sliders, the uniforms and the "ScoreValues" block; the instrument levels
// into the "InstrumentLevels" block), then render (three
// layers, composite, slider column, pre-roll blackout, swap), then polls events, which
// reach the key, cursor, button, scroll and framebuffer handlers.
//
// Time is an input. `advance` takes the frame loop's clock reading and pauses by letting the
// offset absorb it: the playback frame loop hands in the GLFW timer (that is all `update`
// does). Drivers that keep show time themselves (the offline stepper, the editor, through a
// ShowSeeker) place show time 0 at clock 0 (see `placeShowTime`) and call `step` with show
// times as clock readings, and get exactly float(show time) in "AppInfo"; show time is
// `timeOffset` + clock in single precision. A driver that measures the passes hands its
// PassTimer to `step` and `render`.
//
// The production never ends the process itself: once show time passes the end, `advance`
// skips the rest of the frame's update and `showEnded` reports it; the driver decides what
// that means (the playback entry point exits, the editor stops there).
//
// When the App base failed to start (`initialized` false), construction and destruction
// make no GL, NanoVG or window call and no handler may be called.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glad/gl.h>

#include "app/app.h"
#include "camera/camera.h"
#include "globject/glfilter.h"
#include "globject/glpointcloud.h"
#include "globject/gpublocks.h"
#include "logger/logger.h"
#include "main/keyframetrack.h"
#include "main/passtimer.h"
#include "main/picturearea.h"
#include "platform/datafolder.h"
#include "timeline/timeline.h"
#include "score/compiledlevels.h"
#include "score/compiledscore.h"
#include "score/leveltable.h"
#include "score/score.h"
#include "shader/programwarmer.h"
#include "shader/shader.h"
#include "ui/ui.h"

class Demo : public App {
public:
    // `playback` opens a fullscreen window at the primary monitor's mode, starts playing and
    // keeps the slider column out of sight; its inverse opens the editing mode: a window of
    // the requested size, paused, with the slider column at the top left.
    // The programs are read from `shaderDir` (a logical path), which becomes the
    // process-wide shader directory. `builds` says how construction builds them:
    //  - Here: one after another on this thread, as reloadShaders does. Playback and the
    //    offline drivers: with the shader cache warm, the builds take less time than the
    //    second context that building beside needs costs to make (on a software renderer).
    //  - Beside: the program warmer is made at once, and the programs are compiled and
    //    linked on its worker while this thread makes the layers and buffers, then settled
    //    in reloadShaders' order with its records; a program whose build failed there is
    //    built again here, as reloadShaders would, so that its reports are the ones it
    //    always gave. For a driver that keeps the warmer for rebuilds anyway (the editor).
    //    Without a second context they are built here.
    enum class Builds { Here, Beside };
    Demo(int32_t width, int32_t height, const char* title, bool playback,
         const std::string& shaderDir = shaderFolder, Builds builds = Builds::Here);
    // Deletes the production's own GL objects; the members then release theirs while the
    // context still exists (the App base goes last).
    ~Demo();

    // Rebuilds all programs from the files on disk, one after another on this thread,
    // rebinds their blocks and constant uniforms, and reruns the point cloud's reset pass
    // and the "init" dispatch. Construction does the same, or with Builds::Beside builds
    // them beside its other work, with the same records in the same order.
    void reloadShaders();

    // One of the production's programs, with what a build of it redoes.
    struct Program {
        // "map A", "point-cloud render", ...: which program, for reports.
        std::string label;
        Shader* shader = nullptr;
        // Part of the simulation (it moves the points or GameState): a new build of it
        // restarts the simulation, as reloadShaders does.
        bool simulation = false;
        // Loads it and gives it its blocks and constant uniforms, as reloadShaders does.
        std::function<void()> build;
        // A compute program (Shader::prepare's `compute`).
        bool compute = false;
        // Gives a program built elsewhere (Shader::adopt) its blocks and constant uniforms:
        // `build` without the load. Leaves the program current when it is valid.
        std::function<void()> setUp;
        // The state the frame loop first uses it with, for a build beside the frame loop.
        WarmUse warm;
        // The Info record reloadShaders writes before building it ("" for none).
        std::string announce;
    };
    // All programs of the production and its drawables, in reloadShaders' order.
    std::vector<Program> programs();

    struct RebuildReport {
        // Labels of the programs built, and of those among them whose build failed.
        std::vector<std::string> rebuilt;
        std::vector<std::string> failed;
        // A simulation program was built anew, so the point cloud was reset and "init" ran.
        bool simulationRestarted = false;
    };
    // Runs a restart of the simulation (given as `restart`) with whatever a driver must do
    // around it: an editor puts back the state the show started from before it, and steps
    // the show again afterwards.
    using RestartAround = std::function<void(const std::function<void()>& restart)>;
    // Rebuilds only the programs whose last build read one of `changedFiles` (native
    // paths, as programFiles() gives them). When a simulation program among them builds
    // successfully, reruns the point cloud's reset pass and the "init" dispatch (through
    // `around` when given); programs that only draw, and builds that fail, leave the
    // simulation as it is.
    RebuildReport rebuildPrograms(const std::vector<std::string>& changedFiles, const RestartAround& around = {});
    // The indices in programs() of those whose last build read one of `changedFiles`
    // (native paths), in programs()' order.
    std::vector<size_t> programsReading(const std::vector<std::string>& changedFiles);
    // Settles builds made beside the frame loop: programs()[indices[k]] adopts
    // `compiled[k]`, built from `prepared[k]` (see Shader::adopt), and is set up; then, as
    // rebuildPrograms does, a simulation program built successfully restarts the simulation
    // (through `around` when given). Takes over the compiled programs.
    RebuildReport adoptPrograms(const std::vector<size_t>& indices, const std::vector<PreparedProgram>& prepared,
                                std::vector<CompiledProgram> compiled, const RestartAround& around = {});
    // The native paths of every file the programs' last builds read, each once.
    std::vector<std::string> programFiles();
    // The problems of the programs whose last build failed, in compiler form, each line once.
    std::vector<std::string> buildErrors();
    // Sets keepLastGood on every program (see Shader): the editor's choice.
    void keepLastGoodPrograms(bool keep);

    // What a frame's sample of the score feeds besides the "ScoreValues" block and the
    // filter's alpha2, which always take it.
    enum class Feed {
        // The sliders take layer A's values (and give them to the first map pass's
        // "slider<k>"); the second map pass's "slider<k>" take layer B's.
        Score,
        // The sliders keep the values they hold (dragged by hand) and give them to the first
        // pass; the second pass takes layer B's values.
        SecondPass,
        // The sliders keep their values and feed the first pass; the second pass's uniforms
        // stay as they were. The paused frame loop.
        Nothing,
    };

    // One frame's update at the GLFW timer's reading: advance(glfwGetTime()).
    void update() override;
    // The frame loop's update at clock reading `clock` (seconds on the driver's clock): the
    // time base (paused, the offset absorbs the clock's advance), then `step`'s work with
    // Feed::Score while playing and Feed::Nothing while paused.
    void advance(double clock);
    // The update of a driver that hands in show time itself (show time 0 was placed at clock
    // 0, see placeShowTime): the clock reading is `showTime`, whether or not the production
    // plays. The simulation passes, one sample of the score at the show time (see Feed) into
    // the filter, the sliders and the map passes' uniforms, the "update" dispatch. When show
    // time has passed the end, it stops after the point-cloud reseed check and `showEnded`
    // becomes true; the score is sampled all the same, for the "AppInfo" upload.
    // `timer`, when given, opens a frame and measures the passes (not owned): the measuring
    // driver's, for a step that is drawn with render(timer).
    void step(double showTime, Feed feed = Feed::Score, PassTimer* timer = nullptr);
    // Whether the last advance saw show time past the end of the show.
    bool showEnded() const { return ended; }

    // Rewinds both track lists and places show time `showTime` at the last clock reading,
    // so the next advance continues from it (playing) or stays there (paused), with the
    // tracks sampled at the new time. F6 is placeShowTime(0).
    void placeShowTime(double showTime);
    // Rewinds both track lists (KeyframeTrack::rewind): for a driver that put back the state
    // of an earlier time and steps on from there.
    void rewindTracks();
    void restart() { placeShowTime(0.0); }
    void setPlaying(bool play) { playing = play; }
    bool isPlaying() const { return playing; }
    // The map passes' uniform that channel k's value is given to.
    static std::string sliderUniform(size_t k) { return "slider" + std::to_string(k); }
    // Places the slider column in window coordinates (a width or height of 1 at -1, -1
    // keeps it out of sight).
    void placeSliders(float x, float y, float w, float h);
    // The frame: render(nullptr).
    void render() override;
    // The three layers, the composite, the slider column, the pre-roll blackout, the
    // overlay and the swap; `timer`, when given, measures the passes and closes the frame
    // its step opened (not owned).
    void render(PassTimer* timer);
    void onKey(int key, int scancode, int action, int mods) override;
    void onCursorPos(double x, double y) override;
    void onMouseButton(int button, int action, int mods) override;
    void onScroll(double dx, double dy) override;
    void onFramebufferSize(int width, int height) override;

    // Writes the "AppInfo" block: framebuffer size and the show time of the last clock
    // reading, and with it the "ScoreValues" and "InstrumentLevels" blocks at that show time. The first step of
    // render; also for drivers that step the simulation without drawing.
    void uploadAppInfo();

    // Where the picture goes and how finely its layers are rendered (main/picturearea.h):
    // the filter composes it into `area` of the framebuffer (nothing: the whole framebuffer,
    // following its resizes; an area must lie within the framebuffer), with black bars
    // around it, from the scene layers and the particles rendered at `scale` of the area's
    // size (layerSizeFor). Those passes see that size in "AppInfo"; the simulation's passes
    // go on seeing the framebuffer's, so a preview steps the show exactly as the full
    // picture does. The default, the whole framebuffer at 1, is the show as playback and
    // the offline tools draw it, and draws exactly what it drew before there was a choice.
    void setPicture(std::optional<PixelRect> area, float scale);
    // The area the next frame's picture fills, and the size its layers are rendered at.
    PixelRect pictureArea() const;
    PixelSize layerSize() const;
    // The framebuffer's size as the last framebuffer-size event (or construction) gave it.
    PixelSize framebufferSize() const;

    // The score the tracks were built from: the compiled-in one unless a driver set another.
    const Score& score() const { return scoreInUse; }
    // Builds both track lists from `score` (a channel without keys gets the default track),
    // every cursor at its start, and keeps it for the "ScoreValues" block. The block itself
    // is rewritten by the next "AppInfo" upload (or refreshScoreValues); the sliders take
    // the new values when the tracks are next sampled.
    void setScore(const Score& score);
    // Rewrites the "ScoreValues" block for the show time the "AppInfo" buffer holds, with
    // the score in use: for a driver that put back an "AppInfo" copied under another score.
    // Reads the time back from the buffer, so it waits for the GPU.
    void refreshScoreValues();

    // The table the "InstrumentLevels" block takes the song's instrument levels from: the
    // compiled-in one (score/compiledlevels.h) unless a driver set another.
    const LevelTable& instrumentLevels() const { return levelTable; }
    // Replaces that table, for a driver that made the song's levels anew (the editor, once it
    // has rendered a changed song: synth::instrumentLevels). The block takes the new values
    // at the next "AppInfo" upload.
    void setInstrumentLevels(LevelTable levels) { levelTable = std::move(levels); }

    // Show time at the last clock reading: timeOffset + clock.
    float showTime() const { return timeOffset + appInfo[2]; }
    // The clock of the last reading.
    double clock() const { return appInfo[2]; }

    Camera camera;
    // Present only when the App base started: its framebuffers need the GL context.
    std::optional<GlFilter> filter;
    GlPointCloud pointCloud;
    Shader mapShaderA{"map"};
    Shader mapShaderB{"map"};
    Shader mouseMoveShader{"mouse-move"};
    Shader mouseScrollShader{"mouse-scroll"};
    Shader initShader{"init"};
    Shader updateShader{"update"};
    GLuint channelTexture = 0;
    GLuint vertexArray = 0;
    GLuint gameStateBuffer = 0;
    // CPU copy of the "AppInfo" block: framebuffer width, framebuffer height, clock, padding.
    // The upload replaces the clock by the show time.
    std::array<float, 4> appInfo{0, 0, 0, 0};
    GLuint appInfoBuffer = 0;
    // 112-byte buffer behind the "ScoreValues" block; kept bound at its uniform-buffer point.
    GLuint scoreValuesBuffer = 0;
    // 64-byte buffer behind the "InstrumentLevels" block; kept bound at its uniform-buffer point.
    GLuint instrumentLevelsBuffer = 0;
    std::unique_ptr<Ui> ui;
    std::vector<KeyframeTrack> tracksA;
    std::vector<KeyframeTrack> tracksB;
    bool playing = false;
    float timeOffset = showSpan(compiledScore()).start;
    float trackTimeOffset = 0.0f;
    bool editing = false;
    // Builds programs beside this thread (a hidden window sharing objects with `window`,
    // and its worker), for construction (Builds::Beside) and for a driver's builds beside
    // the frame loop. Made on the first call (or by construction), which on a software
    // renderer takes tens of milliseconds; not available() when no second context could be
    // made. Only when the App base started.
    ProgramWarmer& programWarmer();
    // The scene passes clear and draw only the part of their layers that is ever read (the
    // traced quarter and the mark row). Off, they cover whole layers, as the pipeline once
    // did: show_bench measures its reference floor that way. Playback and the editor leave
    // it on.
    bool limitLayerPasses = true;
    // A driver's drawing over the finished frame: called by render last (after the pre-roll
    // blackout) and just before the buffer swap, with framebuffer 0 bound and the UI pass's
    // GL state in place. Empty, nothing is drawn there; the editor draws its time display,
    // track view and error box.
    std::function<void()> overlay;

private:
    bool ended = false;
    std::unique_ptr<ProgramWarmer> warmer;
    Score scoreInUse;
    LevelTable levelTable = compiledLevels();
    // See setPicture.
    std::optional<PixelRect> pictureRect;
    float pictureScale = 1.0f;

    // The score's values at one show time, sampled once from both track lists with alpha2:
    // a frame feeds its sliders, "slider<k>" uniforms and "ScoreValues" block from it.
    struct ScoreSample {
        float showTime = 0.0f;
        gpu::ScoreValues values{};
    };
    // The last sample taken, for the "AppInfo" upload at the same show time; none before
    // the first step and after a new score.
    std::optional<ScoreSample> sampled;
    // The track time (show time + trackTimeOffset) of the last sample: a sample at an
    // earlier time starts the tracks' cursors from their first keys.
    float lastTrackTime = 0.0f;

    // Samples both track lists and alpha2 at show time `showTime` and keeps the sample.
    // The tracks' forward-only cursors only spare the search: a time before the last one
    // starts them again from their first keys, so every value is the curve's at that time,
    // whatever was sampled before.
    const gpu::ScoreValues& sampleScore(float showTime);
    // Writes the "AppInfo" block with the given resolution and the show time of the last
    // clock reading (uploadAppInfo's block).
    void writeAppInfo(float width, float height);
    // Writes `values` into the "ScoreValues" block.
    void writeScoreValues(const gpu::ScoreValues& values);
    // Writes the instrument levels at `showTime` into the "InstrumentLevels" block.
    void writeInstrumentLevels(float showTime);
    // The time base's part of an update: the clock reading becomes "AppInfo"'s clock, and
    // the rest of the update runs at show time timeOffset + clock.
    void updateAt(float clock, Feed feed, PassTimer* timer);

    // Runs one work group of a program that reads and writes the "GameState" storage block.
    void dispatchGameState(const Shader& program);
    // Construction's build under way on the warmer: per program of programs(), what its
    // preparation read, with the records it made, held back until their place comes.
    struct StartupBuild {
        std::vector<PreparedProgram> prepared;
    };
    // Prepares every program (each holds its preprocessor's records) and hands them to
    // the warmer; nothing when there is no warmer to take them.
    std::optional<StartupBuild> startStartupBuild();
    // Waits for that job and settles it as reloadShaders would build: the same records in
    // the same order, then the same set-up and simulation start.
    void finishStartupBuild(StartupBuild build);
    // Loads one of the two "map" programs and gives it its blocks and constant uniforms.
    void buildMap(Shader& map);
    // The blocks and constant uniforms of a "map" program.
    void setUpMap(Shader& map);
    // The same for a GameState compute program.
    void setUpGameStateProgram(Shader& program);
    // Loads one of the GameState compute programs and gives it its blocks.
    void buildGameStateProgram(Shader& program);
    // Reruns the start of the simulation: point cloud reset and the "init" dispatch.
    void restartSimulation();
    // Adds a program just built to `report` (failed, or a simulation program built).
    static void noteBuilt(const Program& program, RebuildReport& report, bool& simulationBuilt);
    // After a rebuild: reruns the start of the simulation (through `around` when given) if a
    // simulation program was built, and says so in `report`.
    void finishRebuild(bool simulationBuilt, const RestartAround& around, RebuildReport& report);
};
