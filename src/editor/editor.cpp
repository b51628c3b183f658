#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "logger/logger.h"
#include "score/scorefile.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* windowTitle = "Brimo52 - Korvel12 - editor";

}  // namespace

Editor::Editor(const EditorOptions& options, const std::string& shaderDir, const std::string& soundtrack,
               double stepsPerSecond, const std::string& scoreFile, const std::string& songFile)
    : demo(options.width, options.height, windowTitle, false, shaderDir, Demo::Builds::Beside),
      beats(demo.score()),
      schedule(timegrid::StepGrid(stepsPerSecond, beats.showStart()), beats),
      soundtrack(soundtrack),
      song(songFile),
      latencySeconds(options.latencyMilliseconds / 1000.0),
      scrubSound(options.scrubSound),
      passMethod(options.passQueries ? PassTimer::Method::TimerQueries : PassTimer::Method::FinishCpu) {
    if (!demo.initialized) return;
    demo.followWindowSize = true;
    demo.routeEventsTo(this);
    demo.overlay = [this] { drawOverlay(); };
    setPreviewScale(options.previewScale);
    soundLane = std::make_unique<SoundLane>(demo.vg);
    trackDrawing = std::make_unique<TrackViewDrawing>(demo.vg);
    // The help is a panel of text on a plain ground, painted again only on a resize.
    helpPicture = std::make_unique<CachedPicture>(demo.vg, CachedPicture::Ground::MostlyPlain);
    timeDrawing = std::make_unique<TimeDisplayDrawing>(demo.vg);
    windowWidth = demo.width;
    windowHeight = demo.height;
    handDragged.assign(demo.ui->sliders.size(), false);

    // The score file replaces the compiled-in score before anything is stepped, so the
    // start-up passes' "ScoreValues" are put back with it.
    scoreWatch = std::make_unique<ScoreFileWatch>(scoreFile);
    const ScoreFileReading reading = scoreWatch->read();
    if (reading.parse.score) {
        LOG(Info) << "Score read from " << scoreWatch->path();
        scoreReadFromFile = true;
        demo.setScore(*reading.parse.score);
    } else {
        takeScoreReading(reading);
    }
    // The document opens on the score in use, with the bytes it came from: saving writes a
    // missing file anew, but writes over one that did not read only when asked twice, and
    // keeps its bytes as a backup (ScoreDocument::save).
    scoreDocument = std::make_unique<ScoreDocument>(
        score(), reading.parse.score ? std::optional<std::string>(reading.bytes) : std::nullopt);
    recovery = std::make_unique<ScoreRecovery>(scoreWatch->path());
    announceRecovery(recovery->find(score()));
    captionSliders();
    demo.refreshScoreValues();

    // A seek or an edit takes up to hundreds of steps before its frame: they run in wide
    // work groups, which write what one point per group writes at a fraction of the cost.
    demo.pointCloud.stepWide();

    // The production's own pause is not used: the seeker hands in the show time itself as
    // the clock (show time 0 at clock 0), so every step and frame sees exactly the time it
    // is meant for. Pausing is the transport's business. Its grid starts where the score's
    // span does.
    seeker = std::make_unique<ShowSeeker>(demo, stepsPerSecond);
    seeker->afterStep = [this](int64_t k) { copyBeatAfter(k); };
    beats = timegrid::MusicGrid(score());
    schedule = SnapshotSchedule(seeker->grid(), beats);
    span = TrackTimeSpan(beats.showStart(), beats.showEnd());
    transport.setShowEnd(beats.showEnd());

    initialState = std::make_unique<SimulationState>(demo);
    initialState->save();
    asideState = std::make_unique<SimulationState>(demo);
    beatStates.resize(static_cast<size_t>(schedule.beatCount()));
    for (auto& state : beatStates) state = std::make_unique<SimulationState>(demo);
    changeState = std::make_unique<SimulationState>(demo);
    takeRoot();

    // A rebuilt simulation program restarts the show's stepping from its start, as F5 does.
    live = std::make_unique<LiveRebuild>(demo,
                                         [this](const std::function<void()>& restart) { rebuildSimulation(restart); });

    openMusic();
    loadSongNotes();

    // The first frames show the way there, with the progress in the time display.
    seek(options.at);
    lastFrameStart = SteadyClock::now();
}

