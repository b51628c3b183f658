/*
 * Turns key events into actions and prints the same bindings as text, all from one table built on
 * first use. A lookup filters the rows by program, by what is on screen and by modifiers, then
 * hands back the first remaining row that lists the key. The text side walks the same rows group
 * by group, spells their labels from key codes and modifiers, and lays them out as help lines, a
 * padded footer or Markdown rows. Row order matters twice: it decides which match wins and the
 * order in which groups are listed.
 */
#include "main/keytable.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <sstream>

namespace {

constexpr int shiftMod = GLFW_MOD_SHIFT;
constexpr int ctrlMod = GLFW_MOD_CONTROL;

// Each row fills KeyEntry by position: when, keys, mods, care, repeats, group, action, label,
// effect, detail. mods and care are both plain ints, so swapping them still compiles but changes
// which presses match. Every bit in mods must also be in care, or the row can never match. The
// program field is left out of the rows and keeps its default, Editor, until the loop near the end
// changes it for the playback rows.
std::vector<KeyEntry> buildTable() {
    using A = KeyAction;
    using G = KeyGroup;
    using W = KeyWhen;
    // As care, this makes a row look at both modifiers: mods shiftMod with care both means Shift
    // held and Ctrl not held, whereas care shiftMod alone would let Ctrl+Shift through as well.
    constexpr int both = shiftMod | ctrlMod;
    // The value field takes digits and signs from both the main keys and the keypad.
    std::vector<int> typing;
    // Counting upwards works because GLFW numbers the digit keys consecutively, and the keypad
    // digits likewise in a range of their own.
    for (int k = GLFW_KEY_0; k <= GLFW_KEY_9; ++k) typing.push_back(k);
    for (int k = GLFW_KEY_KP_0; k <= GLFW_KEY_KP_9; ++k) typing.push_back(k);
    // With the twenty digit keys this makes 25 codes, too many to spell out in a listing, so the
    // FieldType row that uses them carries a handwritten label. A key added here has to be added
    // to that label too.
    typing.insert(typing.end(),
                  {GLFW_KEY_PERIOD, GLFW_KEY_KP_DECIMAL, GLFW_KEY_MINUS, GLFW_KEY_KP_SUBTRACT, GLFW_KEY_E});

    // A care of 0 masks out every modifier, so these rows match whatever is held: Shift+Space
    // pauses just as Space does.
    std::vector<KeyEntry> playback = {
        {W::Always, {GLFW_KEY_SPACE}, 0, 0, false, G::Playback, A::PlaybackPause, "", "pause or resume the show clock", ""},
        {W::Always, {GLFW_KEY_F6}, 0, 0, false, G::Playback, A::PlaybackRestart, "", "restart the show from time 0", ""},
        {W::Always, {GLFW_KEY_F5}, 0, 0, false, G::Playback, A::PlaybackRebuild, "",
         "rebuild every shader program from the files on disk", ""},
        {W::Always, {GLFW_KEY_ESCAPE}, 0, 0, false, G::Playback, A::PlaybackQuit, "", "quit", ""},
    };
    // Modifiers are ignored wherever the key did not ask for them: Ctrl+Left seeks a beat
    // as Left does, Ctrl+B is B. Left and Right (with any modifiers) repeat while held.
    std::vector<KeyEntry> editor = {
        {W::Always, {GLFW_KEY_SPACE}, 0, 0, false, G::Transport, A::PlayPause, "", "play or pause (picture and music)", ""},
        {W::Always, {GLFW_KEY_LEFT}, 0, shiftMod, true, G::Transport, A::PreviousBeat, "", "previous beat (0.5 s)", ""},
        {W::Always, {GLFW_KEY_RIGHT}, 0, shiftMod, true, G::Transport, A::NextBeat, "", "next beat (0.5 s)", ""},
        {W::Always, {GLFW_KEY_LEFT}, shiftMod, both, true, G::Transport, A::PreviousBar, "",
         "previous bar (3 s, six beats)", "; bar 1 starts at show time 0"},
        {W::Always, {GLFW_KEY_RIGHT}, shiftMod, both, true, G::Transport, A::NextBar, "", "next bar (3 s, six beats)", ""},
        {W::Always, {GLFW_KEY_HOME}, 0, 0, false, G::Transport, A::ToMusicStart, "", "show time -3 (the music's start)", ""},
        {W::Always, {GLFW_KEY_F6}, 0, 0, false, G::Transport, A::ToShowStart, "", "show time 0 (the music at 3 s)", ""},
        {W::Always, {GLFW_KEY_L}, 0, 0, false, G::Transport, A::Loop, "", "loop the current bar, or end the loop", ""},
        {W::Always, {GLFW_KEY_G}, 0, 0, false, G::Transport, A::ScrubSound, "",
         "hear the music while dragging the playhead, or not",
         ": paused, each move along the timeline strip plays a short grain of the music there; on unless "
         "`--no-scrub`"},
        {W::Always, {GLFW_KEY_H}, 0, 0, false, G::Display, A::TimeDisplay, "",
         "hide or show the time display and the timeline strip", " (with the pass figures)"},
        {W::Always, {GLFW_KEY_P}, 0, 0, false, G::Display, A::PassTimes, "",
         "show or hide what each pass of the frame costs", ", below the readout"},
        {W::Always, {GLFW_KEY_Q}, 0, 0, false, G::Display, A::PreviewScale, "",
         "the preview's size: the full picture, 1/2 or 1/4 of it (in turn)",
         ": the show's layers are rendered at that fraction and scaled up, so editing stays fluid; the sliders, "
         "the time display and the track view stay sharp, and the readout says the size; `--preview-scale` "
         "sets it at start"},
        {W::Always, {GLFW_KEY_K}, 0, 0, false, G::Display, A::SliderKeys, "",
         "while paused: log the twelve slider values as key lines", ", ready to paste into `data/score.txt`"},
        {W::Always, {GLFW_KEY_F1}, 0, 0, false, G::Display, A::Help, "", "show every key over the picture",
         "; any key closes it and does nothing else"},
        // "?" where the keyboard has it as Shift+/ (US layouts).
        {W::Always, {GLFW_KEY_SLASH}, shiftMod, shiftMod, false, G::Display, A::Help, "? (Shift+/)",
         "show every key over the picture", ""},
        {W::Always, {GLFW_KEY_F5}, 0, 0, false, G::Program, A::Rebuild, "",
         "rebuild every shader program from the files on disk", ""},
        {W::Always, {GLFW_KEY_ESCAPE}, 0, 0, false, G::Program, A::Quit, "",
         "quit; with unsaved score edits the first Escape only warns", " (see \"Editing the score\")"},

        {W::Always, {GLFW_KEY_T}, 0, ctrlMod, false, G::TrackView, A::TrackView, "", "show or hide the track view", ""},
        {W::TrackView, {GLFW_KEY_UP}, 0, 0, false, G::TrackView, A::LaneUp, "", "select the lane above",
         " (while the view is shown); a click on a lane selects it"},
        {W::TrackView, {GLFW_KEY_DOWN}, 0, 0, false, G::TrackView, A::LaneDown, "", "select the lane below", ""},
        {W::TrackView, {GLFW_KEY_W}, 0, shiftMod, false, G::TrackView, A::SoundLaneMode, "",
         "the sound lane: the music's waveform or its spectrum",
         " (frequency upward, level as colour); the onsets are ticks along its top in both"},
        {W::TrackView, {GLFW_KEY_W}, shiftMod, shiftMod, false, G::TrackView, A::NoteLanes, "",
         "show or hide the song's note lanes under the sound lane",
         " (one per instrument, while the music is the song's render: pitched notes as bars placed by pitch, "
         "brighter the louder, drum hits as ticks as tall as they are loud); hidden, the keys' lanes take their "
         "room, and Ctrl no longer snaps to the note starts"},
        {W::TrackView, {GLFW_KEY_EQUAL, GLFW_KEY_KP_ADD}, 0, 0, false, G::TrackView, A::ZoomIn, "",
         "zoom the view in around the cursor (else the playhead)", "; Ctrl+wheel zooms too, the wheel scrolls"},
        {W::TrackView, {GLFW_KEY_MINUS, GLFW_KEY_KP_SUBTRACT}, 0, 0, false, G::TrackView, A::ZoomOut, "",
         "zoom the view out around the cursor (else the playhead)", ""},

        {W::Always, {GLFW_KEY_I}, 0, shiftMod, false, G::Keys, A::InsertKey, "",
         "a key at the playhead on the selected lane",
         ": the slider's value while paused (layer A), otherwise the curve's; the interpolation of the key before it"},
        {W::Always, {GLFW_KEY_I}, shiftMod, shiftMod, false, G::Keys, A::InsertSliderKeys, "",
         "keys at the playhead from the sliders dragged since the last seek", " (layer A)"},
        {W::Always, {GLFW_KEY_J}, 0, 0, false, G::Keys, A::Jump, "", "a jump at the playhead on the selected lane",
         ": the curve's value ends the segment, the slider's (paused, layer A) starts the next"},
        {W::Always, {GLFW_KEY_DELETE, GLFW_KEY_BACKSPACE}, 0, 0, false, G::Keys, A::DeleteKeys, "",
         "delete the selected keys", ""},
        {W::Always, {GLFW_KEY_TAB}, 0, 0, false, G::Keys, A::CycleInterpolation, "",
         "the selected keys' interpolation: linear, cosine, step", ""},
        {W::Always, {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER}, 0, 0, false, G::Keys, A::EditValue, "",
         "type the first selected key's value and time",
         " in the value field; it opens with the value selected, so typing replaces it"},
        {W::Always, {GLFW_KEY_C}, ctrlMod, ctrlMod, false, G::Keys, A::Copy, "", "copy the selected keys", ""},
        {W::Always, {GLFW_KEY_V}, ctrlMod, both, false, G::Keys, A::Paste, "",
         "paste at the playhead on the keys' own lanes", ""},
        {W::Always, {GLFW_KEY_V}, both, both, false, G::Keys, A::PasteOnLane, "",
         "paste at the playhead onto the selected lane", " (not alpha2's)"},
        {W::Always, {GLFW_KEY_RIGHT}, both, both, true, G::Keys, A::InsertBeat, "",
         "insert one beat of time at the playhead on every lane", ""},
        {W::Always, {GLFW_KEY_LEFT}, both, both, true, G::Keys, A::RemoveBeat, "",
         "remove the beat after the playhead on every lane", " (keys inside it go)"},
        {W::Always, {GLFW_KEY_M}, 0, shiftMod, false, G::Keys, A::EditTempo, "",
         "type the tempo in force at the playhead",
         ": beats per minute and beats per bar, in the value field; Enter sets them as one undo step, and every "
         "grid follows"},
        {W::Always, {GLFW_KEY_M}, shiftMod, shiftMod, false, G::Keys, A::AddTempoChange, "",
         "a tempo change at the bar line at or before the playhead",
         ", with the tempo in force there (one undo step), then typed in the value field"},
        {W::Always, {GLFW_KEY_N}, 0, 0, false, G::Keys, A::EditSpan, "", "type the show's span",
         ": the pre-roll's start and the show's end, in the value field (one undo step)"},
        {W::Always, {GLFW_KEY_U}, 0, 0, false, G::Keys, A::SuggestTempo, "",
         "suggest the first tempo from the music",
         ": its beats per minute in the value field, and its beat nearest the first tempo line's time; Enter "
         "accepts both as one undo step, Escape leaves the score as it was"},
        {W::Always, {GLFW_KEY_Y}, 0, 0, false, G::Keys, A::TapTempo, "", "tap on the beat",
         ": from the fourth tap on, the value field offers the tapped tempo for the change in force at the playhead"},
        {W::Always, {GLFW_KEY_Z}, ctrlMod, both, false, G::Keys, A::Undo, "", "undo", " (500 steps)"},
        {W::Always, {GLFW_KEY_Z}, both, both, false, G::Keys, A::Redo, "", "redo", ""},
        {W::Always, {GLFW_KEY_R}, 0, ctrlMod, false, G::Keys, A::Record, "", "arm recording, or end it",
         ": while the show plays (in a loop, usually), a dragged slider writes keys on its lane at the quarter-beat "
         "times the playhead passes, thinned so that a straight drag leaves its ends; one pass is one undo step"},
        {W::Always, {GLFW_KEY_B}, 0, 0, false, G::Keys, A::LayerB, "",
         "while paused: the sliders hold layer B's channels (B again: layer A's)",
         ", to drag; layer A's come back as they were, and playing shows layer A"},

        {W::ValueField, typing, 0, ctrlMod, false, G::ValueField, A::FieldType, "0-9 . - e", "type into the field, replacing the selection", ""},
        {W::ValueField, {GLFW_KEY_TAB}, 0, 0, false, G::ValueField, A::FieldSwitch, "",
         "switch between the field's two numbers", " (a key's time and value, a tempo's beats per minute and beats "
         "per bar, the span's start and end)"},
        // Shift with a cursor key selects as it moves; the cursor and erasing keys repeat
        // while held, as in any text field.
        {W::ValueField, {GLFW_KEY_LEFT, GLFW_KEY_RIGHT, GLFW_KEY_HOME, GLFW_KEY_END}, 0, 0, true, G::ValueField,
         A::FieldMove, "", "move the cursor", "; with Shift, select as it moves"},
        {W::ValueField, {GLFW_KEY_BACKSPACE, GLFW_KEY_DELETE}, 0, 0, true, G::ValueField, A::FieldErase, "",
         "erase the selection, else the character before (after) the cursor", ""},
        {W::ValueField, {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER}, 0, 0, false, G::ValueField, A::FieldSet, "",
         "set the key (tempo, span) to the numbers typed", "; a number the score file would not read sets nothing"},
        {W::ValueField, {GLFW_KEY_ESCAPE}, 0, 0, false, G::ValueField, A::FieldCancel, "",
         "close the field, setting nothing", ""},

        {W::Always, {GLFW_KEY_S}, ctrlMod, ctrlMod, false, G::ScoreFile, A::Save, "", "save the score file",
         ": `data/score.txt` in its canonical form (a temporary file in `data/`, flushed and renamed over it); over a "
         "file with errors or changed on disk only when pressed twice, keeping the old bytes in `data/score.txt.bak`"},
        {W::Always, {GLFW_KEY_R}, ctrlMod, both, false, G::ScoreFile, A::ReloadFile, "",
         "read the score file again after it changed on disk", " while there were unsaved edits (an undo step too)"},
        {W::Always, {GLFW_KEY_R}, both, both, false, G::ScoreFile, A::LoadRecovered, "",
         "load the unsaved edits of an earlier run",
         " found in `data/score.txt.recovery` (one undo step: Ctrl+Z gives the file's score back)"},
        {W::Always, {GLFW_KEY_D}, both, both, false, G::ScoreFile, A::DiscardRecovered, "",
         "delete the recovery file of an earlier run", ": `data/score.txt.recovery` found at start-up, with the edits in it"},
    };

    // Without this the rows would count as the editor's. They stand first in the table, so the
    // editor's Space would find PlaybackPause before PlayPause, and a lookup for the playback
    // program would find nothing.
    for (KeyEntry& entry : playback) entry.program = KeyProgram::Playback;
    std::vector<KeyEntry> table = playback;
    // Appending keeps the editor rows in the order written above, which is the order its groups
    // and keys take in the help, the footer and the Markdown tables.
    table.insert(table.end(), editor.begin(), editor.end());
    return table;
}

// Decides whether a row is live on the current screen. An open value field shuts out both other
// kinds of row, even while the track view is shown. That is what lets one key have two meanings:
// Tab cycles the interpolation normally but switches numbers in the field, and minus zooms out in
// the track view but types a sign in the field.
bool applies(const KeyEntry& entry, const KeyContext& context) {
    switch (entry.when) {
        case KeyWhen::Always:
            return !context.valueField;
        case KeyWhen::TrackView:
            return !context.valueField && context.trackView;
        case KeyWhen::ValueField:
            return context.valueField;
    }
    // Reached only by a value outside the enumerators; such a row never applies. The switch has no
    // default, so a compiler that warns about unhandled enumerators can point at a newly added
    // KeyWhen.
    return false;
}

// Spells the modifiers as a prefix with its trailing plus, ready for a key name to follow: Shift
// and Ctrl together give "Ctrl+Shift+", and 0 gives an empty string. The order is fixed here and
// does not depend on how the bits were combined.
std::string modsText(int mods) {
    std::string text;
    if (mods & GLFW_MOD_CONTROL) text += "Ctrl+";
    if (mods & GLFW_MOD_ALT) text += "Alt+";
    if (mods & GLFW_MOD_SHIFT) text += "Shift+";
    if (mods & GLFW_MOD_SUPER) text += "Super+";
    return text;
}

// The groups of the editor in the order of the table.
std::vector<KeyGroup> editorGroups() {
    std::vector<KeyGroup> groups;
    for (const KeyEntry& entry : keyTable()) {
        // A group is added where its first row stands, so the rows of one group need not be
        // adjacent, and a group without editor rows gets no heading.
        if (entry.program == KeyProgram::Editor && std::find(groups.begin(), groups.end(), entry.group) == groups.end())
            groups.push_back(entry.group);
    }
    return groups;
}

}  // namespace

