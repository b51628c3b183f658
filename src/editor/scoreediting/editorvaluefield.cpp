// The value field (Enter on a selected key): its time and value typed in, Tab between them,
// Enter sets the key, Escape leaves it as it was. The editing of each text is a TextField's;
// this room maps the keys to it and sets the key.
#include "editor/editor.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "editor/overlay/timedisplay.h"
#include "editor/scoreediting/editingkeys.h"
#include "logger/logger.h"
#include "score/scorefile.h"

namespace {

// The digit or sign a key types into the value field, if any.
std::optional<char> typed(int key) {
    // GLFW numbers the digit keys in a row, just as the characters '0' to '9' follow each other,
    // so the offset from the first key gives the digit: GLFW_KEY_0 + 7 types '7'.
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return static_cast<char>('0' + (key - GLFW_KEY_0));
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return static_cast<char>('0' + (key - GLFW_KEY_KP_0));
    if (key == GLFW_KEY_PERIOD || key == GLFW_KEY_KP_DECIMAL) return '.';
    if (key == GLFW_KEY_MINUS || key == GLFW_KEY_KP_SUBTRACT) return '-';
    // Lets an exponent be typed, as in 1e-3.
    if (key == GLFW_KEY_E) return 'e';
    return std::nullopt;
}

// The cursor and deleting keys of a text field.
std::optional<TextField::Key> fieldKey(int key) {
    switch (key) {
        case GLFW_KEY_LEFT:
            return TextField::Key::Left;
        case GLFW_KEY_RIGHT:
            return TextField::Key::Right;
        case GLFW_KEY_HOME:
            return TextField::Key::Home;
        case GLFW_KEY_END:
            return TextField::Key::End;
        case GLFW_KEY_BACKSPACE:
            return TextField::Key::Backspace;
        case GLFW_KEY_DELETE:
            return TextField::Key::Delete;
        default:
            return std::nullopt;
    }
}

}  // namespace

// The action says what to do; the key itself only tells which character or cursor move is meant.
// One text is edited at a time, chosen by editingTime, and the same pair of texts serves keys,
// tempo changes and the span.
void Editor::onValueFieldKey(KeyAction action, int key, int mods) {
    if (!valueField) return;
    TextField& text = valueField->editingTime ? valueField->time : valueField->value;
    // Setting is handled before the error is cleared because it may close the field: afterwards
    // valueField can be empty, and `text` would refer to something destroyed.
    if (action == KeyAction::FieldSet) {
        setFromValueField();
        return;
    }
    // The reason a number was refused stands until the field is touched again.
    valueField->error.clear();
    switch (action) {
        case KeyAction::FieldCancel:
            // `text` refers into the field, so nothing may use it after this reset.
            valueField.reset();
            break;
        case KeyAction::FieldSwitch:
            valueField->editingTime = !valueField->editingTime;
            // As in any form, the field Tab goes to is selected whole.
            (valueField->editingTime ? valueField->time : valueField->value).selectAll();
            break;
        case KeyAction::FieldMove:
        case KeyAction::FieldErase:
            if (const std::optional<TextField::Key> move = fieldKey(key)) text.press(*move, shift(mods));
            break;
        case KeyAction::FieldType:
            if (const std::optional<char> c = typed(key)) text.type(*c);
            break;
        default:
            break;
    }
}

// Each target ends the same way: either the numbers are refused, the field stays open with an
// error and the score is untouched, or the field is closed first and the edit applied after. What
// is neither tempo nor span is treated as a key.
void Editor::setFromValueField() {
    if (valueField->target == FieldTarget::Tempo) {
        setTempoFromField();
        return;
    }
    if (valueField->target == FieldTarget::Span) {
        setSpanFromField();
        return;
    }
    const ScoreNumberReading time = valueField->time.number();
    const ScoreNumberReading value = valueField->value.number();
    // With both texts unreadable the time is reported first; the value gets its turn on the next
    // Enter.
    if (!time.value || !value.value) {
        // The field stays open with the reason in it, and the cursor goes to the text at fault.
        const bool timeWrong = !time.value;
        const TextField& wrong = timeWrong ? valueField->time : valueField->value;
        valueField->error = (timeWrong ? "time '" : "value '") + wrong.text() + "' " +
                            (timeWrong ? time.problem : value.problem);
        valueField->editingTime = timeWrong;
        LOG(Warning) << "Value field: " << valueField->error;
        return;
    }
    // Copied, because the reset below destroys the field that holds it. The two readings are
    // locals and outlive it.
    const KeyRef ref = valueField->key;
    valueField.reset();
    applyEdit(setKey(score(), ref, *time.value, *value.value));
    say("Key of " + channelId(ref.list, ref.channel) + " set to time " + scoreNumber(*time.value) + ", value " +
        scoreNumber(*value.value));
}


