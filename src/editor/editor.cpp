#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "editor/erroroverlay.h"
#include "editor/keyrows.h"
#include "logger/logger.h"
#include "main/timeline.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* windowTitle = "Brimo52 - Korvel12 - editor";
// The slider column's place in the editing mode.
constexpr float sliderColumnWidth = 200.0f;
constexpr float sliderColumnHeight = 240.0f;

// The method as the --passes option names it.
const char* methodName(PassTimer::Method method) {
    return method == PassTimer::Method::TimerQueries ? "queries" : "cpu";
}

std::string seconds(double time) {
    std::ostringstream text;
    text << time << " s";
    return text.str();
}

}  // namespace

Editor::Editor(const EditorOptions& options, const std::string& shaderDir, const std::string& soundtrack,
               double stepsPerSecond, const std::string& scoreFile)
    : Demo(options.width, options.height, windowTitle, false, shaderDir),
      stepGrid(stepsPerSecond),
      schedule(stepGrid),
      passMethod(options.passQueries ? PassTimer::Method::TimerQueries : PassTimer::Method::FinishCpu) {
    if (!initialized) return;
    windowWidth = width;
    windowHeight = height;
    handDragged.assign(ui->sliders.size(), false);
    placeSliders(0, 0, sliderColumnWidth, sliderColumnHeight);

    // The production's own pause is not used: it always plays, and the editor hands in the
    // show time itself as the clock (show time 0 at clock 0), so every step and frame sees
    // exactly the time it is meant for. Pausing is the editor's business.
    setPlaying(true);
    placeShowTime(clock());

    // The score file replaces the compiled-in score before anything is stepped, so the
    // start-up passes' "ScoreValues" are put back with it.
    scoreWatch = std::make_unique<ScoreFileWatch>(scoreFile);
    const ScoreParse reading = scoreWatch->read();
    if (reading.score) {
        LOG(Info) << "Score read from " << scoreWatch->path();
        scoreReadFromFile = true;
        setScore(*reading.score);
    } else {
        takeScoreReading(reading);
    }
    // The document opens on the score in use: saving writes the file even when it was
    // missing or did not read.
    scoreDocument = std::make_unique<ScoreDocument>(score());
    captionSliders();
    refreshScoreValues();

    initialState = std::make_unique<SimulationState>(*this);
    initialState->save();
    frameState = std::make_unique<SimulationState>(*this);
    beatStates.resize(static_cast<size_t>(schedule.beatCount()));
    for (auto& state : beatStates) state = std::make_unique<SimulationState>(*this);
    takeRoot();

    // A rebuilt simulation program restarts the show's stepping from its start, as F5 does.
    live = std::make_unique<LiveRebuild>(*this,
                                         [this](const std::function<void()>& restart) { rebuildSimulation(restart); });

    musicOpen = music.open(soundtrack);
    if (!musicOpen)
        LOG(Info) << "No music (" << soundtrack << " missing or no audio device): the timer drives the show";

    // The first frames show the way there, with the progress in the time display.
    seek(options.at);
    lastFrameStart = SteadyClock::now();
}

// The production keeps no pointer to the timer that goes with the editor's members.
Editor::~Editor() { passTimer = nullptr; }

void Editor::takeRoot() {
    lastStep = -1;
    takeStep(0);
}

void Editor::takeStep(int64_t k) {
    // A kept step draws nothing, so a pass timer would only forget its frame: set aside, it
    // costs a seek's steps no pipeline drains.
    PassTimer* const timer = std::exchange(passTimer, nullptr);
    advance(stepGrid.timeOf(k));
    passTimer = timer;
    // The frame loop's render uploads AppInfo; the next step's passes read it.
    uploadAppInfo();
    lastStep = k;
    if (const std::optional<int> beat = schedule.wanted(k)) {
        beatStates[static_cast<size_t>(*beat)]->save();
        schedule.markTaken(*beat);
    }
}

bool Editor::stepUpTo(int64_t toStep, SteadyClock::time_point deadline) {
    while (lastStep < toStep) {
        takeStep(lastStep + 1);
        if (lastStep < toStep && SteadyClock::now() >= deadline) return false;
    }
    return true;
}