// The production's window no longer sends events or frames to the editor's members.
Editor::~Editor() {
    demo.routeEventsTo(nullptr);
    demo.overlay = nullptr;
}

void Editor::takeRoot() {
    seeker->resumeFrom(-1);
    seeker->takeStep(0);
}

SimulationState& Editor::copyState(int copy) {
    return copy == SnapshotSchedule::beforeChange ? *changeState : *beatStates[static_cast<size_t>(copy)];
}

void Editor::copyBeatAfter(int64_t k) {
    if (const std::optional<int> copy = schedule.wanted(k)) {
        copyState(*copy).save();
        schedule.markTaken(*copy);
    }
}

void Editor::show(double showTime) {
    placePicture();
    // The frame is one more step at its exact time, undone once drawn: the kept state only
    // ever holds grid steps.
    seeker->drawUndone(showTime, [this, showTime] { frameUpdate(showTime); }, {}, passTiming.get());
}

void Editor::frameUpdate(double showTime) {
    if (transport.playing() && recorder) {
        // The slider being recorded keeps the value the hand plays in; the score's keys
        // for it are being written behind the playhead.
        UiSlider& slider = *demo.ui->sliders[static_cast<size_t>(recordingChannel)];
        const float hand = slider.value;
        demo.step(showTime, Demo::Feed::Score, passTiming.get());
        slider.value = hand;
        if (demo.mapShaderA.isValid) {
            glUseProgram(demo.mapShaderA.programId);
            demo.mapShaderA.setUniform(Demo::sliderUniform(static_cast<size_t>(recordingChannel)), hand);
        }
    } else if (transport.playing() || sampleScoreOnce) {
        // Sampling writes layer A into the sliders: a column showing layer B takes the
        // new values of both lists.
        const bool columnB = columnShowsB;
        if (columnB) showColumn(ScoreList::A);
        demo.step(showTime, Demo::Feed::Score, passTiming.get());
        if (columnB) showColumn(ScoreList::B);
        sampleScoreOnce = false;
    } else {
        // Paused, the sliders keep the values dragged into them and feed the first pass as
        // they are; layer B's values are those of the same time as before and so stand still.
        demo.step(showTime, Demo::Feed::SecondPass, passTiming.get());
        if (columnShowsB) {
            // The column holds layer B: the first pass gets layer A's held values, the
            // second the sliders'.
            const std::pair<Shader*, const std::vector<float>*> passes[] = {{&demo.mapShaderA, &heldA}, {&demo.mapShaderB, nullptr}};
            for (const auto& [map, held] : passes) {
                if (!map->isValid) continue;
                glUseProgram(map->programId);
                for (size_t k = 0; k < demo.ui->sliders.size(); ++k)
                    map->setUniform(Demo::sliderUniform(k), held ? (*held)[k] : demo.ui->sliders[k]->value);
            }
        }
    }
}

void Editor::startSeek(double showTime) {
    const double target = beats.clampToShow(showTime);
    // The root (beat 0) is always there, so there is always a plan.
    const SnapshotSchedule::Plan plan = *schedule.plan(target);
    copyState(plan.beat).restore();
    seeker->resumeFrom(plan.fromStep);
    demo.rewindTracks();
    pending = SeekJob{target, plan.toStep, std::max<int64_t>(plan.steps(), 1)};
}

void Editor::seek(double showTime) {
    const double target = beats.clampToShow(showTime);
    LOG(Info) << "Seek to " << secondsText(target);
    endRecording();
    std::fill(handDragged.begin(), handDragged.end(), false);
    startSeek(target);
    transport.moveTo(target, glfwGetTime());
    if (transport.loop()) {
        const timegrid::LoopSpan span = beats.loopOver(target);
        if (span.start != transport.loop()->start) LOG(Info) << "Loop over " << span.start << "-" << secondsText(span.end);
        setLoop(span);
    }
    if (musicOpen) {
        music.seek(target - beats.showStart());
        // The music waits for the seek's steps and starts again with the picture.
        if (transport.playing()) music.pause();
    }
}