// Opens the field on the tempo change in force at `time`. With newChange, a change is first put at
// the start of that bar and applied to the score, so the field then edits a change that already
// exists.
void Editor::editTempoAt(double time, bool newChange) {
    // The score's own tempo lines, or the default one it stands for.
    std::vector<TempoChange> changes = beats.tempo().changes();
    size_t index = beats.tempo().changeIndexAt(time);
    if (newChange) {
        const float at = static_cast<float>(beats.barStart(time));
        // A bar that already starts with this change gets no second one at the same time; the
        // field simply opens on it.
        if (changes[index].time != at) {
            // Copying the change in force keeps tempo and bar length as they were until other
            // numbers are set.
            TempoChange change = changes[index];
            change.time = at;
            change.notes = {};
            // Inserting before the first later change keeps the list in time order: with changes
            // at 0 and 60, one at 30 goes between them and gets index 1.
            const auto place = std::find_if(changes.begin(), changes.end(), [at](const TempoChange& c) { return c.time > at; });
            index = static_cast<size_t>(changes.insert(place, change) - changes.begin());
            Score changed = score();
            changed.tempo = changes;
            applyEdit({changed, {}});
            say("A tempo change at " + secondsText(at));
        }
    }
    const TempoChange& change = changes[index];
    // For a tempo the field's time text holds beats per minute and its value text beats per bar.
    // The index tells setTempoFromField which change to write, and the empty last member makes it
    // leave that change's time alone.
    valueField = ValueField{{}, TextField(scoreNumber(change.beatsPerMinute)), TextField(std::to_string(change.beatsPerBar)),
                            true, {}, FieldTarget::Tempo, index, std::nullopt};
    valueField->time.selectAll();
}

void Editor::editSpan() {
    const ShowSpan span = showSpan(score());
    // The two texts hold the span's start and end; setSpanFromField reads neither the key nor the
    // tempo index given here.
    valueField = ValueField{{}, TextField(scoreNumber(span.start)), TextField(scoreNumber(span.end)), true, {},
                            FieldTarget::Span, 0, std::nullopt};
    valueField->time.selectAll();
}

void Editor::setTempoFromField() {
    const ScoreNumberReading tempo = valueField->time.number();
    // Beats per bar are read as the file reads them: a whole number.
    const std::string& barText = valueField->value.text();
    std::optional<int32_t> wholeBeats;
    // The reading must succeed and also reach the end of the text: "4" passes, while "4.5" stops
    // at the point and an empty text gives no number, so both leave wholeBeats empty.
    if (int32_t beats = 0; std::from_chars(barText.data(), barText.data() + barText.size(), beats) ==
                           std::from_chars_result{barText.data() + barText.size(), std::errc()})
        wholeBeats = beats;
    std::string problem = tempo.value ? tempoProblem(*tempo.value) : "tempo '" + valueField->time.text() + "' " + tempo.problem;
    // The cursor goes to the number at fault.
    const bool tempoWrong = !problem.empty();
    // The bar is checked only once the tempo is accepted, so one reason shows at a time, and the
    // code past the error return has both numbers.
    if (!tempoWrong) {
        problem = wholeBeats ? barProblem(*wholeBeats)
                             : "beats per bar '" + valueField->value.text() + "' is not a whole number";
    }
    if (!problem.empty()) {
        valueField->error = problem;
        valueField->editingTime = tempoWrong;
        LOG(Warning) << "Value field: " << problem;
        return;
    }
    std::vector<TempoChange> changes = beats.tempo().changes();
    // The index dates from when the field was opened; the bound keeps it inside the list should
    // there be fewer changes now.
    const size_t index = std::min(valueField->tempoIndex, changes.size() - 1);
    changes[index].beatsPerMinute = *tempo.value;
    changes[index].beatsPerBar = *wholeBeats;
    if (valueField->tempoTime) {
        // A suggested time keeps the change between its neighbours.
        const float lowest = index > 0 ? std::nextafter(changes[index - 1].time, INFINITY) : -INFINITY;
        // nextafter gives the closest float short of the neighbour, so the times can never become
        // equal. The first and last change have no bound on their open side.
        const float highest = index + 1 < changes.size() ? std::nextafter(changes[index + 1].time, -INFINITY) : INFINITY;
        changes[index].time = std::clamp(*valueField->tempoTime, lowest, highest);
    }
    valueField.reset();
    Score changed = score();
    changed.tempo = changes;
    applyEdit({changed, {}});
    say("Tempo from " + secondsText(changes[index].time) + ": " + scoreNumber(changes[index].beatsPerMinute) +
        " beats per minute, " + std::to_string(changes[index].beatsPerBar) + " beats per bar");
}