void Editor::show(double showTime) {
    // The frame is one more step at its exact time, undone once drawn: the kept state only
    // ever holds grid steps.
    frameState->save();
    if (transport.playing() && recorder) {
        // The slider being recorded keeps the value the hand plays in; the score's keys
        // for it are being written behind the playhead.
        UiSlider& slider = *ui->sliders[static_cast<size_t>(recordingChannel)];
        const float hand = slider.value;
        advance(showTime);
        slider.value = hand;
        if (mapShaderA.isValid) {
            glUseProgram(mapShaderA.programId);
            mapShaderA.setUniform("slider" + std::to_string(recordingChannel), hand);
        }
    } else if (transport.playing() || sampleScoreOnce) {
        // Sampling writes layer A into the sliders: a column showing layer B takes the
        // new values of both lists.
        const bool columnB = columnShowsB;
        if (columnB) showColumn(ScoreList::A);
        advance(showTime);
        if (columnB) showColumn(ScoreList::B);
        sampleScoreOnce = false;
    } else {
        // Paused, the sliders keep the values dragged into them: the layer-A tracks are set
        // aside for this step, so the production feeds the sliders to its first pass as
        // they are. Layer B's tracks sample the same time as before and so stand still.
        std::vector<KeyframeTrack> aside;
        std::swap(aside, tracksA);
        advance(showTime);
        std::swap(aside, tracksA);
        if (columnShowsB) {
            // The column holds layer B: the first pass gets layer A's held values, the
            // second the sliders'.
            const std::pair<Shader*, const std::vector<float>*> passes[] = {{&mapShaderA, &heldA}, {&mapShaderB, nullptr}};
            for (const auto& [map, held] : passes) {
                if (!map->isValid) continue;
                glUseProgram(map->programId);
                for (size_t k = 0; k < ui->sliders.size(); ++k)
                    map->setUniform("slider" + std::to_string(k), held ? (*held)[k] : ui->sliders[k]->value);
            }
        }
    }
    render();
    frameState->restore();
}

void Editor::startSeek(double showTime) {
    const double target = timegrid::clampToShow(showTime);
    // The root (beat 0) is always there, so there is always a plan.
    const SnapshotSchedule::Plan plan = *schedule.plan(target);
    beatStates[static_cast<size_t>(plan.beat)]->restore();
    lastStep = plan.fromStep;
    for (KeyframeTrack& track : tracksA) track.rewind();
    for (KeyframeTrack& track : tracksB) track.rewind();
    pending = SeekJob{target, plan.toStep, std::max<int64_t>(plan.steps(), 1)};
}

void Editor::seek(double showTime) {
    const double target = timegrid::clampToShow(showTime);
    LOG(Info) << "Seek to " << seconds(target);
    endRecording();
    std::fill(handDragged.begin(), handDragged.end(), false);
    startSeek(target);
    transport.moveTo(target, glfwGetTime());
    if (transport.loop()) {
        const timegrid::LoopSpan span = timegrid::loopOver(target);
        if (span.start != transport.loop()->start) LOG(Info) << "Loop over " << span.start << "-" << seconds(span.end);
        setLoop(span);
    }
    if (musicOpen) {
        music.seek(timeline::wavTime(target));
        // The music waits for the seek's steps and starts again with the picture.
        if (transport.playing()) music.pause();
    }
}

void Editor::finishSeek() {
    if (!pending) return;
    stepUpTo(pending->toStep, SteadyClock::time_point::max());
    const SeekJob job = *pending;
    pending.reset();
    // The score's values at the target, whatever was dragged into the sliders before: the
    // first frame there samples every track, paused or not.
    sampleScoreOnce = true;
    show(job.target);
    if (transport.playing()) startMusic();
    if (!ready) {
        ready = true;
        LOG(Info) << "Ready at " << seconds(job.target) << ", paused";
    }
}

