#pragma once
// The keys of both executables, each declared once: which key with which modifiers, when it
// applies, the group it is listed under and what it does. Key events are dispatched through
// it (findKey gives the entry, and the program acts on the entry's action), and everything
// that lists keys is made from it: the editor's --help footer, its on-screen help (F1) and
// the key tables of README.md (keyMarkdown; scripts/readme-keys.sh writes them).
//
// GL-free: key and modifier codes are GLFW's (GLFW_KEY_*, GLFW_MOD_*), taken from its header
// without any GL one.

#include <string>
#include <vector>

// The executable a key belongs to.
enum class KeyProgram { Playback, Editor };

// When an editor key is looked up. While the value field is open only its own keys apply;
// otherwise the keys that always apply, and the track view's while it is shown.
enum class KeyWhen { Always, TrackView, ValueField };

// Where a key is listed. Each group belongs to one sheet (keySheet): one README table.
enum class KeyGroup { Playback, Transport, Display, Program, TrackView, Keys, ValueField, ScoreFile };

// The README tables (and the marker names around them, keySheetName).
enum class KeySheet { Playback, Editor, Score };

// What a key does; the program holding the key maps it to its own code.
enum class KeyAction {
    // brimo52
    PlaybackPause,
    PlaybackQuit,
    PlaybackRebuild,
    PlaybackRestart,
    // brimo52-edit: playing, seeking and what is shown
    PlayPause,
    PreviousBeat,
    NextBeat,
    PreviousBar,
    NextBar,
    ToMusicStart,
    ToShowStart,
    Loop,
    ScrubSound,
    TimeDisplay,
    PassTimes,
    PreviewScale,
    SliderKeys,
    Help,
    Rebuild,
    Quit,
    // the track view and score editing
    TrackView,
    LaneUp,
    LaneDown,
    SoundLaneMode,
    NoteLanes,
    ZoomIn,
    ZoomOut,
    InsertKey,
    InsertSliderKeys,
    Jump,
    DeleteKeys,
    CycleInterpolation,
    EditValue,
    Copy,
    Paste,
    PasteOnLane,
    InsertBeat,
    RemoveBeat,
    EditTempo,
    AddTempoChange,
    EditSpan,
    SuggestTempo,
    TapTempo,
    Undo,
    Redo,
    Record,
    LayerB,
    // the value field (its keys go to the field, which tells them apart itself)
    FieldType,
    FieldSwitch,
    FieldMove,
    FieldErase,
    FieldSet,
    FieldCancel,
    // the score file
    Save,
    ReloadFile,
    LoadRecovered,
    DiscardRecovered,
};

struct KeyEntry {
    KeyWhen when;
    // The keys that do it (GLFW_KEY_*), listed together as one row.
    std::vector<int> keys;
    // The modifiers (GLFW_MOD_*) that must be held, among those in `care`; the modifiers
    // not in `care` may be held or not.
    int mods;
    int care;
    // Whether the key acts again while held (GLFW's repeat events); otherwise once per press.
    bool repeats;
    KeyGroup group;
    KeyAction action;
    // How the keys are written when not spelled from `keys` and `mods` (keyLabel).
    std::string label;
    // What the key does, as the help and the --help footer say it.
    std::string effect;
    // More about it, for the README only: appended to the effect as it stands, with its
    // own leading punctuation; may be empty.
    std::string detail;
    KeyProgram program = KeyProgram::Editor;
};

// Every key of both executables.
const std::vector<KeyEntry>& keyTable();

// What the editor shows when a key arrives.
struct KeyContext {
    bool trackView = false;
    bool valueField = false;
};

// The entry of `program` that `key` with the modifiers `mods` held stands for in `context`,
// or nullptr when the key does nothing there.
const KeyEntry* findKey(KeyProgram program, const KeyContext& context, int key, int mods);

// A key's name as written for the author: "Space", "Left", "F5", "R", "=", "Keypad +".
std::string keyName(int key);
// The entry's keys: its label, else each key with its modifiers ("Ctrl+Shift+Z"), joined
// with " / ".
std::string keyLabel(const KeyEntry& entry);

const char* keyGroupTitle(KeyGroup group);
KeySheet keySheet(KeyGroup group);
// "playback", "editor", "score": the name in README.md's markers <!-- keys: NAME -->.
const char* keySheetName(KeySheet sheet);

// One line of the help: a group's title, or a key row.
struct HelpLine {
    bool title = false;
    std::string keys;
    std::string text;
};
// The editor's keys by group, in table order: each group's title, then its rows.
std::vector<HelpLine> editorHelpLines();

// The editor's keys for the --help footer: a line per group, "Title: keys effect, ...".
std::string editorKeyFooter();

// A sheet's key table in README.md's form: "| Key | Effect |", the rule, then a row per
// entry, its effect followed by its detail; in a sheet of several groups each group's rows
// follow a row with its title in bold.
std::string keyMarkdown(KeySheet sheet);
