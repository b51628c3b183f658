#include "main/demo.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "globject/gpublocks.h"
#include "logger/logger.h"
#include "main/keytable.h"
#include "main/score.h"
#include "timeline/timeline.h"
#include "platform/paths.h"
#include "score/compiledscore.h"
#include "ui/uifont.h"

namespace {

constexpr int pointCount = 10240;

void use(const Shader& shader) {
    if (shader.isValid) glUseProgram(shader.programId);
}

// The state the show's passes draw with, set at the start of each of them so that a frame
// never depends on what the frame before it left: blending on, premultiplied (one, one minus
// source alpha), no depth test, no face culling, no stencil test. It is what the slider
// column's NanoVG pass leaves behind, so every frame after the first was drawn with it
// before the passes set it themselves; the first one, drawn after construction, was not.
void passState() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
}

}  // namespace

Demo::Demo(int32_t w, int32_t h, const char* title, bool playback, const std::string& shaderDir, Builds builds)
    : App(w, h, title, playback) {
    playing = playback;
    editing = !playback;
    ui = std::make_unique<Ui>();
    if (!initialized) return;

    // Built beside, the programs compile on the warmer's worker while this thread pays for
    // the layers' memory, most of a start-up's time on a software renderer.
    filter.emplace();
    shaderDirectory = shaderDir;
    pointCloud.nameComputePrograms();
    std::optional<StartupBuild> startupBuild;
    if (builds == Builds::Beside) startupBuild = startStartupBuild();
    filter->resize(width, height);
    // The frames clear only the parts of the scene layers that are read (render); the rest
    // is cleared here once, so a layer read back whole shows nothing stale.
    for (const auto& target : filter->framebuffers) {
        target->bind();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_MULTISAMPLE);
    glGenVertexArrays(1, &vertexArray);
    glCreateBuffers(1, &gameStateBuffer);
    glNamedBufferStorage(gameStateBuffer, gpu::gameStateBytes, nullptr, 0);
    glCreateBuffers(1, &appInfoBuffer);
    glNamedBufferData(appInfoBuffer, sizeof appInfo, appInfo.data(), GL_DYNAMIC_DRAW);
    glCreateBuffers(1, &scoreValuesBuffer);
    glNamedBufferStorage(scoreValuesBuffer, sizeof(gpu::ScoreValues), nullptr, GL_DYNAMIC_STORAGE_BIT);
    glCreateBuffers(1, &instrumentLevelsBuffer);
    glNamedBufferStorage(instrumentLevelsBuffer, sizeof(gpu::InstrumentLevels), nullptr, GL_DYNAMIC_STORAGE_BIT);
    glCreateTextures(GL_TEXTURE_2D, 1, &channelTexture);

    for (int32_t k = 0; k < scoreChannelCount; ++k) {
        ui->addSlider();
        tracksA.push_back(defaultTrack());
        tracksB.push_back(defaultTrack());
    }
    if (editing) {
        ui->setGeometry(0, 0, Ui::editingWidth, Ui::editingHeight);
    } else {
        ui->setGeometry(-1, -1, 1, 1);
    }
    loadUiFont(vg);
    setScore(compiledScore());
    // The "AppInfo" buffer starts out at show time 0 (all zeros), and the start-up passes of
    // reloadShaders may read the blocks written with it.
    writeScoreValues(sampleScore(0.0f));
    writeInstrumentLevels(0.0f);

    pointCloud.initPoints(std::vector<vec3>(pointCount, vec3(0.0f)));
    // Texture 0 samples as black, which is what an incomplete first layer holds.
    const Framebuffer& firstLayer = *filter->framebuffers[0];
    pointCloud.texture = firstLayer.complete ? firstLayer.textures[0] : 0;

    if (startupBuild) {
        finishStartupBuild(std::move(*startupBuild));
    } else {
        reloadShaders();
    }

    int framebufferWidth = 0;
    int framebufferHeight = 0;
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    onFramebufferSize(framebufferWidth, framebufferHeight);
}

Demo::~Demo() {
    if (!initialized) return;
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &gameStateBuffer);
    glDeleteBuffers(1, &appInfoBuffer);
    glDeleteBuffers(1, &scoreValuesBuffer);
    glDeleteBuffers(1, &instrumentLevelsBuffer);
    glDeleteTextures(1, &channelTexture);
    tracksB.clear();
    tracksA.clear();
}