void Editor::finishSeek() {
    if (!pending) return;
    seeker->stepUpTo(pending->toStep);
    const SeekJob job = *pending;
    pending.reset();
    // The score's values at the target, whatever was dragged into the sliders before: the
    // first frame there samples every track, paused or not.
    sampleScoreOnce = true;
    show(job.target);
    if (transport.playing()) startMusic();
    if (!ready) {
        ready = true;
        LOG(Info) << "Ready at " << secondsText(job.target) << ", paused";
    }
}

void Editor::play(bool on) {
    if (on == transport.playing()) return;
    // The score drives both lists while playing: the column goes back to layer A.
    if (on) showColumn(ScoreList::A);
    transport.setPlaying(on, glfwGetTime());
    // The production's own flag follows the transport, the one place playing is decided.
    demo.setPlaying(on);
    // During a seek the music waits; it starts with the picture once the seek has arrived.
    if (pending) return;
    if (on) {
        startMusic();
    } else if (musicOpen) {
        music.pause();
    }
}

void Editor::startMusic() {
    transport.restartReckoning(glfwGetTime());
    if (musicOpen) music.play();
}


void Editor::setLoop(std::optional<timegrid::LoopSpan> loopSpan) {
    transport.setLoop(loopSpan);
    if (!musicOpen) return;
    if (loopSpan) {
        music.setLoop(loopSpan->start - beats.showStart(), loopSpan->end - beats.showStart());
    } else {
        music.clearLoop();
    }
}

TimelineStrip Editor::timelineStrip() const {
    return TimelineStrip::inWindow(static_cast<float>(windowWidth), static_cast<float>(windowHeight), beats.showStart(),
                                   beats.showEnd());
}

void Editor::followMusic() {
    const ShowSpan newSpan = showSpan(score());
    const bool newStart = static_cast<double>(newSpan.start) != beats.showStart();
    beats = timegrid::MusicGrid(score());
    LOG(Info) << "The music's grid changed: " << tempoLine(beats.tempo().changeAt(transport.time())) << " at "
              << secondsText(transport.time()) << ", span " << secondsText(beats.showStart()) << " to "
              << secondsText(beats.showEnd());
    span.setShow(beats.showStart(), beats.showEnd());
    transport.setShowEnd(beats.showEnd());
    if (newStart) {
        // Every step lies elsewhere: the show is stepped again from its new start.
        seeker = std::make_unique<ShowSeeker>(demo, seeker->grid().stepsPerSecond());
        seeker->afterStep = [this](int64_t k) { copyBeatAfter(k); };
    }
    // The copies at steps the new schedule keeps stay good: the simulation does not hear
    // the tempo. The others are dropped, and places for new ones are made.
    const SnapshotSchedule old = schedule;
    schedule = SnapshotSchedule(seeker->grid(), beats);
    std::vector<std::unique_ptr<SimulationState>> states(static_cast<size_t>(schedule.beatCount()));
    for (int beat = 0; beat < old.beatCount(); ++beat) {
        const std::optional<int> kept = schedule.copyAt(old.stepOf(beat));
        if (!newStart && kept && old.has(beat)) {
            states[static_cast<size_t>(*kept)] = std::move(beatStates[static_cast<size_t>(beat)]);
            schedule.markTaken(*kept);
        }
    }
    for (auto& state : states) {
        if (!state) state = std::make_unique<SimulationState>(demo);
    }
    beatStates = std::move(states);
    if (newStart) {
        initialState->restore();
        demo.refreshScoreValues();
        initialState->save();
        takeRoot();
    }
    // The song's times are read against the tempo map: its notes move with it.
    loadSongNotes();
    // A loop keeps to a bar of the new grid, and the music to the new start.
    if (transport.loop()) setLoop(beats.loopOver(transport.loop()->start));
    seek(pending ? pending->target : transport.time());
}

void Editor::toggleLoop() {
    if (transport.loop()) {
        LOG(Info) << "Loop off";
        setLoop(std::nullopt);
        // The timer goes on from here rather than from the loop's first repetition.
        transport.restartReckoning(glfwGetTime());
        return;
    }
    const timegrid::LoopSpan loopSpan = beats.loopOver(transport.time());
    LOG(Info) << "Loop over " << loopSpan.start << "-" << secondsText(loopSpan.end);
    setLoop(loopSpan);
}