// The local static is built on the first call and then stays unchanged until the program exits.
// The pointers findKey returns rely on this, since they point into this vector.
const std::vector<KeyEntry>& keyTable() {
    static const std::vector<KeyEntry> table = buildTable();
    return table;
}

// Takes the first row that passes, so two rows that could match the same press would leave the
// later one unreachable. The Right rows avoid this by their care masks. With Ctrl+Shift held, the
// beat row fails because Shift is set, the bar row fails because it wants Shift without Ctrl, and
// the third row matches and gives InsertBeat. With Ctrl alone, only the beat row matches. The
// repeats flag is not looked at here; a caller handling a held key has to check it on the entry.
const KeyEntry* findKey(KeyProgram program, const KeyContext& context, int key, int mods) {
    for (const KeyEntry& entry : keyTable()) {
        // Masking with care drops the modifiers the row has no opinion on before the comparison,
        // so Alt, which no row cares about, never blocks a match. A modifier that is in care but
        // not in mods must be up: Ctrl+T does not toggle the track view.
        if (entry.program != program || !applies(entry, context) || (mods & entry.care) != entry.mods) continue;
        if (std::find(entry.keys.begin(), entry.keys.end(), key) != entry.keys.end()) return &entry;
    }
    // A normal outcome, not an error: V without Ctrl, for example, ends here because both of its
    // rows require Ctrl.
    return nullptr;
}

