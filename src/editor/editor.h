#pragma once
// The editor: the production in its editing mode, with the music as its clock, seeking,
// a loop, a time display with a timeline strip, a resizable window and keys from sliders.
//
// Its rooms, by folder:
//  - here: editor.cpp keeps the frame order (stepping, seeking, playing, the loop);
//    editorinput.cpp what the keys of the key table (main/keytable.h) do, and the mouse over
//    the picture and the sliders; editorpasses.cpp the pass timer's life; editorpicture.cpp
//    where the show's picture goes and its preview scale; commandline and main the entry
//    point;
//  - transport/: play, pause, the clock policy and the loop (transport), the musical grid
//    of beats and bars (timegrid);
//  - seeking/: which copies of the simulation state are kept (snapshotschedule);
//  - scoreediting/: editorscore.cpp the score file (reading, watching, saving, undo,
//    recovery) and the score-editing keys; editorselection.cpp the track view's button
//    (selecting keys, a selection box); editordrags.cpp dragging keys; editorview.cpp the
//    track view's layout, zoom and scroll; editorrecording.cpp recording over a loop;
//    editorvaluefield.cpp the value field (its text editing: textfield); editorcolumn.cpp
//    the slider column's layers and captions; the track view's drawing (trackview), the
//    file watch, the recovery file and keys from sliders (keyrows);
//  - overlay/: what is drawn over each frame (editoroverlay.cpp): the time display, the
//    error box, the pass figures and the help (F1);
//  - rebuild/: the shaders rebuilt on save beside the frames (liverebuild);
//  - music/: the soundtrack file watched and decoded again beside the frames
//    (soundtrackwatch), the song file watched and rendered again beside them (songwatch),
//    the song's notes by instrument (songnotes); editormusic.cpp what the editor does with
//    the music (opening it, taking a new mix or a new render of the song, the latency, the
//    grains of a dragged playhead); editorsongnotes.cpp the song's notes (reading them, the
//    note lanes' key, snapping to them).
//
// The Editor holds the production (a Demo) opened windowed and paused, and drives it; the
// entry point calls frame() and polls events until the window is asked to close. The end of the show never
// ends the process: the editor stops there, paused.
//
// Time. While the music plays, the position of what is heard is the clock; while paused,
// or with no audio device, the GLFW timer drives show time as in playback. The music moves
// with every play, pause, restart, seek and loop. An audio device that goes away hands the
// clock to the timer from where the music was (Transport::musicGone), for good. The music's
// position is taken less the latency given (--latency), for a device that says it plays
// sooner or later than it does.
//
// Music. The soundtrack is the file at soundtrackPath(), in any format the sound layer
// decodes. One that is missing or does not decode is shown in the error box and logged,
// naming the file and the reason, and the timer drives the show. The file is watched: a
// new mix saved over it is decoded and fitted to the device on a worker thread and swapped
// in at the playhead (AudioStream::replace) on the frame after, keeping the loop; a file that
// becomes undecodable keeps the last good music playing and shows why, until a good save
// clears it; a good file after none opens the music then.
//
// Song. While the music is the build's render of the song (the score names the default
// soundtrack, platform/datafolder.h), the song file it is rendered from (synth/songfile.h)
// is watched as well, and rendered again beside the frames (SongWatch) when it or the
// score's tempo map changes, and at start-up, so that a later change renders only from
// shortly before where it begins. The render is swapped in at the playhead as a new mix
// is. A file with errors keeps the last good music playing and shows its file:line:col
// errors in the error box until a good save; a missing song file is no song. The readout
// says "rendering", "music ok" or "music errors" while there is a song. While paused, dragging the
// playhead along the timeline strip plays short grains of the music at the drag's place
// (the scrub key and --no-scrub turn them off). The shaders' instrument levels (the
// "InstrumentLevels" block) come from the table compiled in with the song, and the note
// lanes from the song file read at start-up; each new render of the song brings its own
// notes and levels (production().setInstrumentLevels), shown from the frame that takes it.
//
// Simulation. The particles and "GameState" are stepped on a fixed grid (stepsPerSecond
// steps per second of show time from -3, StepGrid) by a ShowSeeker, the same
// stepping the offline renderer uses, whatever the frame rate:
// each frame first takes the grid steps up to its show time, then shows the frame at that
// exact time as one more step that is undone after drawing, so the kept state never depends
// on when frames happened to be drawn. That makes a seek exact: the state at the first step
// of every beat reached (so of every bar) is copied (a SimulationState, the offline
// stepper's copy), and a seek restores the latest copy at or before its target and steps
// forward from it, never more than a beat's worth of steps for a time already reached. A seek
// far beyond the copies is spread over frames, with its progress in the time display.
// While paused, frames are the same undone step at the paused time, so the picture stands
// still; cursor and scroll events still poke "GameState" and are kept.
//
// Score. The editor plays the score file in its data folder (data/score.txt) and reads it
// again whenever it changes on disk; while the file has errors, or is gone after a good
// reading, the score the program was built with (or the last good one read) stays in use
// and the errors are shown where shader errors are. Without any file the built-in score
// plays, which is no error. A changed score forgets the copies of the simulation
// state from the beat that holds its first changed time on, and the show is stepped again
// from the last copy still good, so a seek gives the state of a continuous run with the
// new score. The state after the step just before the change is copied on the way, so that
// the next change at the same place (a key dragged on, undone, redone) steps again only
// from there.
//
// Notes. While the music played is the song's own render (the soundtrack the build renders
// from the song file), the editor reads the song file's notes against the tempo map of the
// score in use, at start-up and whenever that map changes, and shows them in the track view
// as read-only lanes under the music's lane, one per instrument that plays. A song that does
// not read leaves no notes and says why in the log; a data folder without the song file (an
// installed one) has none, which is no fault. Ctrl snaps dragged keys and the playhead
// to the note starts as to the music's onsets.
//
// Score editing (editorscore.cpp and the rooms beside it). Every edit goes through the score document
// (ScoreDocument), one undo step each, and is played at once as a changed score is. T
// shows the track view above the timeline strip; keys are set at the playhead, moved on a
// quarter-beat grid, undone and redone; Ctrl+S writes the file (twice when it holds bytes
// the editor did not read, keeping them as a backup). With R armed, dragging a
// slider while the show plays records keys at the grid times the playhead passes. Escape
// with unsaved edits only warns; a second Escape quits without them. When the file changes
// on disk while there are unsaved edits, the edits are kept and Ctrl+R reloads the file.
//
// Recovery (editor/scoreediting/scorerecovery.h). Unsaved edits are kept in data/score.txt.recovery a
// few seconds after they are made; the file goes when nothing is unsaved or on the second
// Escape. Closing the window or a stop signal keeps what is unsaved there too. At start-up
// a recovery file with other edits than the score file's is announced; Ctrl+Shift+R loads
// them as one undo step, Ctrl+Shift+D deletes the file.
//
// Picture (editorpicture.cpp). The show's layers are rendered at the preview scale
// (--preview-scale, Q) of the picture's size and scaled up by the filter, so editing stays
// fluid on a modest machine; the simulation never sees the scale, and at 1 every picture
// is the full one. The sliders, the time display and the track view are drawn over the
// whole window at its own resolution. With the track view shown, the show's picture is
// letterboxed in the area above the view at the window's aspect ratio, beside the lanes
// rather than under them.
//
// Pass figures. P makes a PassTimer of the editor's own, handed to the production's step and
// render of every drawn frame, and shows what each pass of those frames cost, a mean over the last half second (PassFigures), below
// the readout; P again drops it. The figures are off until asked for: the
// timer (by default) drains the pipeline around each pass, which the frames then pay for.
// Every frame, paused too, is drawn anew and measured; the kept steps between them draw
// nothing and are not.
//
// Ownership: owns the production (which owns the window and everything the show is made
// of), the music stream, the watches of the soundtrack and the song, the seeker, one SimulationState per beat of the show (plus the
// state the production started with and the one before the score's last change) and,
// while the pass figures are on, their timer.
// Needs the GL context current on the calling thread for every operation; when the window
// or context could not be had (the production's `initialized` false) nothing but
// destruction may be called.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/commandline.h"
#include "editor/music/songnotes.h"
#include "editor/music/songwatch.h"
#include "editor/music/soundtrackwatch.h"
#include "editor/rebuild/liverebuild.h"
#include "editor/overlay/cachedpicture.h"
#include "editor/overlay/passfigures.h"
#include "editor/scoreediting/scorerecovery.h"
#include "editor/scoreediting/scorefilewatch.h"
#include "editor/scoreediting/trackview.h"
#include "editor/scoreediting/trackviewdrawing.h"
#include "editor/transport/transport.h"
#include "editor/seeking/snapshotschedule.h"
#include "editor/scoreediting/textfield.h"
#include "editor/overlay/timedisplay.h"
#include "editor/overlay/timedisplaydrawing.h"
#include "editor/transport/timegrid.h"
#include "main/demo.h"
#include "main/keytable.h"
#include "main/showseeker.h"
#include "main/simulationstate.h"
#include "musicanalysis/musicanalysis.h"
#include "musicanalysis/taptempo.h"
#include "platform/audiostream.h"
#include "platform/process.h"
#include "score/scoredocument.h"
#include "score/scoreedits.h"
#include "synth/songfile.h"