void Editor::frame() {
    const SteadyClock::time_point start = SteadyClock::now();
    frameMilliseconds = std::chrono::duration<double, std::milli>(start - lastFrameStart).count();
    lastFrameStart = start;

    // Saved shader files and score first, so that this frame already shows what they make.
    const double now = std::chrono::duration<double>(start.time_since_epoch()).count();
    live->poll(now);
    if (std::optional<ScoreFileReading> reading = scoreWatch->poll(now)) takeScoreReading(*reading);
    // A new mix was decoded and fitted beside the frames: taking it is a pointer move.
    // The reading that opening asked for is only looked at, in the file's own format.
    if (std::optional<SoundtrackReading> reading =
            soundtrackWatch->poll(now, musicOpen && !readingForLaneOnly ? music.format() : SoundFormat{}))
        takeSoundtrack(std::move(*reading));
    // A new render of the song, made beside the frames too; the song is read against the
    // tempo map in use, edited or not.
    if (songWatch) {
        if (std::optional<SongReading> reading =
                songWatch->poll(now, score().tempo, musicOpen ? music.format() : SoundFormat{}))
            takeSong(std::move(*reading));
    }
    followRecovery(now);
    for (size_t k = 0; k < demo.ui->sliders.size() && !columnShowsB; ++k) {
        if (demo.ui->sliders[k]->dragging) handDragged[k] = true;
    }

    if (musicOpen && music.deviceLost()) {
        transport.musicGone(glfwGetTime(), musicReading());
        musicOpen = false;
    }

    if (pending) {
        // A long seek is spread over frames, each showing where it has got to.
        if (seeker->stepUpTo(pending->toStep, start + std::chrono::duration_cast<SteadyClock::duration>(
                                                  std::chrono::duration<double>(seekSliceSeconds)))) {
            finishSeek();
        } else {
            show(seeker->grid().timeOf(seeker->lastStep()));
        }
        return;
    }

    present(transport.clockTime(glfwGetTime(), musicReading()));
}

void Editor::present(double clockShowTime) {
    const Transport::Frame frame = transport.frameFor(clockShowTime);
    if (frame.wrapped) {
        // A new repetition: back to the copy at the loop's first step, then on to the time
        // within the repetition, exactly as the first time round.
        LOG(Info) << "Loop back to " << secondsText(transport.loop()->start);
        // One pass of the playhead is one recording, one undo step.
        endRecording();
        startSeek(frame.time);
        pending.reset();
    }
    if (frame.ended) {
        LOG(Info) << "End of the show: paused at " << secondsText(frame.time);
        play(false);
    }
    const double target = frame.time;
    // The kept steps sample the tracks into the sliders; a slider the hand holds while a
    // pass records keeps the hand's value through them.
    std::vector<std::pair<UiSlider*, float>> held;
    if (recordArmed) {
        for (UiSlider* slider : demo.ui->sliders) {
            if (slider->dragging) held.emplace_back(slider, slider->value);
        }
    }
    seeker->stepUpTo(seeker->grid().stepAtOrBefore(target));
    for (const auto& [slider, value] : held) slider->value = value;
    if (transport.playing()) {
        record(target);
        if (trackViewShown) span.follow(target);
    }
    show(target);
    transport.shown(target);
}

void Editor::rebuildSimulation(const std::function<void()>& rebuild) {
    // The start-up passes read "AppInfo"; they get it as the production's first ones did.
    initialState->restore();
    rebuild();
    schedule.clear();
    takeRoot();
    seek(transport.time());
}

void Editor::onFramebufferSize(int w, int h) {
    demo.onFramebufferSize(w, h);
    // A minimised window has no framebuffer; the layers keep their size until it returns.
    if (w <= 0 || h <= 0) return;
    demo.filter->resize(w, h);
    demo.pointCloud.texture = demo.filter->framebuffers[0]->textures[0];
}

void Editor::onWindowSize(int w, int h) {
    // The production draws its slider column at the window size App keeps (it follows the
    // window, see followWindowSize), so that the sliders and the time display are hit where
    // they are drawn; the overlays take the same size from here.
    windowWidth = w;
    windowHeight = h;
}