// Handles the runs of consecutive codes by arithmetic first, then the single keys by the switch.
// The keypad keys get names of their own, so a row listing both variants of a key shows two
// different names.
std::string keyName(int key) {
    // Names are appended piece by piece: "F" + std::to_string(...) trips GCC 12's false
    // -Wrestrict.
    std::string name;
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return name += static_cast<char>('A' + (key - GLFW_KEY_A));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return name += static_cast<char>('0' + (key - GLFW_KEY_0));
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return (name += "Keypad ") += static_cast<char>('0' + (key - GLFW_KEY_KP_0));
    // The offset from F1 counts from 0, hence the 1 added: F5 is 4 codes after F1 and becomes
    // "F5".
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) return (name += "F") += std::to_string(key - GLFW_KEY_F1 + 1);
    switch (key) {
        case GLFW_KEY_SPACE: return "Space";
        case GLFW_KEY_ESCAPE: return "Escape";
        case GLFW_KEY_ENTER: return "Enter";
        case GLFW_KEY_KP_ENTER: return "Keypad Enter";
        case GLFW_KEY_TAB: return "Tab";
        case GLFW_KEY_BACKSPACE: return "Backspace";
        case GLFW_KEY_DELETE: return "Delete";
        case GLFW_KEY_HOME: return "Home";
        case GLFW_KEY_END: return "End";
        case GLFW_KEY_LEFT: return "Left";
        case GLFW_KEY_RIGHT: return "Right";
        case GLFW_KEY_UP: return "Up";
        case GLFW_KEY_DOWN: return "Down";
        // The key whose cap reads "= +"; it zooms with or without Shift.
        case GLFW_KEY_EQUAL: return "+";
        case GLFW_KEY_MINUS: return "-";
        case GLFW_KEY_PERIOD: return ".";
        case GLFW_KEY_SLASH: return "/";
        case GLFW_KEY_KP_ADD: return "Keypad +";
        case GLFW_KEY_KP_SUBTRACT: return "Keypad -";
        case GLFW_KEY_KP_DECIMAL: return "Keypad .";
        // Keeps an unnamed key visible instead of blank: the comma key, code 44, would read "key
        // 44". A new binding on such a key needs a case above to be readable in the help.
        default: return (name += "key ") += std::to_string(key);
    }
}