void Editor::play(bool on) {
    if (on == transport.playing()) return;
    // The score drives both lists while playing: the column goes back to layer A.
    if (on) showColumn(ScoreList::A);
    transport.setPlaying(on, glfwGetTime());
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

std::optional<MusicReading> Editor::musicReading() const {
    if (!musicOpen) return std::nullopt;
    return MusicReading{music.isPlaying(), music.started(), timeline::showTimeOfWav(music.position()),
                        timeline::showTimeOfWav(music.duration())};
}

void Editor::setLoop(std::optional<timegrid::LoopSpan> loopSpan) {
    transport.setLoop(loopSpan);
    if (!musicOpen) return;
    if (loopSpan) {
        music.setLoop(timeline::wavTime(loopSpan->start), timeline::wavTime(loopSpan->end));
    } else {
        music.clearLoop();
    }
}

void Editor::toggleLoop() {
    if (transport.loop()) {
        LOG(Info) << "Loop off";
        setLoop(std::nullopt);
        // The timer goes on from here rather than from the loop's first repetition.
        transport.restartReckoning(glfwGetTime());
        return;
    }
    const timegrid::LoopSpan loopSpan = timegrid::loopOver(transport.time());
    LOG(Info) << "Loop over " << loopSpan.start << "-" << seconds(loopSpan.end);
    setLoop(loopSpan);
}

void Editor::frame() {
    const SteadyClock::time_point start = SteadyClock::now();
    frameMilliseconds = std::chrono::duration<double, std::milli>(start - lastFrameStart).count();
    lastFrameStart = start;

    // Saved shader files and score first, so that this frame already shows what they make.
    const double now = std::chrono::duration<double>(start.time_since_epoch()).count();
    live->poll(now);
    if (std::optional<ScoreParse> reading = scoreWatch->poll(now)) takeScoreReading(*reading);
    for (size_t k = 0; k < ui->sliders.size() && !columnShowsB; ++k) {
        if (ui->sliders[k]->dragging) handDragged[k] = true;
    }

    if (pending) {
        // A long seek is spread over frames, each showing where it has got to.
        if (stepUpTo(pending->toStep, start + std::chrono::duration_cast<SteadyClock::duration>(
                                                  std::chrono::duration<double>(seekSliceSeconds)))) {
            finishSeek();
        } else {
            show(stepGrid.timeOf(lastStep));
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
        LOG(Info) << "Loop back to " << seconds(transport.loop()->start);
        // One pass of the playhead is one recording, one undo step.
        endRecording();
        startSeek(frame.time);
        pending.reset();
    }
    if (frame.ended) {
        LOG(Info) << "End of the show: paused at " << seconds(frame.time);
        play(false);
    }
    const double target = frame.time;
    // The kept steps sample the tracks into the sliders; a slider the hand holds while a
    // pass records keeps the hand's value through them.
    std::vector<std::pair<UiSlider*, float>> held;
    if (recordArmed) {
        for (UiSlider* slider : ui->sliders) {
            if (slider->dragging) held.emplace_back(slider, slider->value);
        }
    }
    stepUpTo(stepGrid.stepAtOrBefore(target), SteadyClock::time_point::max());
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

void Editor::captionSliders() {
    const ScoreList list = columnShowsB ? ScoreList::B : ScoreList::A;
    for (size_t k = 0; k < ui->sliders.size(); ++k) {
        const ScoreChannel& channel = score().list(list)[k];
        UiSlider& slider = *ui->sliders[k];
        slider.caption = channelCaption(score(), list, static_cast<int32_t>(k));
        // A slider's width spans its channel's usual range, so that a travel of 2.4 can be
        // dragged.
        slider.low = channel.usualRange().low;
        slider.high = channel.usualRange().high;
    }
}

void Editor::takeScoreReading(const ScoreParse& reading) {
    if (!reading.score) {
        for (const std::string& error : reading.errors) LOG(Error) << error;
        LOG(Warning) << "The score file has errors: " << (scoreReadFromFile ? "the last good score" : "the built-in score")
                     << " stays in use";
        scoreFileErrors = reading.errors;
        return;
    }
    const bool repaired = !scoreFileErrors.empty();
    scoreFileErrors.clear();
    scoreReadFromFile = true;
    // Our own save comes back as a change of the file: nothing to take. A repair back to
    // the score in use is said, so the log shows the file reads again.
    if (*reading.score == scoreDocument->score()) {
        if (repaired) LOG(Info) << "Score read from " << scoreWatch->path();
        scoreOnDisk.reset();
        if (scoreDocument->unsaved()) scoreDocument->reload(*reading.score);
        return;
    }
    if (scoreDocument->unsaved()) {
        scoreOnDisk = *reading.score;
        say("The score file changed on disk; the unsaved edits are kept: Ctrl+R reads the file, Ctrl+S writes over it");
        return;
    }
    LOG(Info) << "Score read from " << scoreWatch->path();
    scoreOnDisk.reset();
    followDocument(scoreDocument->reload(*reading.score));
}

void Editor::showColumn(ScoreList list) {
    const bool toB = list == ScoreList::B;
    if (toB == columnShowsB) return;
    columnShowsB = toB;
    if (toB) {
        // Layer A's values are held aside; the sliders take layer B's as the score has them
        // at the playhead.
        heldA.clear();
        for (size_t k = 0; k < ui->sliders.size(); ++k) {
            heldA.push_back(ui->sliders[k]->value);
            ui->sliders[k]->value = sampleChannel(score().channelsB[k], static_cast<float>(transport.time()));
        }
    } else {
        for (size_t k = 0; k < ui->sliders.size() && k < heldA.size(); ++k) ui->sliders[k]->value = heldA[k];
    }
    captionSliders();
}

void Editor::applyScore(const Score& newScore) { followDocument(scoreDocument->apply(newScore)); }

void Editor::followDocument(std::optional<double> changed) {
    setScore(scoreDocument->score());
    captionSliders();
    // Keys selected may be gone; a selection is only ever of keys that exist.
    std::erase_if(keysSelected, [this](const KeyRef& ref) {
        return ref.channel < 0 || ref.channel >= scoreChannelCount ||
               ref.index >= score().list(ref.list)[static_cast<size_t>(ref.channel)].keys.size();
    });
    if (!changed) return;
    LOG(Info) << "The score changed from " << (std::isfinite(*changed) ? seconds(*changed) : std::string("the start"));
    if (schedule.forgetFrom(*changed)) {
        // The root goes too: it is stepped again from the start-up state, whose
        // "ScoreValues" must be the new score's.
        // The state the show stands in is set aside meanwhile: a recording pass goes on
        // from it (see below).
        const int64_t kept = lastStep;
        frameState->save();
        initialState->restore();
        refreshScoreValues();
        initialState->save();
        takeRoot();
        frameState->restore();
        lastStep = kept;
    }
    // While a pass records, the show plays on with the values the slider plays in; the
    // copies it made wrong are forgotten, and the next seek or repetition of the loop steps
    // with the recorded keys.
    if (recorder) return;
    // A change after the last kept step leaves the simulation as it is: the next frame
    // only samples the new tracks at the playhead (into the sliders too, paused or not).
    if (!pending && lastStep >= 0 && *changed > stepGrid.timeOf(lastStep)) {
        sampleScoreOnce = true;
        return;
    }
    // The kept state may have been stepped past the change: the seek steps again from the
    // last copy still good, and samples the new tracks at the playhead.
    seek(pending ? pending->target : transport.time());
}

std::vector<std::string> Editor::keysFromSliders() const {
    std::vector<float> values;
    values.reserve(ui->sliders.size());
    for (const UiSlider* slider : ui->sliders) values.push_back(slider->value);
    std::vector<std::string> captions;
    for (int32_t k = 0; k < scoreChannelCount; ++k) captions.push_back(channelCaption(score(), ScoreList::A, k));
    return keyRows(static_cast<float>(transport.time()), values,
                   std::vector<ScoreChannel>(score().channelsA.begin(), score().channelsA.end()), captions);
}

void Editor::drawOverlay() {
    if (passTiming) {
        // The figures of the frames closed so far (this one closes after the swap), taken
        // on every frame, the time display hidden or not, so that old ones age out.
        const double now = std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
        if (passTiming->latest()) {
            figures.add(*passTiming->latest(), now);
        } else {
            figures.expire(now);
        }
    }
    // Build errors are shown even with the time display hidden: the picture may be an old one.
    std::vector<std::string> errors = buildErrors();
    errors.insert(errors.end(), scoreFileErrors.begin(), scoreFileErrors.end());
    if (!showOverlay && errors.empty() && !trackViewShown) return;
    TimeDisplayInfo info;
    info.showTime = transport.time();
    info.frameMilliseconds = frameMilliseconds;
    if (pending) {
        info.state = EditorState::Seeking;
        const int64_t done = pending->total - (pending->toStep - lastStep);
        info.progress = static_cast<double>(done) / static_cast<double>(pending->total);
    } else if (transport.playing()) {
        info.state = transport.loop() ? EditorState::Looping : EditorState::Playing;
    }
    info.loop = transport.loop();
    for (int beat = 0; beat < schedule.beatCount(); ++beat) info.snapshots.push_back(schedule.has(beat));
    info.build = buildStateText(live->pending(), !buildErrors().empty());
    info.score = scoreFileErrors.empty() ? (scoreReadFromFile ? "score file" : "built-in score")
                                         : (scoreReadFromFile ? "score errors" : "built-in score, score errors");
    if (scoreDocument->unsaved()) info.score += ", unsaved";
    if (recordArmed) info.score += recorder ? ", recording" : ", R armed";
    for (const ScoreSection& section : scoreSections(score(), timeline::showEnd)) info.sections.push_back(section.from);
    if (passTiming) info.passes = passRows(figures, methodName(passMethod));

    glBindVertexArray(vertexArray);
    nvgBeginFrame(vg, static_cast<float>(windowWidth), static_cast<float>(windowHeight), pixelRatio());
    if (trackViewShown) {
        TrackViewInfo view;
        view.showTime = transport.time();
        view.loop = transport.loop();
        view.selection = keysSelected;
        if (boxDrag) {
            view.box = ScreenBox{static_cast<float>(std::min(boxDrag->x0, cursorX)),
                                 static_cast<float>(std::min(boxDrag->y0, cursorY)),
                                 static_cast<float>(std::fabs(cursorX - boxDrag->x0)),
                                 static_cast<float>(std::fabs(cursorY - boxDrag->y0))};
        }
        view.status = statusLine;
        if (valueField) {
            view.status = "key " + channelId(valueField->key.list, valueField->key.channel) + ": time " +
                          valueField->time + (valueField->editingTime ? "_" : "") + "  value " + valueField->value +
                          (valueField->editingTime ? "" : "_") + "   (Tab: time/value, Enter: set, Escape: cancel)";
        }
        drawTrackView(vg, score(), trackLayout(), span, view);
    }
    if (showOverlay) drawTimeDisplay(vg, static_cast<float>(windowWidth), static_cast<float>(windowHeight), info);
    const bool shaderErrors = errors.size() > scoreFileErrors.size();
    const char* title = !shaderErrors ? "The score file has errors; the last good score keeps playing"
                        : scoreFileErrors.empty()
                            ? shaderErrorsTitle
                            : "Shader build and score file failed; the last good programs and score keep running";
    drawErrorOverlay(vg, static_cast<float>(windowWidth), static_cast<float>(windowHeight), errors, title);
    nvgEndFrame(vg);
    glBindVertexArray(0);
}

void Editor::onKey(int key, int /*scancode*/, int action, int mods) {
    // The seek keys repeat while held; every other key acts once per press.
    const bool repeatable = key == GLFW_KEY_LEFT || key == GLFW_KEY_RIGHT;
    if (action != GLFW_PRESS && !(repeatable && action == GLFW_REPEAT)) return;
    if (onValueFieldKey(key, mods) || onScoreKey(key, mods)) return;
    const bool bar = (mods & GLFW_MOD_SHIFT) != 0;
    switch (key) {
        case GLFW_KEY_SPACE:
            LOG(Info) << (transport.playing() ? "Paused at " : "Playing from ") << seconds(transport.time());
            play(!transport.playing());
            break;
        case GLFW_KEY_ESCAPE:
            // Unsaved edits are never lost to one key: the first Escape only says so.
            if (scoreDocument->unsaved() && !quitWarned) {
                quitWarned = true;
                say("Unsaved score edits: Escape again quits without them, Ctrl+S saves");
                break;
            }
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            break;
        case GLFW_KEY_F5:
            // Every program is rebuilt; the copies were made by the old ones, so the show is
            // stepped again from its start with the new ones.
            rebuildSimulation([this] { reloadShaders(); });
            live->rewatch();
            break;
        case GLFW_KEY_F6:
            seek(0.0);
            break;
        case GLFW_KEY_HOME:
            seek(timeline::showStart);
            break;
        case GLFW_KEY_LEFT:
            seek(bar ? timegrid::previousBar(transport.time()) : timegrid::previousBeat(transport.time()));
            break;
        case GLFW_KEY_RIGHT:
            seek(bar ? timegrid::nextBar(transport.time()) : timegrid::nextBeat(transport.time()));
            break;
        case GLFW_KEY_L:
            toggleLoop();
            break;
        case GLFW_KEY_H:
            showOverlay = !showOverlay;
            break;
        case GLFW_KEY_P:
            showPassTimes(!passTimesShown());
            break;
        case GLFW_KEY_K:
            if (pending) {
                LOG(Info) << "Keys from sliders: the seek is still under way";
            } else if (transport.playing()) {
                LOG(Info) << "Keys from sliders: pause first (Space)";
            } else {
                std::ostringstream rows;
                rows << "Keys from sliders at " << seconds(transport.time()) << ":";
                for (const std::string& row : keysFromSliders()) rows << "\n" << row;
                LOG(Info) << rows.str();
            }
            break;
        default:
            break;
    }
}

void Editor::showPassTimes(bool on) {
    if (on == passTimesShown()) return;
    if (!on) {
        passTimer = nullptr;
        passTiming.reset();
        figures.clear();
        LOG(Info) << "Pass timings off";
        return;
    }
    passTiming = std::make_unique<PassTimer>(passMethod);
    passTimer = passTiming.get();
    LOG(Info) << "Pass timings on (" << methodName(passMethod) << ")"
              << (showOverlay ? "" : ", hidden with the time display (H shows it)");
}

void Editor::onCursorPos(double x, double y) {
    cursorX = x;
    cursorY = y;
    if (scrubbing) {
        // The cursor drags the playhead, not the picture: nothing pokes the simulation.
        const TimelineStrip strip =
            TimelineStrip::inWindow(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
        seek(strip.timeAt(x));
        return;
    }
    if (onTrackViewCursor(x, y)) return;
    if (pending) {
        // A seek's steps are under way: the simulation takes no pokes until it has arrived,
        // so it arrives where a continuous run would be. The sliders still follow.
        ui->clearMark();
        ui->updateHover();
        ui->onCursorPos(static_cast<int>(x), static_cast<int>(y));
        return;
    }
    Demo::onCursorPos(x, y);
}

void Editor::onScroll(double dx, double dy) {
    if (onTrackViewScroll(dx, dy)) return;
    if (!pending) Demo::onScroll(dx, dy);
}

void Editor::onMouseButton(int button, int action, int mods) {
    const TimelineStrip strip =
        TimelineStrip::inWindow(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS && showOverlay && strip.contains(cursorX, cursorY)) {
        scrubbing = true;
        seek(strip.timeAt(cursorX));
        return;
    }
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_RELEASE) scrubbing = false;
    if (onTrackViewButton(button, action, mods)) return;
    Demo::onMouseButton(button, action, mods);
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_RELEASE) endRecording();
}

void Editor::onFramebufferSize(int w, int h) {
    Demo::onFramebufferSize(w, h);
    // A minimised window has no framebuffer; the layers keep their size until it returns.
    if (w <= 0 || h <= 0) return;
    filter->resize(w, h);
    pointCloud.texture = filter->framebuffers[0]->textures[0];
}

void Editor::onWindowSize(int w, int h) {
    windowWidth = w;
    windowHeight = h;
    // The production draws its slider column at the window size it knows; it follows the
    // window here, so that the sliders and the time display are hit where they are drawn.
    width = w;
    height = h;
}
