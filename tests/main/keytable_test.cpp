// The key table: every key of both executables is found for its own entry, the keys
// nothing declares do nothing, no two entries answer one key in one context, and README.md's
// key tables are the table's. With KEYTABLE_WRITE_README=1 in the environment the README
// test writes the tables into README.md instead (scripts/readme-keys.sh).
#include "main/keytable.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/durablefile.h"

namespace {

// These flags are the four lowest bits, 1, 2, 4 and 8, so allMods is 15 and the loops below can
// count from 0 to allMods to try every combination of them.
constexpr int shiftMod = GLFW_MOD_SHIFT;
constexpr int ctrlMod = GLFW_MOD_CONTROL;
constexpr int altMod = GLFW_MOD_ALT;
constexpr int allMods = GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER;

// The contexts the editor looks keys up in; the playback has only the first.
const std::vector<KeyContext> contexts = {{false, false}, {true, false}, {false, true}, {true, true}};

// States the context rule separately from findKey, so the tests compare the lookup with a second
// statement of it. An open value field takes precedence: with both flags set, TrackView entries do
// not apply and ValueField entries do.
bool appliesIn(const KeyEntry& entry, const KeyContext& context) {
    switch (entry.when) {
        case KeyWhen::Always:
            return !context.valueField;
        case KeyWhen::TrackView:
            return context.trackView && !context.valueField;
        case KeyWhen::ValueField:
            return context.valueField;
    }
    // An entry whose condition is none of the above applies nowhere.
    return false;
}

// Tries each entry in each context it can meet, with each of its keys and every set of modifiers
// it ignores. Where the entry applies, findKey has to return that very entry; elsewhere the key
// may still do something, but not this entry's action.
TEST(KeyTable, EveryKeyWithAnyModifierItIgnoresFindsItsOwnEntryWhereItApplies) {
    int checked = 0;
    for (const KeyEntry& entry : keyTable()) {
        for (const KeyContext& context : contexts) {
            // The playback has no track view and no value field, so only the first context is real
            // for it.
            if (entry.program == KeyProgram::Playback && (context.trackView || context.valueField)) continue;
            for (int key : entry.keys) {
                for (int extra = 0; extra <= allMods; ++extra) {
                    // The entry's modifiers plus any of those it does not care about.
                    if (extra & entry.care) continue;
                    // With care = 3 (Shift and Ctrl) and mods = 2 (Ctrl), the extras that pass the
                    // check above are 0, 4, 8 and 12, giving lookups with 2, 6, 10 and 14.
                    const int mods = entry.mods | extra;
                    const KeyEntry* found = findKey(entry.program, context, key, mods);
                    if (appliesIn(entry, context)) {
                        // Addresses are compared, not contents, so an equal-looking entry
                        // elsewhere in the table does not pass. This relies on the loop taking
                        // entries by reference, since a copy would have another address.
                        ASSERT_EQ(found, &entry) << keyLabel(entry) << " with mods " << mods << " gave "
                                                 << (found ? keyLabel(*found) : "nothing");
                        ++checked;
                    } else if (found) {
                        // Another entry may well answer here: Escape in the field gives
                        // FieldCancel, for instance. Only getting the same action outside its
                        // context is wrong.
                        EXPECT_NE(found->action, entry.action) << keyLabel(entry) << " outside its context";
                    }
                }
            }
        }
    }
    // An empty table would run no check at all and pass without this.
    EXPECT_GT(checked, 0);
}

// Counts matches by hand instead of calling findKey, which returns a single entry and so could not
// reveal that a second one also matches.
TEST(KeyTable, NoTwoEntriesAnswerOneKeyInOneContext) {
    std::set<int> keys;
    // Keys that no entry lists cannot clash, so only the table's own keys are tried; the set
    // merges those that several entries share.
    for (const KeyEntry& entry : keyTable()) keys.insert(entry.keys.begin(), entry.keys.end());
    for (KeyProgram program : {KeyProgram::Playback, KeyProgram::Editor}) {
        for (const KeyContext& context : contexts) {
            for (int key : keys) {
                for (int mods = 0; mods <= allMods; ++mods) {
                    std::vector<std::string> matching;
                    for (const KeyEntry& entry : keyTable()) {
                        const bool has = std::find(entry.keys.begin(), entry.keys.end(), key) != entry.keys.end();
                        // The modifiers an entry cares about must equal its own exactly, and the
                        // others are masked away. With care = 3 and mods = 2, Ctrl+Alt (6) matches
                        // because 6 & 3 is 2, while Ctrl+Shift (3) does not.
                        if (entry.program == program && appliesIn(entry, context) && has &&
                            (mods & entry.care) == entry.mods)
                            matching.push_back(keyLabel(entry));
                    }
                    // The message is only built when the check fails. There are then at least two
                    // matches, so both indexes exist.
                    EXPECT_LE(matching.size(), 1u) << keyName(key) << " mods " << mods << ": " << matching[0] << ", "
                                                   << matching[1];
                }
            }
        }
    }
}

// One row of the lookup cases: the key pressed, where and with which modifiers, and the action
// expected.
struct Lookup {
    const char* what;
    KeyProgram program;
    KeyContext context;
    int key;
    int mods;
    std::optional<KeyAction> action;  // nothing: the key does nothing there
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of Lookup. It makes a
// failure show the row's description.
void PrintTo(const Lookup& lookup, std::ostream* out) { *out << lookup.what; }

class KeyLookup : public ::testing::TestWithParam<Lookup> {};

// The modifiers each key heeds or ignores, as the keys have always behaved.
TEST_P(KeyLookup, GivesTheAction) {
    const Lookup& lookup = GetParam();
    const KeyEntry* found = findKey(lookup.program, lookup.context, lookup.key, lookup.mods);
    if (!lookup.action) {
        // The label is evaluated only on failure, when found is not null, so the dereference is
        // never reached with a null pointer.
        EXPECT_EQ(found, nullptr) << keyLabel(*found);
        return;
    }
    // Has to be an ASSERT, because the next line reads through the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->action, *lookup.action) << keyLabel(*found);
}

constexpr KeyProgram P = KeyProgram::Playback;
constexpr KeyProgram E = KeyProgram::Editor;
// The first flag is trackView and the second valueField, as in the contexts list above.
constexpr KeyContext plain{false, false};
constexpr KeyContext view{true, false};
constexpr KeyContext field{false, true};

// Many rows come in groups that pin down which modifiers count: R gives three different actions
// with Shift, Ctrl and both, whereas B acts the same with Ctrl. No name generator is given, so the
// cases are numbered by position and a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyLookup,
    ::testing::Values(
        Lookup{"playback Space", P, plain, GLFW_KEY_SPACE, 0, KeyAction::PlaybackPause},
        Lookup{"playback Shift+Space", P, plain, GLFW_KEY_SPACE, shiftMod, KeyAction::PlaybackPause},
        Lookup{"playback Escape", P, plain, GLFW_KEY_ESCAPE, 0, KeyAction::PlaybackQuit},
        Lookup{"playback F5", P, plain, GLFW_KEY_F5, 0, KeyAction::PlaybackRebuild},
        Lookup{"playback F6", P, plain, GLFW_KEY_F6, ctrlMod, KeyAction::PlaybackRestart},
        Lookup{"playback L is the editor's only", P, plain, GLFW_KEY_L, 0, std::nullopt},
        Lookup{"playback F1 is the editor's only", P, plain, GLFW_KEY_F1, 0, std::nullopt},
        Lookup{"Ctrl+Left seeks a beat", E, plain, GLFW_KEY_LEFT, ctrlMod, KeyAction::PreviousBeat},
        Lookup{"Alt+Shift+Right seeks a bar", E, plain, GLFW_KEY_RIGHT, altMod | shiftMod, KeyAction::NextBar},
        Lookup{"Ctrl+Shift+Left removes a beat", E, view, GLFW_KEY_LEFT, ctrlMod | shiftMod, KeyAction::RemoveBeat},
        Lookup{"Ctrl+T does nothing", E, plain, GLFW_KEY_T, ctrlMod, std::nullopt},
        Lookup{"Shift+T shows the view", E, plain, GLFW_KEY_T, shiftMod, KeyAction::TrackView},
        Lookup{"Up without the view does nothing", E, plain, GLFW_KEY_UP, 0, std::nullopt},
        Lookup{"Up with the view", E, view, GLFW_KEY_UP, 0, KeyAction::LaneUp},
        Lookup{"- without the view does nothing", E, plain, GLFW_KEY_MINUS, 0, std::nullopt},
        Lookup{"keypad - with the view", E, view, GLFW_KEY_KP_SUBTRACT, 0, KeyAction::ZoomOut},
        Lookup{"Shift+= with the view", E, view, GLFW_KEY_EQUAL, shiftMod, KeyAction::ZoomIn},
        Lookup{"Ctrl+I is I", E, plain, GLFW_KEY_I, ctrlMod, KeyAction::InsertKey},
        Lookup{"Ctrl+Shift+I is Shift+I", E, plain, GLFW_KEY_I, ctrlMod | shiftMod, KeyAction::InsertSliderKeys},
        Lookup{"Shift+R arms recording", E, plain, GLFW_KEY_R, shiftMod, KeyAction::Record},
        Lookup{"Ctrl+R reads the file", E, plain, GLFW_KEY_R, ctrlMod, KeyAction::ReloadFile},
        Lookup{"Ctrl+Shift+R loads the recovery", E, plain, GLFW_KEY_R, ctrlMod | shiftMod, KeyAction::LoadRecovered},
        Lookup{"Ctrl+D alone does nothing", E, plain, GLFW_KEY_D, ctrlMod, std::nullopt},
        Lookup{"Ctrl+Shift+D deletes the recovery", E, plain, GLFW_KEY_D, ctrlMod | shiftMod,
               KeyAction::DiscardRecovered},
        Lookup{"Ctrl+Shift+S saves", E, plain, GLFW_KEY_S, ctrlMod | shiftMod, KeyAction::Save},
        Lookup{"S alone does nothing", E, plain, GLFW_KEY_S, 0, std::nullopt},
        Lookup{"C alone does nothing", E, plain, GLFW_KEY_C, 0, std::nullopt},
        Lookup{"Ctrl+Shift+Z redoes", E, plain, GLFW_KEY_Z, ctrlMod | shiftMod, KeyAction::Redo},
        Lookup{"Ctrl+B is B", E, plain, GLFW_KEY_B, ctrlMod, KeyAction::LayerB},
        Lookup{"Backspace deletes keys", E, plain, GLFW_KEY_BACKSPACE, 0, KeyAction::DeleteKeys},
        Lookup{"keypad Enter edits the value", E, plain, GLFW_KEY_KP_ENTER, 0, KeyAction::EditValue},
        Lookup{"/ alone does nothing", E, plain, GLFW_KEY_SLASH, 0, std::nullopt},
        Lookup{"? opens the help", E, plain, GLFW_KEY_SLASH, shiftMod, KeyAction::Help},
        Lookup{"F1 opens the help", E, view, GLFW_KEY_F1, 0, KeyAction::Help},
        Lookup{"the field takes Escape", E, field, GLFW_KEY_ESCAPE, 0, KeyAction::FieldCancel},
        Lookup{"the field takes Backspace", E, field, GLFW_KEY_BACKSPACE, 0, KeyAction::FieldErase},
        Lookup{"the field takes Tab", E, field, GLFW_KEY_TAB, 0, KeyAction::FieldSwitch},
        Lookup{"the field takes keypad 7", E, field, GLFW_KEY_KP_7, 0, KeyAction::FieldType},
        Lookup{"the field takes -", E, field, GLFW_KEY_MINUS, 0, KeyAction::FieldType},
        Lookup{"the field takes no Ctrl+5", E, field, GLFW_KEY_5, ctrlMod, std::nullopt},
        Lookup{"the field's Left moves its cursor", E, field, GLFW_KEY_LEFT, 0, KeyAction::FieldMove},
        Lookup{"the field's Shift+End selects", E, field, GLFW_KEY_END, shiftMod, KeyAction::FieldMove},
        Lookup{"the field's Delete erases", E, field, GLFW_KEY_DELETE, 0, KeyAction::FieldErase},
        Lookup{"the field takes no Space", E, field, GLFW_KEY_SPACE, 0, std::nullopt},
        Lookup{"the field takes no F1", E, field, GLFW_KEY_F1, 0, std::nullopt},
        Lookup{"the field takes no Ctrl+S", E, field, GLFW_KEY_S, ctrlMod, std::nullopt}));

// Checked in both directions: a listed key that does not repeat fails just as an unlisted one that
// does.
TEST(KeyTable, OnlyTheSeekKeysAndTheFieldsCursorAndErasingKeysRepeat) {
    for (const KeyEntry& entry : keyTable()) {
        // The whole key list must be just Left or just Right. Modifiers are not looked at, so
        // every such editor entry that applies always has to repeat, whichever modifiers it needs.
        const bool seekKeys = entry.program == KeyProgram::Editor && entry.when == KeyWhen::Always &&
                              (entry.keys == std::vector<int>{GLFW_KEY_LEFT} || entry.keys == std::vector<int>{GLFW_KEY_RIGHT});
        const bool fieldKeys = entry.action == KeyAction::FieldMove || entry.action == KeyAction::FieldErase;
        EXPECT_EQ(entry.repeats, seekKeys || fieldKeys) << keyLabel(entry);
    }
}

TEST(KeyTable, EveryKeyOfTheTableHasItsOwnName) {
    // A key without a name would be listed by its code ("key 269") in the help and README.
    for (const KeyEntry& entry : keyTable()) {
        // Searching backwards from position 0 can only match at the start, so this is a
        // starts-with test. It is case-sensitive, so "Keypad 3" is not mistaken for a missing
        // name.
        for (int key : entry.keys) EXPECT_EQ(keyName(key).rfind("key ", 0), std::string::npos) << keyLabel(entry);
    }
}

// A label covers the whole entry, not the key it was found by: looking up Delete also names
// Backspace, and looking up the keypad's plus also names the main one.
TEST(KeyTable, LabelsSpellTheKeysAndTheirModifiers) {
    const KeyEntry* redo = findKey(KeyProgram::Editor, plain, GLFW_KEY_Z, ctrlMod | shiftMod);
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(keyLabel(*redo), "Ctrl+Shift+Z");
    const KeyEntry* erase = findKey(KeyProgram::Editor, plain, GLFW_KEY_DELETE, 0);
    ASSERT_NE(erase, nullptr);
    EXPECT_EQ(keyLabel(*erase), "Delete / Backspace");
    const KeyEntry* zoom = findKey(KeyProgram::Editor, view, GLFW_KEY_KP_ADD, 0);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(keyLabel(*zoom), "+ / Keypad +");
    EXPECT_EQ(keyName(GLFW_KEY_F6), "F6");
    EXPECT_EQ(keyName(GLFW_KEY_KP_3), "Keypad 3");
}

// Each README table between <!-- keys: NAME --> and <!-- /keys -->, by name.
std::string readFile(const std::string& path) {
    // Binary mode keeps the line endings as they are, so the text compared, and perhaps written
    // back, has the file's own bytes.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened adds nothing here, and the caller takes the empty result as a
    // failure.
    text << file.rdbuf();
    return text.str();
}

// A half-open range of offsets into the text it was found in; changing the length of that text
// before the range makes it stale.
struct Section {
    size_t from;  // the table's first character
    size_t to;    // the end marker's first character
};

// Gives nothing when either marker is absent. The opening marker includes its newline, so it must
// end its line, and an empty table gives from equal to to.
std::optional<Section> section(const std::string& text, KeySheet sheet) {
    const std::string open = std::string("<!-- keys: ") + keySheetName(sheet) + " -->\n";
    const size_t at = text.find(open);
    if (at == std::string::npos) return std::nullopt;
    // The search starts at the opening marker, so end markers of earlier tables are passed over.
    const size_t to = text.find("<!-- /keys -->", at);
    if (to == std::string::npos) return std::nullopt;
    return Section{at + open.size(), to};
}

// The path is relative, so the test must run in the directory that holds README.md. It either
// compares each table or, in write mode, replaces them all in memory and writes the file once
// after the loop.
TEST(KeyTable, TheReadmeKeyTablesAreTheTables) {
    const std::string path = "README.md";
    std::string text = readFile(path);
    ASSERT_FALSE(text.empty()) << "no " << path << " in the working directory";
    const char* write = std::getenv("KEYTABLE_WRITE_README");
    for (KeySheet sheet : {KeySheet::Playback, KeySheet::Editor, KeySheet::Score}) {
        // Located anew for each sheet, since a replacement can shift everything after it. A
        // missing marker ends the test here, before anything is written.
        const std::optional<Section> at = section(text, sheet);
        ASSERT_TRUE(at) << "README.md has no <!-- keys: " << keySheetName(sheet) << " --> ... <!-- /keys -->";
        const std::string expected = keyMarkdown(sheet);
        // The null check comes first because a std::string cannot be built from a null pointer.
        // Any value other than 1 leaves the test comparing.
        if (write && std::string(write) == "1") {
            text.replace(at->from, at->to - at->from, expected);
            continue;
        }
        EXPECT_EQ(text.substr(at->from, at->to - at->from), expected)
            << "README.md's " << keySheetName(sheet) << " keys should read:\n"
            << expected << "(KEYTABLE_WRITE_README=1 build/tests/main/keytable_test writes them)";
    }
    // The author's README: replaced whole or not at all (a temporary file renamed over it),
    // and only when it was read above.
    if (write && std::string(write) == "1") {
        std::string error;
        EXPECT_TRUE(replaceFileDurably(path, text, error)) << error;
    }
}

// The README test only compares with keyMarkdown, so a row missing from both would go unnoticed
// there; this one starts from the table instead. Effect and detail are joined with nothing between
// them, so any separator has to be part of their text.
TEST(KeyTable, EveryEntryIsInItsSheetsMarkdown) {
    for (const KeyEntry& entry : keyTable()) {
        const std::string row = "| " + keyLabel(entry) + " | " + entry.effect + entry.detail + " |\n";
        EXPECT_NE(keyMarkdown(keySheet(entry.group)).find(row), std::string::npos) << row;
    }
}

}  // namespace