// A handwritten label replaces the whole spelling, modifiers included, which is why the help row
// for Shift+/ writes out its own Shift. Otherwise the zoom-in row, with two keys and no modifiers,
// becomes "+ / Keypad +".
std::string keyLabel(const KeyEntry& entry) {
    if (!entry.label.empty()) return entry.label;
    std::string label;
    for (int key : entry.keys) {
        if (!label.empty()) label += " / ";
        // The prefix is repeated for each key, so every alternative reads as a complete
        // combination by itself.
        label += modsText(entry.mods) + keyName(key);
    }
    return label;
}

// The titles carry no punctuation or markup because the users add their own: the footer a colon,
// the Markdown table bold marks. A new group needs a case here and in keySheet; otherwise it is
// listed under an empty title and lands in the editor's sheet.
const char* keyGroupTitle(KeyGroup group) {
    switch (group) {
        case KeyGroup::Playback: return "Playback";
        case KeyGroup::Transport: return "Playing and seeking";
        case KeyGroup::Display: return "What is shown";
        case KeyGroup::Program: return "The editor";
        case KeyGroup::TrackView: return "The track view";
        case KeyGroup::Keys: return "Editing keys";
        case KeyGroup::ValueField: return "The value field (Enter)";
        case KeyGroup::ScoreFile: return "The score file";
    }
    return "";
}