void Demo::reloadShaders() {
    LOG(Info) << "Loading shaders...";
    for (const Program& program : programs()) {
        if (!program.announce.empty()) LOG(Info) << program.announce;
        program.build();
    }
    restartSimulation();
}

ProgramWarmer& Demo::programWarmer() {
    if (!warmer) warmer = std::make_unique<ProgramWarmer>(window);
    return *warmer;
}

std::optional<Demo::StartupBuild> Demo::startStartupBuild() {
    if (!programWarmer().available()) return std::nullopt;
    StartupBuild build;
    ProgramWarmer::Job job;
    for (const Program& program : programs()) {
        PreparedProgram prepared = program.shader->prepare(program.compute);
        build.prepared.push_back(prepared);
        // No first use: the frame loop's context compiles its own code at its first draw,
        // and construction would wait for the worker's.
        job.programs.push_back(std::move(prepared));
    }
    warmer->submit(std::move(job));
    return build;
}

void Demo::finishStartupBuild(StartupBuild build) {
    std::optional<ProgramWarmer::Result> result;
    while (!result) {
        warmer->waitForResult();
        result = warmer->take();
    }
    LOG(Info) << "Loading shaders...";
    const std::vector<Program> all = programs();
    for (size_t k = 0; k < all.size(); ++k) {
        const Program& program = all[k];
        if (!program.announce.empty()) LOG(Info) << program.announce;
        CompiledProgram compiled;
        if (k < result->programs.size()) compiled = std::move(result->programs[k]);
        if (compiled.linked && compiled.program != 0 && build.prepared[k].problems.empty()) {
            program.shader->adopt(build.prepared[k], std::move(compiled));
            program.setUp();
            continue;
        }
        // A build that failed is made again here, reading its files anew: a failed load
        // reports in its own words (and keeps its failed program), which the worker's build
        // does not give.
        if (compiled.program != 0) glDeleteProgram(compiled.program);
        program.build();
    }
    restartSimulation();
}

void Demo::buildMap(Shader& map) {
    map.loadProgram();
    setUpMap(map);
}

void Demo::setUpMap(Shader& map) {
    use(map);
    map.bindUniformBlock("AppInfo", appInfoBuffer, gpu::appInfoBinding);
    map.bindUniformBlock("GameState", gameStateBuffer, gpu::gameStateUniformBinding);
    map.setUniform("iChannel1", 0);
    // Only the second pass is told which scene to draw; the first keeps the default 0.
    if (&map == &mapShaderB) map.setUniform("mainSwitch", 2);
}

void Demo::buildGameStateProgram(Shader& program) {
    program.loadCompute();
    setUpGameStateProgram(program);
}

void Demo::setUpGameStateProgram(Shader& program) {
    use(program);
    program.bindUniformBlock("AppInfo", appInfoBuffer, gpu::appInfoBinding);
    program.bindStorageBlock("GameState", gameStateBuffer, gpu::gameStateStorageBinding);
}

void Demo::restartSimulation() {
    pointCloud.resetPoints();
    dispatchGameState(initShader);
}

void Demo::dispatchGameState(const Shader& program) {
    // A program that failed to build is skipped rather than letting whatever program happens
    // to be current run in its place.
    if (!program.isValid) return;
    glUseProgram(program.programId);
    // The storage point is shared with the point cloud, which keeps its point buffer there;
    // GameState is put there for this dispatch only, and the point buffer back afterwards,
    // so the point draw still finds its records at that point.
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, gpu::gameStateStorageBinding, gameStateBuffer);
    glDispatchCompute(1, 1, 1);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, gpu::gameStateStorageBinding, pointCloud.vertexBuffer);
    // Later passes read GameState as a uniform block or as storage.
    glMemoryBarrier(GL_UNIFORM_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
}

void Demo::update() { advance(glfwGetTime()); }

void Demo::advance(double clockReading) {
    // While paused the offset absorbs every clock advance, so show time stands still.
    if (!playing) timeOffset += appInfo[2];
    const float clock = static_cast<float>(clockReading);
    if (!playing) timeOffset -= clock;
    updateAt(clock, playing ? Feed::Score : Feed::Nothing, nullptr);
}

void Demo::step(double showTime, Feed feed, PassTimer* timer) { updateAt(static_cast<float>(showTime), feed, timer); }

