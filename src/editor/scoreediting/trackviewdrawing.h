#pragma once
// The track view's drawing (its geometry is trackview.h's). What stays the same from frame
// to frame (the lanes with their captions, the music's lane, the loop, the beat and bar
// lines, the markers, the curves, the keys' marks and the selected lane's range) is drawn
// into a picture of its own (CachedPicture) only when something it shows changes (an edit,
// a zoom or a scroll, a selection, the loop, the music's reading), and put over each frame
// from there before NanoVG draws the rest; what moves (the playhead, a selection box being dragged, the status row with
// the value field) is drawn anew on every frame. The song's note lanes are still parts too
// (notelanesdrawing.h). Each colour of each kind of mark is one
// NanoVG path, filled or stroked once, not one per mark.

#include <nanovg.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/music/songnotes.h"
#include "editor/overlay/cachedpicture.h"
#include "editor/scoreediting/soundlane.h"
#include "editor/scoreediting/textfield.h"
#include "editor/scoreediting/trackview.h"

// The value field as the status row shows it: the key it edits ("A3"), its time and
// value as typed, which of them has the cursor, and why the last Enter set nothing (drawn
// in red in place of the hint; empty when nothing failed).
struct TrackViewField {
    // What the field edits ("key A0", "tempo from 12 s", "span") and its two numbers' names.
    std::string caption;
    TextField time;
    TextField value;
    std::string firstName = "time";
    std::string secondName = "value";
    bool editingTime = false;
    std::string error;
};

struct TrackViewInfo {
    double showTime = 0.0;
    std::optional<timegrid::LoopSpan> loop;
    std::vector<KeyRef> selection;
    // A selection box being dragged, in window coordinates.
    std::optional<ScreenBox> box;
    // Shown at the top of the view: the edit state ("recording", "unsaved", ...).
    std::string status;
    // The value field while it is open, shown there instead of the status.
    std::optional<TrackViewField> field;
    // The sound lane and what it draws: the music's analysis so far (none without music),
    // the show time of the music's first sample, and the lane's caption.
    SoundLane* sound = nullptr;
    const musicanalysis::AnalysisResult* music = nullptr;
    double musicStart = 0.0;
    std::string soundCaption;
    // The song's notes, drawn in the layout's note lanes (as many of its lanes as the layout
    // has); null for none.
    std::shared_ptr<const SongNotes> notes;
};

// Draws the track view with a NanoVG context, keeping the picture of its still parts.
//
// Owns that picture (see CachedPicture); its NanoVG context must outlive it, and every call
// needs the GL context current. When the picture's framebuffer cannot be had, every part
// is drawn anew on every frame instead, the same picture at a higher cost.
class TrackViewDrawing {
public:
    explicit TrackViewDrawing(NVGcontext* vg);
    TrackViewDrawing(const TrackViewDrawing&) = delete;
    TrackViewDrawing& operator=(const TrackViewDrawing&) = delete;

    // Outside a NanoVG frame, first of what is drawn over the view's place in the frame:
    // the still parts, from their picture, into the framebuffer bound. The picture is drawn
    // anew first when what it shows is not what it was drawn for (the score, the tempo map
    // `tempo`, the layout, the span, the selection, the loop, the music's reading, its lane's
    // mode and caption, the notes) or `pixelRatio` changed. Leaves GL's state as CachedPicture's paint
    // and compose do.
    void drawStillParts(const Score& score, const TempoMap& tempo, const TrackViewLayout& layout,
                        const TrackTimeSpan& span, const TrackViewInfo& info, float pixelRatio);
    // Inside the NanoVG frame that follows, with the same arguments: the moving parts, and
    // the still ones first when they have no picture. Leaves NanoVG's state as it found it.
    void drawRest(const Score& score, const TempoMap& tempo, const TrackViewLayout& layout, const TrackTimeSpan& span,
                  const TrackViewInfo& info);

    // How many times the still parts were drawn into their picture; for tests and
    // benchmarks, which check that a frame like the last one draws nothing anew.
    uint64_t stillDrawings() const { return paints; }

private:
    // What the still parts were drawn for.
    struct StillKey {
        Score score;
        std::vector<TempoChange> tempo;
        TrackViewLayout layout;
        double from = 0;
        double to = 0;
        std::vector<KeyRef> selection;
        std::optional<timegrid::LoopSpan> loop;
        // The music's parts the lane draws, weak so that no reading is kept alive, yet a new
        // one made where an old one was freed is never taken for it.
        std::weak_ptr<const musicanalysis::WaveformSummary> waveform;
        std::weak_ptr<const musicanalysis::Spectrogram> spectrum;
        std::weak_ptr<const std::vector<double>> onsets;
        bool music = false;
        // The notes, weak for the same reasons.
        std::weak_ptr<const SongNotes> notes;
        SoundLane::Mode mode = SoundLane::Mode::Waveform;
        double musicStart = 0;
        std::string soundCaption;
        float pixelRatio = 1;
    };
    // The key's parts other than the score and the tempo, which drawStillParts compares
    // and copies itself.
    static StillKey keyOf(const TrackViewLayout& layout, const TrackTimeSpan& span, const TrackViewInfo& info,
                          float pixelRatio);
    // Equal in every part but the score and the tempo.
    static bool same(const StillKey& a, const StillKey& b);

    NVGcontext* vg;
    CachedPicture still;
    std::optional<StillKey> stillOf;
    uint64_t paints = 0;
};