// Places whole groups, not single entries, so moving a key to another sheet means giving it
// another group. Playback is alone on its sheet, the editor sheet has three groups and the score
// sheet four.
KeySheet keySheet(KeyGroup group) {
    switch (group) {
        case KeyGroup::Playback: return KeySheet::Playback;
        case KeyGroup::Transport:
        case KeyGroup::Display:
        case KeyGroup::Program: return KeySheet::Editor;
        case KeyGroup::TrackView:
        case KeyGroup::Keys:
        case KeyGroup::ValueField:
        case KeyGroup::ScoreFile: return KeySheet::Score;
    }
    return KeySheet::Editor;
}

// These strings have to agree with the marker names in README.md, so renaming one means changing
// the marker with it.
const char* keySheetName(KeySheet sheet) {
    switch (sheet) {
        case KeySheet::Playback: return "playback";
        case KeySheet::Editor: return "editor";
        case KeySheet::Score: return "score";
    }
    return "";
}

// Passes over the table once for each group, which gathers a group's rows under its title even if
// they are scattered. The detail text is left out here, so an effect has to make sense without it.
// The result starts with the title "Playing and seeking", followed by the row for Space.
std::vector<HelpLine> editorHelpLines() {
    std::vector<HelpLine> lines;
    for (KeyGroup group : editorGroups()) {
        // The empty keys string keeps titles from counting towards the column width that
        // editorKeyFooter measures.
        lines.push_back({true, "", keyGroupTitle(group)});
        for (const KeyEntry& entry : keyTable()) {
            // The program is checked again because a group only has to contain one editor row to
            // be listed; playback rows put in the same group must still stay out.
            if (entry.program == KeyProgram::Editor && entry.group == group)
                lines.push_back({false, keyLabel(entry), entry.effect});
        }
    }
    return lines;
}