void Demo::updateAt(float clock, Feed feed, PassTimer* passTimer) {
    if (passTimer) passTimer->beginFrame();
    appInfo[2] = clock;

    camera.update(clock);

    pointCloud.bindBlocks(appInfoBuffer, gameStateBuffer);
    filter->bindBlocks(appInfoBuffer, gameStateBuffer);
    {
        PassScope pass(passTimer, Pass::PointUpdate);
        pointCloud.updatePoints();
    }

    const float e = timeOffset + clock;
    // The one sample of the frame: the filter, the sliders, the map passes and, with the
    // "AppInfo" upload, the "ScoreValues" block all take their values from it.
    const gpu::ScoreValues& values = sampleScore(e);

    use(filter->program);
    filter->program.setUniform("alpha2", values.alpha2);

    // Re-seed the particles on the frames just after show time 0.
    if (e > 0.0f && static_cast<double>(e) < timeline::reseedUntil) pointCloud.resetPoints();

    ended = static_cast<double>(e) > static_cast<double>(showSpan(scoreInUse).end);
    if (ended) return;

    use(mapShaderA);
    const size_t channels = std::min(ui->sliders.size(), static_cast<size_t>(scoreChannelCount));
    for (size_t i = 0; i < channels; ++i) {
        if (feed == Feed::Score) ui->sliders[i]->value = values.channelsA[i];
        mapShaderA.setUniform(sliderUniform(i), ui->sliders[i]->value);
    }
    if (feed != Feed::Nothing) {
        use(mapShaderB);
        for (size_t j = 0; j < channels; ++j) mapShaderB.setUniform(sliderUniform(j), values.channelsB[j]);
    }

    dispatchGameState(updateShader);
}

const gpu::ScoreValues& Demo::sampleScore(float showTime) {
    const float t = showTime + trackTimeOffset;
    if (t < lastTrackTime) {
        for (KeyframeTrack& track : tracksA) track.cursor = 0;
        for (KeyframeTrack& track : tracksB) track.cursor = 0;
    }
    lastTrackTime = t;
    ScoreSample sample;
    sample.showTime = showTime;
    for (size_t k = 0; k < static_cast<size_t>(scoreChannelCount); ++k) {
        // The lists always hold a track per channel; a missing one reads as the default.
        sample.values.channelsA[k] = k < tracksA.size() ? tracksA[k].sample(t) : defaultTrack().sample(t);
        sample.values.channelsB[k] = k < tracksB.size() ? tracksB[k].sample(t) : defaultTrack().sample(t);
    }
    sample.values.alpha2 = alpha2(showTime);
    sampled = sample;
    return sampled->values;
}

void Demo::uploadAppInfo() {
    writeAppInfo(appInfo[0], appInfo[1]);
    const float showTime = appInfo[2] + timeOffset;
    // The frame's sample when it was taken at this show time; a driver that placed show time
    // anew since, or installed a score, gets one taken now.
    const bool sameTime = sampled && std::bit_cast<uint32_t>(sampled->showTime) == std::bit_cast<uint32_t>(showTime);
    writeScoreValues(sameTime ? sampled->values : sampleScore(showTime));
    writeInstrumentLevels(showTime);
}

void Demo::writeAppInfo(float w, float h) {
    const float upload[4] = {w, h, appInfo[2] + timeOffset, 0.0f};
    glNamedBufferData(appInfoBuffer, sizeof upload, upload, GL_DYNAMIC_DRAW);
}

void Demo::setPicture(std::optional<PixelRect> area, float scale) {
    pictureRect = area;
    pictureScale = scale;
}

PixelSize Demo::framebufferSize() const { return {static_cast<int>(appInfo[0]), static_cast<int>(appInfo[1])}; }

PixelRect Demo::pictureArea() const {
    const PixelSize screen = framebufferSize();
    return pictureRect.value_or(PixelRect{0, 0, screen.w, screen.h});
}

PixelSize Demo::layerSize() const { return layerSizeFor(pictureArea().size(), pictureScale); }

void Demo::writeScoreValues(const gpu::ScoreValues& values) {
    glNamedBufferSubData(scoreValuesBuffer, 0, sizeof values, &values);
    // Nothing else uses this point; binding it with every write keeps it right even for a
    // driver that borrowed it.
    glBindBufferBase(GL_UNIFORM_BUFFER, gpu::scoreValuesBinding, scoreValuesBuffer);
}