void Editor::setSpanFromField() {
    const ScoreNumberReading start = valueField->time.number();
    const ScoreNumberReading end = valueField->value.number();
    std::string problem;
    if (!start.value) {
        problem = "start '" + valueField->time.text() + "' " + start.problem;
    } else if (!end.value) {
        problem = "end '" + valueField->value.text() + "' " + end.problem;
    } else if (!(*start.value < *end.value)) {
        // Equal ends are refused too: 10 to 10 holds no time.
        problem = "span " + scoreNumber(*start.value) + " " + scoreNumber(*end.value) +
                  " is empty: its start must be before its end";
    }
    if (!problem.empty()) {
        valueField->error = problem;
        // Only an unreadable start sends the cursor to the start; a bad end or an empty span sends
        // it to the end.
        valueField->editingTime = !start.value;
        LOG(Warning) << "Value field: " << problem;
        return;
    }
    valueField.reset();
    Score changed = score();
    // Starting from the present span keeps whatever else it carries besides its two ends.
    ShowSpan span = showSpan(score());
    span.start = *start.value;
    span.end = *end.value;
    changed.span = span;
    applyEdit({changed, {}});
    say("The show's span: " + secondsText(span.start) + " to " + secondsText(span.end));
}

// Only fills the field with a suggestion; the score changes when Enter reaches setTempoFromField.
void Editor::suggestTempo() {
    const std::shared_ptr<const musicanalysis::AnalysisResult> result = analysis.result();
    if (!result || !result->tempo) {
        // An unfinished analysis may still find a tempo, so only a complete one reports failure,
        // with its last recorded reason if there is one.
        say(!result ? "No music to suggest a tempo from"
                    : result->complete ? "The music gives no tempo: " + (result->failures.empty() ? std::string("no steady beat")
                                                                                                 : result->failures.back())
                                       : "The music is still being read; try again in a moment");
        return;
    }
    const std::vector<TempoChange>& changes = beats.tempo().changes();
    // The first line keeps its bar numbers: its time moves onto the music's beat nearest it.
    const musicanalysis::BeatGrid& grid = result->tempo->grid;
    const double musicStart = beats.showStart();
    // The grid counts in the music's own time, so musicStart is taken off here and added back
    // after rounding. With the change at 0, musicStart 1, origin 0.2 and period 0.5, this is -1,
    // and -1.2 / 0.5 = -2.4 rounds to beat -2.
    const double wavTime = static_cast<double>(changes[0].time) - musicStart;
    const double onBeat = musicStart + grid.beatAt(std::round((wavTime - grid.origin) / grid.period));
    const float bpm = static_cast<float>(result->tempo->beatsPerMinute());
    const float bounded = std::clamp(bpm, minBeatsPerMinute, maxBeatsPerMinute);
    // Unlike the other openings, this one carries a time, so Enter moves the first change as well
    // as setting its tempo.
    valueField = ValueField{{}, TextField(scoreNumber(bounded)), TextField(std::to_string(changes[0].beatsPerBar)), true,
                            {}, FieldTarget::Tempo, 0, static_cast<float>(onBeat)};
    valueField->time.selectAll();
    say("The music suggests " + scoreNumber(bpm) + " beats per minute, a beat at " + secondsText(onBeat) +
        ": Enter sets them, Escape keeps the tempo");
}

// Each call is one tap at the transport's time; until the taps yield a grid, only their count is
// reported.
void Editor::tapTempo() {
    taps.tap(transport.time());
    const std::optional<musicanalysis::BeatGrid> grid = taps.grid();
    if (!grid) {
        say("Tap " + std::to_string(taps.count()) + " of " + std::to_string(musicanalysis::TapTempo::tapsNeeded));
        return;
    }
    const std::vector<TempoChange>& changes = beats.tempo().changes();
    // The field remembers this index, so Enter writes the change that was in force at the last tap
    // even if the transport has moved on.
    const size_t index = beats.tempo().changeIndexAt(transport.time());
    const float bpm = std::clamp(static_cast<float>(grid->beatsPerMinute()), minBeatsPerMinute, maxBeatsPerMinute);
    valueField = ValueField{{}, TextField(scoreNumber(bpm)), TextField(std::to_string(changes[index].beatsPerBar)), true,
                            {}, FieldTarget::Tempo, index, std::nullopt};
    valueField->time.selectAll();
    say("Tapped " + scoreNumber(bpm) + " beats per minute: Enter sets it, Escape keeps the tempo");
}