class Editor : public WindowEvents {
public:
    // Wall time a frame may spend on a seek's steps before it shows its progress.
    static constexpr double seekSliceSeconds = 0.25;

    // Opens the window at the options' size, loads the shaders from `shaderDir`, the score
    // from `scoreFile` and the music from `soundtrack` (logical paths; an empty `soundtrack`
    // is the file the score names), and starts a seek,
    // paused, to the options' time (the first frames take it; "Ready at ..." is logged when
    // it is done). Without the music (a missing or undecodable file, shown in the error box;
    // no audio device) the editor runs silently. `songFile` is the song the default
    // soundtrack is rendered from.
    Editor(const EditorOptions& options, const std::string& shaderDir, const std::string& soundtrack,
           double stepsPerSecond = timegrid::StepGrid::defaultStepsPerSecond, const std::string& scoreFile = ::scoreFile,
           const std::string& songFile = synth::songFile);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The production the editor drives: it places show time and steps it (through its
    // ShowSeeker), draws its frames with the editor's overlay, installs the score and
    // rebuilds its programs. The window's events come to the editor first (see
    // App::routeEventsTo), which passes on what the production should hear.
    Demo& production() { return demo; }
    const Demo& production() const { return demo; }
    // The score in use (the production's).
    const Score& score() const { return demo.score(); }

    // One iteration of the frame loop before the event poll: reads the clock, wraps the
    // loop, stops at the show's end, works on a pending seek, steps the simulation and
    // draws the frame with the time display.
    void frame();
    // frame()'s work once the clock has been read and no seek is pending: the frame at
    // show time `clockShowTime` as the clock gives it (folded into a loop, held at the
    // show's end, never backwards while playing). Public for drivers with a clock of their
    // own (tests, benchmarks).
    void present(double clockShowTime);

    // Starts a seek to `showTime` (held within the show); playing goes on from there once
    // the seek is done. Tracks are rewound and sampled at the target, so the sliders show
    // the score's values there. The steps are taken by frame(), or at once by finishSeek.
    void seek(double showTime);
    // Takes every step the pending seek still needs; does nothing without one.
    void finishSeek();
    bool seeking() const { return pending.has_value(); }

    // Plays or pauses the show and the music together; during a seek, from its arrival.
    void play(bool on);
    bool playing() const { return transport.playing(); }

    // L: loops over the bar of the current time, or ends the loop.
    void toggleLoop();
    std::optional<timegrid::LoopSpan> loop() const { return transport.loop(); }

    // Show time of the last frame shown (a seek's target while it is under way).
    double time() const { return transport.time(); }
    // The grid step whose state the simulation holds; -1 before the first step.
    int64_t simulationStep() const { return seeker->lastStep(); }
    const SnapshotSchedule& snapshots() const { return schedule; }
    const timegrid::StepGrid& grid() const { return seeker->grid(); }
    // The beats and bars of the score in use (its tempo map) within its span: what the time
    // keys, the loop, the track view's lines and snapping and the recording follow.
    const timegrid::MusicGrid& musicGrid() const { return beats; }

    // For rebuilding simulation programs: puts back the "AppInfo" the production started
    // with, runs `rebuild` (which rebuilds programs and reruns the production's start-up
    // passes, as reloadShaders does), forgets every copy of the simulation state, and
    // steps the show again from its start to the current time (a seek).
    void rebuildSimulation(const std::function<void()>& rebuild);

    // The twelve layer-A slider values at the current show time as score rows.
    std::vector<std::string> keysFromSliders() const;

    // Makes `score` the document's score as one edit (one undo step) and plays it: forgets
    // the copies of the simulation state it makes wrong and takes the show again to the
    // current time (a seek), so that the picture and the sliders follow it on the next
    // frames. A score that samples as the one in use (only names or comments differ) is
    // taken without a seek.
    void applyScore(const Score& score);
    // The score being edited, with its history.
    const ScoreDocument& document() const { return *scoreDocument; }
    // Undo and redo (Ctrl+Z, Ctrl+Shift+Z), played as edits are.
    void undo();
    void redo();
    // Writes the score file (Ctrl+S) through the document (ScoreDocument::save): never over
    // bytes the editor did not read without a second Ctrl+S, which keeps them in the backup
    // beside the file. True when the file was written; otherwise the reason (a file with
    // errors or changed on disk, a failed write) is logged and shown in the error box.
    bool saveScore();

    // Whether the recovery file found at start-up waits to be loaded or deleted.
    bool recoveredEditsWaiting() const { return recovery->waiting(); }
    // Ctrl+Shift+R: the edits of the waiting recovery file become the score, as one undo
    // step (Ctrl+Z goes back to the score before). Says why not when none waits or it does
    // not read.
    void loadRecoveredEdits();
    // Ctrl+Shift+D: deletes the waiting recovery file.
    void discardRecoveredEdits();
    // A close request (the window closed, a stop signal): writes the unsaved edits the
    // recovery file does not hold yet. Not after the Escape that quits without them.
    void keepUnsavedEdits();

    // What the track view shows and where editing stands.
    bool trackViewVisible() const { return trackViewShown; }
    int selectedLane() const { return laneSelected; }
    const std::vector<KeyRef>& selectedKeys() const { return keysSelected; }
    const TrackTimeSpan& trackSpan() const { return span; }
    bool recordingArmed() const { return recordArmed; }
    // Whether the value field (Enter) is open, and why its last Enter set nothing (empty
    // when nothing failed).
    bool valueFieldOpen() const { return valueField.has_value(); }
    std::string valueFieldError() const { return valueField ? valueField->error : std::string(); }
    // Whether the slider column shows layer B's channels (B, while paused).
    bool columnShowingB() const { return columnShowsB; }
    // The layout of the track view in the current window.
    TrackViewLayout trackLayout() const;
    // Whether the score in use was read from the score file (or is the compiled-in one).
    bool scoreFromFile() const { return scoreReadFromFile; }
    // The errors of the last reading of the score file (or that it is gone); empty when it
    // was good.
    const std::vector<std::string>& scoreErrors() const { return scoreFileErrors; }
    // What the readout says of the score: "score file", "built-in score", "score errors" or
    // "score file gone" ("built-in score, " before the last two while no reading was good),
    // then ", unsaved" while there are edits not written, ", recovered edits wait" (or
    // ", recovery file unreadable") while a recovery file found at start-up waits, and
    // ", R armed" or ", recording".
    std::string scoreState() const;
    // True while a rebuild on save is under way beside the frames (not handed over yet).
    bool shaderBuildUnderWay() const { return live->building(); }
    // What the last save said in the error box (why it wrote nothing, where the backup
    // is); empty once an edit or a new reading of the file followed it.
    const std::string& saveNotice() const { return saveNote; }

    // The soundtrack's logical path: the one place the editor takes it from (the one it was
    // given, or the one the score in use names).
    std::string soundtrackPath() const;

    // The song's notes: the track view's note lanes and, with Ctrl, where dragged keys and
    // the playhead snap besides the music's onsets. setSongNotes is the one way they are
    // replaced (the events as synth::sequence gives them, in any order), by the editor's
    // own reading of the song file (see "Notes" above) and by anyone who renders the song
    // anew; the track view shows them from the next frame on. Without the song's render
    // as the music, there are none.
    void setSongNotes(std::vector<synth::NoteEvent> events);
    const SongNotes& songNotes() const { return *notes; }
    // Shift+W: whether the note lanes are shown; their starts are snapped to only then.
    bool noteLanesVisible() const { return noteLanesShown; }
    // The music's reading so far (waveform, spectrum, onsets, tempo); null without music.
    std::shared_ptr<const musicanalysis::AnalysisResult> musicAnalysis() const { return analysis.result(); }
    // The music plays through its stream (open, and its device has not gone away).
    bool musicPlays() const { return musicOpen; }
    const AudioStream& musicStream() const { return music; }
    // Why the soundtrack does not play or was not taken again (naming the file), as the
    // error box shows it; empty when the last reading was good.
    const std::string& soundtrackProblem() const { return soundtrackError; }
    // How many times music from the soundtrack file was taken after start-up (a new mix
    // swapped in, or music opened after none).
    int soundtrackTakes() const { return musicTakes; }
    // True while a change of the soundtrack file is seen and not all of it taken yet: its
    // decoding, or the fine resampling that follows a draft.
    bool soundtrackPending() const { return soundtrackWatch->pending(); }
    // Waits until the decoding of a changed soundtrack under way is finished, so that the
    // next frame takes it. For benchmarks and tests.
    void waitForSoundtrack() const { soundtrackWatch->waitForDecoding(); }
    // Whether dragging the playhead plays grains of the music (the scrub key, --no-scrub).
    bool scrubSoundOn() const { return scrubSound; }

    // Whether the song file is watched: the music is the build's render of it.
    bool songWatched() const { return songWatch != nullptr; }
    // What the readout says of the song: "rendering" while a change of the song file (or of
    // the tempo map) is being rendered, else "music ok" or "music errors"; nothing when the
    // song is not watched or its file is missing.
    std::string songState() const;
    // The errors of the last reading of the song file; empty when it was good.
    const std::vector<std::string>& songErrors() const { return songFileErrors; }
    // How many renders of the song were taken as the music (at start-up, after saves).
    int songTakes() const { return songRendersTaken; }
    // Waits until the render of the song under way (if any) has ended, so that the next
    // frame takes it. For benchmarks and tests.
    void waitForSong() const {
        if (songWatch) songWatch->waitForRender();
    }

    // The preview scale: the fraction of the picture's size the show's layers are rendered
    // at (held within [smallestLayerScale, 1]); the preview key cycles through
    // previewScales. Takes effect with the next frame drawn.
    void setPreviewScale(float scale);
    float previewScale() const { return preview; }
    // Where the show's picture goes in the framebuffer (GL's pixels, origin bottom left):
    // the whole of it, or with the track view shown the area above the view, letterboxed at
    // the framebuffer's aspect ratio.
    PixelRect pictureArea() const;

    bool overlayVisible() const { return showOverlay; }
    // F1 (or ?): the help, every key of the key table over the picture, until any key.
    bool helpVisible() const { return helpShown; }

    // P: attaches a pass timer to the production (by the method of the options' --passes)
    // and shows its figures with the time display, or detaches and drops it. Logs the change.
    void showPassTimes(bool on);
    bool passTimesShown() const { return passTiming != nullptr; }
    // The timer measuring the drawn frames while the pass times are shown; nullptr otherwise.
    const PassTimer* passTimer() const { return passTiming.get(); }
    // The figures shown; they stay empty while the pass times are not shown.
    const PassFigures& passFigures() const { return figures; }

    // The window's events, routed here from the production's window.
    void onKey(int key, int scancode, int action, int mods) override;
    void onCursorPos(double x, double y) override;
    void onMouseButton(int button, int action, int mods) override;
    void onScroll(double dx, double dy) override;
    void onFramebufferSize(int width, int height) override;
    void onWindowSize(int width, int height) override;

private:
    // Drawn over each finished frame (the production's overlay).
    void drawOverlay();
    // Tells the production where the next frame's picture goes and its preview scale.
    void placePicture();

    struct SeekJob {
        double target;
        int64_t toStep;
        int64_t total;  // steps the seek needs in all, for its progress
    };

    // What the music says now, its position less the latency; nothing without music.
    std::optional<MusicReading> musicReading() const;
    // Opens the music from the soundtrack file and starts watching it (editormusic.cpp).
    void openMusic();
    // Why the music did not open: a file's fault into the error box, a device's to the log.
    void noteMusicFailure(const AudioOpenError& error);
    // Takes a decoding of the changed soundtrack file: swaps the new music in at the
    // playhead, opens the music when there was none, or keeps the music and shows why not.
    void takeSoundtrack(SoundtrackReading reading);
    // Follows the score when it names another soundtrack: watches and decodes that one, and
    // watches the song only while the soundtrack is the default one.
    void followSoundtrackName();
    // Puts `sound` in the place of the music at the playhead, or opens the music on it when
    // there was none; `source` says in the log where it came from ("from <file> (...)").
    // False, logged, when the device is gone or the music could not be fitted to it.
    bool playNewMusic(std::shared_ptr<const DecodedSound> sound, const std::string& source);
    // Takes a render of the changed song: swaps it in, or keeps the music and shows the
    // file's errors.
    void takeSong(SongReading reading);
    // While paused, with the scrub sound on: a grain of the music at the time shown.
    void hearGrain();
    // Starts the music at the time shown; the timer's reckoning starts again there.
    void startMusic();
    // After kept grid step k: copies the state when k starts a beat not copied yet.
    void copyBeatAfter(int64_t k);
    // Shows the frame at `showTime` from the state of the last kept step, then undoes it.
    void show(double showTime);
    // The update of such a frame: the score into the sliders and passes while playing or
    // asked to sample it; paused, the sliders' values held by hand.
    void frameUpdate(double showTime);
    // The seek's first part: restore the nearest copy and rewind the tracks.
    void startSeek(double showTime);
    // Copies the state after grid step 0, the root every seek can fall back on.
    void takeRoot();
    void setLoop(std::optional<timegrid::LoopSpan> span);
    // The strip along the window's bottom, over the show's span.
    TimelineStrip timelineStrip() const;
    // Where dragging the playhead along the strip to window x takes it: the time there, or
    // with Ctrl held the music's onset or note start nearest it (within a few pixels).
    double playheadTarget(double x) const;
    // Follows a new tempo map or span of the score in use: the grids, the copies of the
    // simulation state (those at steps the new schedule keeps stay good), the track view's
    // and the transport's bounds, and the music's place; a new start of the span steps the
    // show again from it.
    void followMusic();
    // Takes a reading of the score file: plays its score, or keeps the one in use and
    // shows the errors.
    void takeScoreReading(const ScoreFileReading& reading);
    // The sliders' captions ("A0 travel") and ranges, from the score's channels.
    void captionSliders();
    // Shows layer A's or layer B's channels in the slider column (B only while paused).
    void showColumn(ScoreList list);
    // Plays the document's score after a change that touched values from `changed` on.
    void followDocument(std::optional<double> changed);
    // Applies an edit's result and selects the keys it made or moved.
    void applyEdit(const EditResult& result);
    // The score-editing keys' actions; true when the action was one of them.
    bool onScoreKey(KeyAction action);
    // The track view's mouse; true when the event was the view's.
    bool onTrackViewButton(int button, int action, int mods);
    bool onTrackViewCursor(double x, double y);
    bool onTrackViewScroll(double dx, double dy);
    // The time + and - zoom the track view around: under the cursor when it is over the
    // keys, else the playhead.
    double zoomCentre() const;
    // The value to give a new key on `lane` at the playhead: the slider's while paused
    // (layer A), otherwise the curve's there.
    float valueForNewKey(const LaneRef& lane) const;
    // A recording pass: feeds the grid times up to `showTime` and ends the pass when the
    // slider is let go.
    void record(double showTime);
    void endRecording();
    // The value field (Enter): a key of its own (the table's value-field entries), which
    // `key` tells apart within the entry.
    void onValueFieldKey(KeyAction action, int key, int mods);
    // Enter in the value field: sets the key to the time and value typed, or keeps the
    // field open with the reason in it when either is not a number.
    void setFromValueField();
    // Enter in the value field on a tempo change or the span.
    void setTempoFromField();
    void setSpanFromField();
    // Opens the value field on the tempo change in force at `time` (M), on a new one at
    // the bar line at or before it (Shift+M), or on the span (N).
    void editTempoAt(double time, bool newChange);
    void editSpan();
    // U: the tempo the music's analysis suggests, offered in the value field for the first
    // tempo line, with that line's time moved onto the music's beat nearest to it.
    void suggestTempo();
    // Y: one tap on the beat at the playhead; from the fourth, the tapped tempo is offered
    // in the value field for the change in force there.
    void tapTempo();
    // What Ctrl snaps to nearest show time `time`, within `within` seconds: the music's onsets
    // and, while their lanes are shown, the song's note starts (editorsongnotes.cpp).
    std::optional<double> nearestAttackTo(double time, double within) const;
    // Whether the music played is the song's render: the soundtrack the build renders.
    bool playsSongRender() const;
    // Reads the song's notes against the tempo map in use when the music is the song's
    // render, and drops them otherwise (see "Notes" above).
    void loadSongNotes();
    // Sets the status line of the track view and logs it.
    void say(const std::string& text);
    // Says what start-up found in the recovery file (editorscore.cpp).
    void announceRecovery(const RecoveryFound& found);
    // Follows the document with the recovery file, once per frame.
    void followRecovery(double now);
    // Takes the pass timer's figures of the frames closed so far (editorpasses.cpp).
    void collectPassFigures();
    // The method as the --passes option names it.
    static const char* passMethodName(PassTimer::Method method);

    // First, so that it is made before and goes after everything that refers to it.
    Demo demo;
    // The score in use's beats and span, and the copies placed on them.
    timegrid::MusicGrid beats;
    SnapshotSchedule schedule;
    // The state the production had when it was built: a rebuilt simulation starts from it.
    std::unique_ptr<SimulationState> initialState;
    // Entry b: the state after the step of the schedule's copy b, once taken.
    std::vector<std::unique_ptr<SimulationState>> beatStates;
    // The schedule's copy before the last change of the score, once taken.
    std::unique_ptr<SimulationState> changeState;
    // The copy the schedule numbers `copy` (a beat's, or SnapshotSchedule::beforeChange).
    SimulationState& copyState(int copy);
    // The grid of steps, the kept steps and the frames shown between them, undone once
    // drawn; present when the editor started.
    std::unique_ptr<ShowSeeker> seeker;
    // The state the show stands in, set aside while the root copy is taken again.
    std::unique_ptr<SimulationState> asideState;
    AudioStream music;
    // The music read off the frame loop (its waveform, spectrum, onsets and tempo), and
    // the track view's lane that draws it. The reading runs below the frame loop's
    // priority: seconds of work that nothing waits for, which at the same priority would
    // take a core from the frames beside it.
    musicanalysis::MusicAnalysis analysis{lowerThreadPriority};
    std::unique_ptr<SoundLane> soundLane;
    // The song's notes (never null; empty without them), shared with the track view's
    // drawing, which tells a new set by its owner; and whether their lanes are shown.
    std::shared_ptr<const SongNotes> notes = std::make_shared<const SongNotes>();
    bool noteLanesShown = true;
    // The track view's drawing, with the picture of its still parts.
    std::unique_ptr<TrackViewDrawing> trackDrawing;
    // The help's picture and the window (width, height, pixel ratio) it was drawn for: the
    // help never changes while it is open, and drawn anew its hundred lines would cost a
    // frame several times what the show does.
    std::unique_ptr<CachedPicture> helpPicture;
    std::array<float, 3> helpPictureOf{};
    // The time display's drawing, with the pictures of the strip and the pass table.
    std::unique_ptr<TimeDisplayDrawing> timeDrawing;
    musicanalysis::TapTempo taps;
    // The music is open and its device has not gone away.
    bool musicOpen = false;
    // The soundtrack's logical path (soundtrackPath), and its file, watched; the watch is
    // present when the editor started.
    std::string soundtrack;
    std::unique_ptr<SoundtrackWatch> soundtrackWatch;
    // The next reading of the soundtrack is the one opening asked for the music's analysis:
    // the music it decodes is already playing.
    bool readingForLaneOnly = false;
    std::string soundtrackError;
    int musicTakes = 0;
    // The song file's logical path, and its watch while the music is the song's render.
    std::string song;
    std::unique_ptr<SongWatch> songWatch;
    std::vector<std::string> songFileErrors;
    // The last reading of the song file found it.
    bool songFound = false;
    int songRendersTaken = 0;
    // Seconds the music is heard later than the device says (--latency).
    double latencySeconds = 0.0;
    bool scrubSound = true;
    // Rebuild on save; present when the editor started.
    std::unique_ptr<LiveRebuild> live;
    // The score file, read again on every change; present when the editor started.
    std::unique_ptr<ScoreFileWatch> scoreWatch;
    bool scoreReadFromFile = false;
    std::vector<std::string> scoreFileErrors;
    // The score file is gone (deleted or renamed away): scoreFileErrors says so.
    bool scoreFileGone = false;
    std::string saveNote;
    // The score being edited; present when the editor started.
    std::unique_ptr<ScoreDocument> scoreDocument;
    // The file changed on disk while there were unsaved edits: what it holds now, and its
    // bytes.
    std::optional<Score> scoreOnDisk;
    std::string scoreOnDiskBytes;
    // The unsaved edits' recovery file; present when the editor started.
    std::unique_ptr<ScoreRecovery> recovery;
    // Why the recovery file found at start-up does not read, for the error box.
    std::vector<std::string> recoveryErrors;
    // New edits were made while the recovery file found at start-up waits: said once.
    bool recoveryWaitSaid = false;
    bool quitWarned = false;
    std::string statusLine;
    // The next frame samples the score into the sliders even while paused (after an edit
    // that needed no seek).
    bool sampleScoreOnce = false;

    // The track view.
    bool trackViewShown = false;
    int laneSelected = 0;
    TrackTimeSpan span{beats.showStart(), beats.showEnd()};
    std::vector<KeyRef> keysSelected;
    Clip clipboard;
    // A drag of keys: where it started, the score and keys before it, the key under the
    // press (its original time anchors the snapping), and the axis a Shift drag keeps to.
    struct KeyDrag {
        double x0;
        double y0;
        Score before;
        std::vector<KeyRef> keys;
        KeyRef anchor;
        int axis = 0;  // 0 not yet chosen, 1 time, 2 value
    };
    std::optional<KeyDrag> keyDrag;
    // A selection box being dragged: its first corner; Shift adds to the selection.
    struct BoxDrag {
        double x0;
        double y0;
        bool add;
    };
    std::optional<BoxDrag> boxDrag;
    // The modifier keys held (GLFW_MOD_* bits) as the last key or button event left them:
    // a drag's Alt and Shift and the wheel's Ctrl come with no event of their own.
    int modifiers = 0;

    // Recording over a loop.
    bool recordArmed = false;
    std::optional<Recorder> recorder;
    int recordingChannel = -1;
    double recordedUpTo = 0.0;
    // Layer-A channels whose slider was dragged by hand since the last seek (Shift+I).
    std::vector<bool> handDragged;
    // The slider column shows layer B; layer A's values are held meanwhile.
    bool columnShowsB = false;
    std::vector<float> heldA;

    // The value field: what it edits (a key; a tempo change, by index; the span), its two
    // numbers as typed (a key's time and value, a tempo's beats per minute and beats per
    // bar, the span's start and end), which of them has the cursor, and why the last Enter
    // set nothing.
    enum class FieldTarget { Key, Tempo, Span };
    struct ValueField {
        KeyRef key;
        TextField time;
        TextField value;
        bool editingTime = false;
        std::string error;
        FieldTarget target = FieldTarget::Key;
        size_t tempoIndex = 0;
        // A tempo change's new time, set with its numbers (a suggestion from the music).
        std::optional<float> tempoTime;
    };
    std::optional<ValueField> valueField;

    std::optional<SeekJob> pending;
    // Play, pause, the time shown, the loop and the clock policy.
    Transport transport{0.0, 0.0};

    // The seek to the start-up time is done.
    bool ready = false;
    bool showOverlay = true;
    bool helpShown = false;
    // See setPreviewScale.
    float preview = 1.0f;
    bool scrubbing = false;
    double cursorX = 0.0;
    double cursorY = 0.0;
    // Current window size in screen coordinates (NanoVG's and the cursor's).
    int windowWidth = 0;
    int windowHeight = 0;
    std::chrono::steady_clock::time_point lastFrameStart{};
    double frameMilliseconds = 0.0;

    PassTimer::Method passMethod = PassTimer::Method::FinishCpu;
    // Measures the drawn frames (handed to each frame's step and render) while the pass
    // figures are on.
    std::unique_ptr<PassTimer> passTiming;
    PassFigures figures;
};