void Demo::writeInstrumentLevels(float showTime) {
    gpu::InstrumentLevels block{};
    const std::array<float, instrumentCount> levels = levelTable.at(showTime);
    std::copy(levels.begin(), levels.end(), block.levels);
    glNamedBufferSubData(instrumentLevelsBuffer, 0, sizeof block, &block);
    // As with "ScoreValues": binding it with every write keeps it right for a driver that
    // borrowed the point.
    glBindBufferBase(GL_UNIFORM_BUFFER, gpu::instrumentLevelsBinding, instrumentLevelsBuffer);
}

void Demo::setScore(const Score& newScore) {
    scoreInUse = newScore;
    const auto build = [](const std::array<ScoreChannel, scoreChannelCount>& channels,
                          std::vector<KeyframeTrack>& tracks) {
        for (size_t k = 0; k < tracks.size() && k < channels.size(); ++k) tracks[k] = channelTrack(channels[k]);
    };
    build(scoreInUse.channelsA, tracksA);
    build(scoreInUse.channelsB, tracksB);
    sampled.reset();
}

void Demo::refreshScoreValues() {
    gpu::AppInfo held{};
    glGetNamedBufferSubData(appInfoBuffer, 0, sizeof held, &held);
    writeScoreValues(sampleScore(held.showTime));
}

void Demo::render() { render(nullptr); }

void Demo::render(PassTimer* passTimer) {
    uploadAppInfo();
    const PixelSize screen = framebufferSize();
    const PixelRect area = pictureArea();
    const PixelSize layerPixels = layerSize();
    // The scene and particle passes and the filter see the size the layers are drawn at; the
    // simulation's passes read the block too, so the framebuffer's size is put back once
    // those passes are done.
    const bool previewing = layerPixels != screen;
    if (previewing) writeAppInfo(static_cast<float>(layerPixels.w), static_cast<float>(layerPixels.h));
    glViewport(0, 0, layerPixels.w, layerPixels.h);

    // Only the traced corner of a scene layer and the mark row above it are ever read, so
    // the clear and the pass stay inside them: clearing the whole float layer costs as much
    // again as tracing a scene into its corner.
    const auto traced = [](int side) {
        return static_cast<GLsizei>(std::floor(std::max(static_cast<float>(side), 2.0f) * gpu::sceneScale));
    };
    passState();
    glScissor(0, 0, traced(layerPixels.w), traced(layerPixels.h) + 1);
    if (limitLayerPasses) glEnable(GL_SCISSOR_TEST);
    const std::pair<Shader*, int> layers[] = {{&mapShaderA, 0}, {&mapShaderB, 1}};
    for (const auto& [map, index] : layers) {
        // A target that could not be completed gets no pass (the filter reads black for it).
        if (!filter->framebuffers[index]->complete) continue;
        PassScope pass(passTimer, index == 0 ? Pass::LayerA : Pass::LayerB);
        filter->framebuffers[index]->bind();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!map->isValid) continue;
        glUseProgram(map->programId);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, channelTexture);
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_POINTS, 0, 1);
        glBindVertexArray(0);
    }
    glDisable(GL_SCISSOR_TEST);

    if (filter->framebuffers[2]->complete) {
        PassScope pass(passTimer, Pass::PointDraw);
        passState();
        filter->framebuffers[2]->bind();
        // The filter reads the particles' layer only where they are drawn, at the layers' size.
        glScissor(0, 0, layerPixels.w, layerPixels.h);
        if (limitLayerPasses) glEnable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        pointCloud.layerScale = area.h > 0 ? static_cast<float>(layerPixels.h) / static_cast<float>(area.h) : 1.0f;
        pointCloud.draw(camera);
    }
    {
        PassScope pass(passTimer, Pass::Filter);
        passState();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A picture that does not fill the window has black bars around it.
        if (area != PixelRect{0, 0, screen.w, screen.h}) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glViewport(area.x, area.y, area.w, area.h);
        filter->draw();
        // The slider column and a driver's overlay draw over the whole window.
        glViewport(0, 0, screen.w, screen.h);
    }
    if (previewing) writeAppInfo(static_cast<float>(screen.w), static_cast<float>(screen.h));

    {
        PassScope pass(passTimer, Pass::Ui);
        glBindVertexArray(vertexArray);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        nvgBeginFrame(vg, static_cast<float>(width), static_cast<float>(height), pixelRatio());
        ui->update();
        ui->draw(vg);
        nvgEndFrame(vg);
        glBindVertexArray(0);
    }

    if (static_cast<double>(appInfo[2] + timeOffset) <= timeline::blackoutUntil) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    if (overlay) overlay();
    glfwSwapBuffers(window);
    if (passTimer) passTimer->endFrame();
}

