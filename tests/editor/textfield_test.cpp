// The value field's text editing (TextField): what opening, typing, the cursor keys and the
// deleting keys do to the text, the cursor and the selection; and which texts read as
// numbers.
#include "editor/scoreediting/textfield.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Key = TextField::Key;

// Steps written as text: a plain character is typed; {L} {R} {H} {E} are Left, Right,
// Home and End ({SL} and {SR} with Shift), {B} Backspace and {D} Delete.
void run(TextField& field, const std::string& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] != '{') {
            field.type(steps[i]);
            continue;
        }
        const size_t close = steps.find('}', i);
        const std::string name = steps.substr(i + 1, close - i - 1);
        i = close;
        const bool shift = name.size() == 2 && name[0] == 'S';
        switch (name.back()) {
            case 'L':
                field.press(Key::Left, shift);
                break;
            case 'R':
                field.press(Key::Right, shift);
                break;
            case 'H':
                field.press(Key::Home, shift);
                break;
            case 'E':
                field.press(Key::End, shift);
                break;
            case 'B':
                field.press(Key::Backspace);
                break;
            case 'D':
                field.press(Key::Delete);
                break;
            default:
                FAIL() << "unknown step {" << name << "}";
        }
    }
}

struct EditCase {
    const char* opened;
    const char* steps;
    const char* text;
    size_t cursor;
    // The selection; from == to when there is none.
    size_t from;
    size_t to;
};

const std::vector<EditCase> editCases = {
    // Opening selects the whole text, the cursor at its end.
    {"0.6", "", "0.6", 3, 0, 3},
    // Typing replaces the selection, then inserts at the cursor.
    {"0.6", "0.75", "0.75", 4, 4, 4},
    {"0.6", "-", "-", 1, 1, 1},
    // End and Home drop the selection and move the cursor; typing goes in there.
    {"0.6", "{E}5", "0.65", 4, 4, 4},
    {"0.6", "{H}1", "10.6", 1, 1, 1},
    // An arrow first collapses the selection to its end on the arrow's side.
    {"0.6", "{L}", "0.6", 0, 0, 0},
    {"0.6", "{R}", "0.6", 3, 3, 3},
    {"0.6", "{L}{R}{R}9", "0.96", 3, 3, 3},
    {"0.6", "{R}{L}{L}9", "09.6", 2, 2, 2},
    // The cursor stops at the ends.
    {"12", "{H}{L}{L}", "12", 0, 0, 0},
    {"12", "{E}{R}{R}", "12", 2, 2, 2},
    // Backspace and Delete take the selection, else the character before or after the cursor.
    {"0.6", "{B}", "", 0, 0, 0},
    {"0.6", "{D}", "", 0, 0, 0},
    {"0.6", "{E}{B}", "0.", 2, 2, 2},
    {"0.6", "{H}{D}", ".6", 0, 0, 0},
    {"0.6", "{E}{L}{B}", "06", 1, 1, 1},
    {"0.6", "{E}{L}{D}", "0.", 2, 2, 2},
    {"12", "{H}{B}", "12", 0, 0, 0},
    {"12", "{E}{D}", "12", 2, 2, 2},
    // Shift stretches the selection from where it was anchored; typing replaces it.
    {"0.75", "{E}{SL}{SL}", "0.75", 2, 2, 4},
    {"0.75", "{E}{SL}{SL}5", "0.5", 3, 3, 3},
    {"0.75", "{H}{SR}{SE}", "0.75", 4, 0, 4},
    {"0.75", "{E}{SL}{B}", "0.7", 3, 3, 3},
};

TEST(TextFieldTest, EditsAsNumberFieldsDo) {
    for (const EditCase& c : editCases) {
        TextField field(c.opened);
        run(field, c.steps);
        const std::string label = std::string("\"") + c.opened + "\" then " + c.steps;
        EXPECT_EQ(field.text(), c.text) << label;
        EXPECT_EQ(field.cursor(), c.cursor) << label;
        EXPECT_EQ(field.selectionFrom(), c.from) << label;
        EXPECT_EQ(field.selectionTo(), c.to) << label;
        EXPECT_EQ(field.hasSelection(), c.from != c.to) << label;
    }
}

TEST(TextFieldTest, SelectAllTakesTheWholeTextAgain) {
    TextField field("21");
    run(field, "{E}{L}");
    field.selectAll();
    EXPECT_EQ(field.selectionFrom(), 0u);
    EXPECT_EQ(field.selectionTo(), 2u);
    run(field, "3");
    EXPECT_EQ(field.text(), "3");
}

struct NumberCase {
    const char* typed;
    bool good;
    float value;
    // The reason given for a bad one.
    const char* problem;
};

const std::vector<NumberCase> numberCases = {
    {"0.75", true, 0.75f, ""},
    {"-1e-3", true, -1e-3f, ""},
    {"21", true, 21.0f, ""},
    {"+2", true, 2.0f, ""},
    {"1e400", false, 0.0f, "is too large for a 32-bit float"},
    {"1e39", false, 0.0f, "is too large for a 32-bit float"},
    {"1e-40", false, 0.0f, "is too small for a 32-bit float (write 0 for zero)"},
    {"nan", false, 0.0f, "is not finite"},
    {"inf", false, 0.0f, "is not finite"},
    {"0.60.75", false, 0.0f, "is not a number"},
    {"", false, 0.0f, "is not a number"},
    {" 1", false, 0.0f, "is not a number"},
    {"1 ", false, 0.0f, "is not a number"},
    {"-", false, 0.0f, "is not a number"},
};

TEST(TextFieldTest, ReadsTheWholeTextAsAFiniteFloat) {
    for (const NumberCase& c : numberCases) {
        // Typed into a field that opened holding another number, as the author does.
        TextField field("0.6");
        if (*c.typed == '\0') field.press(Key::Backspace);
        for (const char* p = c.typed; *p; ++p) field.type(*p);
        ASSERT_EQ(field.text(), c.typed);
        const ScoreNumberReading read = field.number();
        EXPECT_EQ(read.value.has_value(), c.good) << "\"" << c.typed << "\"";
        if (c.good && read.value) {
            EXPECT_EQ(*read.value, c.value) << "\"" << c.typed << "\"";
        }
        EXPECT_EQ(read.problem, c.problem) << "\"" << c.typed << "\"";
    }
}

}  // namespace