// Lays out the same lines as the on-screen help in two passes, since the width of the key column
// is known only after all labels have been measured.
std::string editorKeyFooter() {
    const std::vector<HelpLine> lines = editorHelpLines();
    // The effects line up after the longest keys.
    size_t width = 0;
    // The size counts bytes, which equals columns as long as the labels are ASCII. The longest
    // label at present is "Left / Right / Home / End" with 25 characters, so keys are padded to 27
    // and the effects start after 31 characters, counting the indent of four.
    for (const HelpLine& line : lines) width = std::max(width, line.keys.size());
    std::ostringstream text;
    // Each later line begins with its own newline, so the finished text ends without one.
    text << "Keys:";
    for (const HelpLine& line : lines) {
        if (line.title) {
            text << "\n  " << line.text << ":";
            continue;
        }
        std::string keys = line.keys;
        // Width is at least the length of any label, so this only ever pads and never cuts; the 2
        // extra spaces separate even the longest label from its effect.
        keys.resize(width + 2, ' ');
        text << "\n    " << keys << line.text;
    }
    return text.str();
}

// Unlike the editor's help, this covers the rows of both programs and picks them by sheet alone,
// which is how the playback keys get their table.
std::string keyMarkdown(KeySheet sheet) {
    std::vector<KeyGroup> groups;
    for (const KeyEntry& entry : keyTable()) {
        // Collects the sheet's groups before writing anything, because whether title rows are
        // needed depends on how many there are: none for the single playback group, one each for
        // the four score groups.
        if (keySheet(entry.group) == sheet && std::find(groups.begin(), groups.end(), entry.group) == groups.end())
            groups.push_back(entry.group);
    }
    std::string text = "| Key | Effect |\n|---|---|\n";
    for (KeyGroup group : groups) {
        // A sheet of several groups names each, as the help does: the value field's Tab is
        // not the track view's.
        if (groups.size() > 1) text += std::string("| **") + keyGroupTitle(group) + "** | |\n";
        for (const KeyEntry& entry : keyTable()) {
            // Cells are written without escaping, so a label, effect or detail must not contain a
            // vertical bar or a line break; either would break up the table row.
            if (entry.group == group) text += "| " + keyLabel(entry) + " | " + entry.effect + entry.detail + " |\n";
        }
    }
    return text;
}