// The playback's keys of the key table (main/keytable.h), each once per press.
void Demo::onKey(int key, int /*scancode*/, int action, int mods) {
    if (action != GLFW_PRESS) return;
    const KeyEntry* entry = findKey(KeyProgram::Playback, {}, key, mods);
    if (!entry) return;
    switch (entry->action) {
        case KeyAction::PlaybackPause:
            playing = !playing;
            break;
        case KeyAction::PlaybackQuit:
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            break;
        case KeyAction::PlaybackRebuild:
            reloadShaders();
            break;
        case KeyAction::PlaybackRestart:
            restart();
            break;
        default:
            break;
    }
}

void Demo::rewindTracks() {
    for (KeyframeTrack& track : tracksA) track.rewind();
    for (KeyframeTrack& track : tracksB) track.rewind();
}

void Demo::placeShowTime(double showTime) {
    rewindTracks();
    timeOffset = static_cast<float>(showTime) - appInfo[2];
}

void Demo::placeSliders(float x, float y, float w, float h) { ui->setGeometry(x, y, w, h); }

void Demo::onFramebufferSize(int w, int h) {
    glViewport(0, 0, w, h);
    appInfo[0] = static_cast<float>(w);
    appInfo[1] = static_cast<float>(h);
}

void Demo::onCursorPos(double x, double y) {
    use(mouseMoveShader);
    mouseMoveShader.setUniform("mouse", vec2(static_cast<float>(x), static_cast<float>(y)));
    dispatchGameState(mouseMoveShader);
    ui->clearMark();
    ui->updateHover();
    ui->onCursorPos(static_cast<int>(x), static_cast<int>(y));
}

void Demo::onMouseButton(int button, int action, int mods) { ui->onMouseButton(button, action, mods); }

void Demo::onScroll(double dx, double dy) {
    use(mouseScrollShader);
    mouseScrollShader.setUniform("scroll", vec2(static_cast<float>(dx), static_cast<float>(dy)));
    dispatchGameState(mouseScrollShader);
}

std::vector<Demo::Program> Demo::programs() {
    // The state each program is first used with in render and advance (see passState).
    WarmUse layer;
    layer.kind = WarmUse::Kind::Draw;
    layer.textures = {0};  // the channel texture, never given storage
    WarmUse points = layer;
    points.count = 1;
    points.programPointSize = true;
    points.textures = {GL_RGBA32F};  // the first layer
    WarmUse screen = layer;
    screen.colorFormat = GL_RGBA8;
    screen.textures = {GL_RGBA32F, GL_RGBA32F, GL_RGBA32F};  // the three layers
    WarmUse dispatch;
    dispatch.kind = WarmUse::Kind::Dispatch;

    const auto nothing = [] {};
    std::vector<Program> all = {
        {"map A", &mapShaderA, false, [this] { buildMap(mapShaderA); }, false, [this] { setUpMap(mapShaderA); },
         layer, " - map"},
        {"map B", &mapShaderB, false, [this] { buildMap(mapShaderB); }, false, [this] { setUpMap(mapShaderB); },
         layer, ""},
        {"mouse-move", &mouseMoveShader, true, [this] { buildGameStateProgram(mouseMoveShader); }, true,
         [this] { setUpGameStateProgram(mouseMoveShader); }, dispatch, " - mouse move"},
        {"mouse-scroll", &mouseScrollShader, true, [this] { buildGameStateProgram(mouseScrollShader); }, true,
         [this] { setUpGameStateProgram(mouseScrollShader); }, dispatch, " - mouse scroll"},
        {"init", &initShader, true, [this] { buildGameStateProgram(initShader); }, true,
         [this] { setUpGameStateProgram(initShader); }, dispatch, " - init"},
        {"update", &updateShader, true, [this] { buildGameStateProgram(updateShader); }, true,
         [this] { setUpGameStateProgram(updateShader); }, dispatch, " - update"},
    };
    // The point cloud's programs, as the point cloud lists them; its compute programs move
    // the points, so they are part of the simulation.
    for (const GlPointCloud::Program& cloud : pointCloud.programs()) {
        Shader* shader = cloud.shader;
        if (cloud.compute) {
            all.push_back({cloud.label, shader, true, [shader] { shader->loadCompute(); }, true, nothing, dispatch, ""});
        } else {
            all.push_back({cloud.label, shader, false, [this] { pointCloud.loadRenderProgram(); }, false,
                           [this] { pointCloud.setUpRenderProgram(); }, points, ""});
        }
    }
    // The filter's programs, as the filter lists them, under their own names.
    for (Shader* shader : filter->programs())
        all.push_back({shader->name, shader, false, [shader] { shader->loadProgram(); }, false, nothing, screen, ""});
    return all;
}

std::vector<size_t> Demo::programsReading(const std::vector<std::string>& changedFiles) {
    std::vector<size_t> indices;
    const std::vector<Program> all = programs();
    for (size_t k = 0; k < all.size(); ++k) {
        for (const std::string& file : all[k].shader->lastFiles()) {
            if (std::find(changedFiles.begin(), changedFiles.end(), nativePath(file)) != changedFiles.end()) {
                indices.push_back(k);
                break;
            }
        }
    }
    return indices;
}

Demo::RebuildReport Demo::rebuildPrograms(const std::vector<std::string>& changedFiles, const RestartAround& around) {
    RebuildReport report;
    bool simulationBuilt = false;
    const std::vector<Program> all = programs();
    for (size_t k : programsReading(changedFiles)) {
        const Program& program = all[k];
        program.build();
        noteBuilt(program, report, simulationBuilt);
    }
    finishRebuild(simulationBuilt, around, report);
    return report;
}

void Demo::noteBuilt(const Program& program, RebuildReport& report, bool& simulationBuilt) {
    report.rebuilt.push_back(program.label);
    if (!program.shader->lastLoadLinked()) {
        report.failed.push_back(program.label);
    } else if (program.simulation) {
        simulationBuilt = true;
    }
}

void Demo::finishRebuild(bool simulationBuilt, const RestartAround& around, RebuildReport& report) {
    // A failed build changed nothing that runs, so it is no reason to disturb the show.
    if (!simulationBuilt) return;
    if (around) {
        around([this] { restartSimulation(); });
    } else {
        restartSimulation();
    }
    report.simulationRestarted = true;
}

Demo::RebuildReport Demo::adoptPrograms(const std::vector<size_t>& indices, const std::vector<PreparedProgram>& prepared,
                                        std::vector<CompiledProgram> compiled, const RestartAround& around) {
    RebuildReport report;
    bool simulationBuilt = false;
    const std::vector<Program> all = programs();
    for (size_t k = 0; k < indices.size() && k < prepared.size() && k < compiled.size(); ++k) {
        const Program& program = all[indices[k]];
        program.shader->adopt(prepared[k], std::move(compiled[k]));
        program.setUp();
        noteBuilt(program, report, simulationBuilt);
    }
    // Programs never handed over (a short list) are not leaked.
    for (size_t k = indices.size(); k < compiled.size(); ++k) {
        if (compiled[k].program != 0) glDeleteProgram(compiled[k].program);
    }
    finishRebuild(simulationBuilt, around, report);
    return report;
}

std::vector<std::string> Demo::programFiles() {
    std::vector<std::string> files;
    for (const Program& program : programs()) {
        for (const std::string& file : program.shader->lastFiles()) {
            std::string native = nativePath(file);
            if (std::find(files.begin(), files.end(), native) == files.end()) files.push_back(native);
        }
    }
    return files;
}

std::vector<std::string> Demo::buildErrors() {
    std::vector<std::string> errors;
    for (const Program& program : programs()) {
        // Both map passes read the same files and fail alike: each line is shown once.
        for (const std::string& line : program.shader->lastErrors()) {
            if (std::find(errors.begin(), errors.end(), line) == errors.end()) errors.push_back(line);
        }
    }
    return errors;
}

void Demo::keepLastGoodPrograms(bool keep) {
    for (const Program& program : programs()) program.shader->keepLastGood = keep;
}
