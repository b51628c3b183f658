/*
 * Checks the slider's drag behaviour, its label text, and a column of sliders driven through the
 * root element. A button event carries no position, so the slider judges a press by the last
 * cursor position it was given; onCursorPos must come first. A press inside the inset rect stores
 * the starting x and value, and later motion computes the new value from those two, not from the
 * previous value. The result is the start value plus the distance moved over the width, times the
 * range from low to high, clamped to that range. In the column, cursor events reach only the
 * slider whose band holds the cursor, while a release reaches them all.
 */
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "ui/ui.h"

// The UI repeats GLFW's mouse codes instead of including its header; they must agree.
static_assert(UiMouseButtonLeft == GLFW_MOUSE_BUTTON_LEFT);
static_assert(UiActionPress == GLFW_PRESS);
static_assert(UiActionRelease == GLFW_RELEASE);

// Elements are referred to by pointer and owned in one place; copies would double-delete.
static_assert(!std::is_copy_constructible_v<UiElement> && !std::is_copy_assignable_v<UiElement>);
static_assert(!std::is_copy_constructible_v<UiSlider> && !std::is_copy_assignable_v<UiSlider>);
static_assert(!std::is_copy_constructible_v<Ui> && !std::is_copy_assignable_v<Ui>);
// Needed wherever a derived element is deleted through a UiElement pointer, which is undefined
// behaviour without a virtual destructor.
static_assert(std::has_virtual_destructor_v<UiElement>);

namespace {

// A test-name-safe spelling of a coordinate.
std::string signedName(int v) { return v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v); }

// Acts at the position last passed to onCursorPos, so a test must place the cursor before calling
// this.
void press(UiSlider& s, int button = GLFW_MOUSE_BUTTON_LEFT) { s.onMouseButton(button, GLFW_PRESS, 0); }
void release(UiSlider& s, int button = GLFW_MOUSE_BUTTON_LEFT) { s.onMouseButton(button, GLFW_RELEASE, 0); }

// The all-zero size hint is what makes a box treat the slider as flexible. The drag start fields
// hold zeros until a press is accepted.
TEST(UiSlider, StartsIdleAtOneHalfAndFlexible) {
    UiSlider s;
    EXPECT_EQ(s.value, 0.5f);
    EXPECT_EQ(s.dragStartValue, 0.0f);
    EXPECT_EQ(s.cursorX, 0);
    EXPECT_EQ(s.cursorY, 0);
    EXPECT_EQ(s.dragStartX, 0);
    EXPECT_FALSE(s.dragging);
    EXPECT_EQ(s.getSizeHint(), UiRect{});
    EXPECT_EQ(s.innerRect, UiRect{});
}

// ---------------------------------------------------------------------------------------
// Dragging a slider 200 pixels wide, pressed at x = 100 with value 0.5.

struct DragCase {
    int toX;
    int toY;
    float expected;
};

void PrintTo(const DragCase& c, std::ostream* out) {
    *out << "to (" << c.toX << ", " << c.toY << ") -> " << c.expected;
}

class SliderDrag : public ::testing::TestWithParam<DragCase> {};

// Pressing alone must not move the value; it only records x = 100 and 0.5 as the base for the
// motion that follows.
TEST_P(SliderDrag, MovesRelativeToThePressPointAndClamps) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.onCursorPos(100, 10);
    press(s);
    ASSERT_TRUE(s.dragging);
    EXPECT_EQ(s.dragStartX, 100);
    EXPECT_EQ(s.dragStartValue, 0.5f);
    s.onCursorPos(GetParam().toX, GetParam().toY);
    // Compared with a tolerance of a few units in the last place, because the division and
    // addition round.
    EXPECT_FLOAT_EQ(s.value, GetParam().expected);
    EXPECT_EQ(s.cursorX, GetParam().toX);
    EXPECT_EQ(s.cursorY, GetParam().toY);
}

INSTANTIATE_TEST_SUITE_P(Moves, SliderDrag,
                         ::testing::Values(DragCase{100, 10, 0.5f}, DragCase{150, 10, 0.75f}, DragCase{101, 10, 0.505f},
                                           DragCase{60, 10, 0.3f}, DragCase{199, 10, 0.995f},
                                           DragCase{200, 10, 1.0f}, DragCase{350, 10, 1.0f}, DragCase{0, 10, 0.0f},
                                           DragCase{-400, 10, 0.0f},
                                           // The vertical position plays no part while dragging.
                                           DragCase{150, 5000, 0.75f}, DragCase{150, -300, 0.75f}),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             // Test names may not contain a minus sign and must be unique. The y
                             // coordinate is included because x = 150 occurs in three cases.
                             return "To" + signedName(info.param.toX) + "x" + signedName(info.param.toY);
                         });

// With a range, the slider's width spans it: a slider for values 0 to 5, 200 pixels wide,
// pressed at x = 100 with value 2.4.
TEST(UiSlider, ARangeSpansTheWidthAndClampsAtItsEnds) {
    // A full width is worth 5 here, so 40 pixels add 40 / 200 * 5 = 1, taking 2.4 to 3.4. At x =
    // 300 the raw result is 7.4 and at -100 it is -2.6, which clamp to 5 and 0.
    const struct {
        int toX;
        float expected;
    } cases[] = {{100, 2.4f}, {140, 3.4f}, {60, 1.4f}, {200, 4.9f}, {300, 5.0f}, {-100, 0.0f}};
    for (const auto& c : cases) {
        // A fresh slider for each case, so that every drag starts from 2.4 and not from where the
        // previous one ended.
        UiSlider s;
        s.low = 0.0f;
        s.high = 5.0f;
        s.value = 2.4f;
        s.setGeometry(0, 0, 200, 20);
        s.onCursorPos(100, 10);
        press(s);
        s.onCursorPos(c.toX, 10);
        EXPECT_FLOAT_EQ(s.value, c.expected) << "to x " << c.toX;
    }
    // A range below zero: -2 to 1, dragged left past its low end.
    UiSlider s;
    s.low = -2.0f;
    s.high = 1.0f;
    s.value = 0.0f;
    s.setGeometry(0, 0, 300, 20);
    s.onCursorPos(150, 10);
    press(s);
    // The range is 3 wide, so -100 of 300 pixels moves the value from 0 to -1. The next motion
    // would give -6.5 and stops at the low end.
    s.onCursorPos(50, 10);
    EXPECT_FLOAT_EQ(s.value, -1.0f);
    s.onCursorPos(-500, 10);
    EXPECT_FLOAT_EQ(s.value, -2.0f);
}

TEST(UiSlider, CursorWithoutDragOnlyRemembersThePosition) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.onCursorPos(170, 4);
    EXPECT_EQ(s.value, 0.5f);
    EXPECT_EQ(s.cursorX, 170);
    EXPECT_EQ(s.cursorY, 4);
}

// Motion after the release leaves 0.75 alone but still updates the cursor position. The second
// press therefore starts at x = 20, and moving to 40 adds 20 / 200 to reach 0.85.
TEST(UiSlider, ValueOutlivesTheDragAndTheNextDragStartsFromIt) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.onCursorPos(100, 10);
    press(s);
    s.onCursorPos(150, 10);
    release(s);
    EXPECT_FALSE(s.dragging);
    s.onCursorPos(20, 10);
    EXPECT_FLOAT_EQ(s.value, 0.75f);
    press(s);
    s.onCursorPos(40, 10);
    EXPECT_FLOAT_EQ(s.value, 0.85f);
}

// ---------------------------------------------------------------------------------------
// Where a press counts: inner rect (10, 20, 50, 30) less its outermost pixels, that is
// x in [11, 58] and y in [21, 48].

struct PressCase {
    int x;
    int y;
    bool drags;
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << "(" << c.x << ", " << c.y << ")" << (c.drags ? " drags" : " does not drag");
}

class SliderPress : public ::testing::TestWithParam<PressCase> {};

// A refused press must leave the drag start fields untouched as well as the dragging flag.
TEST_P(SliderPress, CountsOnlyInsideTheInsetRect) {
    UiSlider s;
    s.setGeometry(10, 20, 50, 30);
    s.onCursorPos(GetParam().x, GetParam().y);
    press(s);
    EXPECT_EQ(s.dragging, GetParam().drags);
    if (!GetParam().drags) {
        EXPECT_EQ(s.dragStartX, 0);
        EXPECT_EQ(s.dragStartValue, 0.0f);
    }
}

// The rect covers x from 10 to 59 and y from 20 to 49, so 59 and 49 are its last column and row
// and are excluded, while 60 and 50 already lie outside it. The first two points are opposite
// corners of the accepted area.
INSTANTIATE_TEST_SUITE_P(Points, SliderPress,
                         ::testing::Values(PressCase{11, 21, true}, PressCase{58, 48, true}, PressCase{30, 30, true},
                                           PressCase{10, 30, false},  // left column
                                           PressCase{59, 30, false},  // right column
                                           PressCase{30, 20, false},  // top row
                                           PressCase{30, 49, false},  // bottom row
                                           PressCase{60, 30, false}, PressCase{30, 50, false},
                                           PressCase{0, 0, false}, PressCase{1000, 30, false}),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                             return "At" + signedName(info.param.x) + "x" + signedName(info.param.y);
                         });

// A slider narrower or lower than 3 pixels has no inset pixel at all.
TEST(UiSlider, SliversNeverStartADrag) {
    // Zero and negative sizes are included because shrinking layouts can produce them.
    const std::vector<std::pair<int, int>> sizes = {{2, 20}, {1, 20}, {0, 20}, {-4, 20}, {200, 2},
                                                    {200, 1}, {200, 0}, {200, -3}, {2, 2}};
    for (auto [w, h] : sizes) {
        // The scan covers the largest of these sizes plus a few pixels around it, so no position
        // is left where a sliver could accept a press.
        for (int x = -3; x <= 205; ++x) {
            for (int y = -3; y <= 23; ++y) {
                // A new slider for every pixel keeps a drag started at one position from showing
                // up at another.
                UiSlider s;
                s.setGeometry(0, 0, w, h);
                s.onCursorPos(x, y);
                press(s);
                // Fatal, so the first failing pixel ends the test instead of flooding the output
                // with thousands of messages.
                ASSERT_FALSE(s.dragging) << w << "x" << h << " at " << x << "," << y;
            }
        }
    }
    // At 3 by 3 exactly one pixel remains after the outermost ones are removed, namely (1, 1).
    // This shows that the sizes above fail because of their size alone.
    UiSlider smallest;
    smallest.setGeometry(0, 0, 3, 3);
    smallest.onCursorPos(1, 1);
    press(smallest);
    EXPECT_TRUE(smallest.dragging);
}

// ---------------------------------------------------------------------------------------
// Buttons and actions

TEST(UiSlider, OtherButtonsNeitherStartNorEndADrag) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.onCursorPos(100, 10);
    for (int button : {GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_MOUSE_BUTTON_4}) {
        press(s, button);
        EXPECT_FALSE(s.dragging) << button;
    }
    // With a left-button drag now running, releases of the other buttons must leave it alone.
    press(s);
    ASSERT_TRUE(s.dragging);
    for (int button : {GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_MOUSE_BUTTON_4}) {
        release(s, button);
        EXPECT_TRUE(s.dragging) << button;
    }
}

// Both actions are tried twice, first while idle and then during a drag, since they must neither
// start nor end one. The value 7 stands for an action the slider does not know.
TEST(UiSlider, RepeatAndUnknownActionsAreIgnored) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.onCursorPos(100, 10);
    s.onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_REPEAT, 0);
    s.onMouseButton(GLFW_MOUSE_BUTTON_LEFT, 7, 0);
    EXPECT_FALSE(s.dragging);
    press(s);
    s.onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_REPEAT, 0);
    s.onMouseButton(GLFW_MOUSE_BUTTON_LEFT, 7, 0);
    EXPECT_TRUE(s.dragging);
}

TEST(UiSlider, ModifiersDoNotMatter) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.onCursorPos(100, 10);
    s.onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL);
    EXPECT_TRUE(s.dragging);
    s.onMouseButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, GLFW_MOD_ALT);
    EXPECT_FALSE(s.dragging);
}

// The motion to -900 would give 0.5 - 1000 / 200 = -4.5 and clamps to 0. If the release had been
// missed, the later move to 150 would raise the value to 0.75.
TEST(UiSlider, ReleaseEndsTheDragWhereverTheCursorIs) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.onCursorPos(100, 10);
    press(s);
    s.onCursorPos(-900, 900);
    release(s);
    EXPECT_FALSE(s.dragging);
    s.onCursorPos(150, 10);
    EXPECT_FLOAT_EQ(s.value, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Values written by the owner

TEST(UiSlider, OwnerWriteDuringADragIsOverwrittenByTheNextMotion) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.onCursorPos(100, 10);
    press(s);
    s.value = 0.1f;
    s.onCursorPos(120, 10);
    EXPECT_FLOAT_EQ(s.value, 0.6f);
}

// The press takes whatever value holds at that moment, so the result is 0.2 + 50 / 200 = 0.45.
TEST(UiSlider, DragStartsFromTheValueTheOwnerWrote) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.value = 0.2f;
    s.onCursorPos(100, 10);
    press(s);
    EXPECT_FLOAT_EQ(s.dragStartValue, 0.2f);
    s.onCursorPos(150, 10);
    EXPECT_FLOAT_EQ(s.value, 0.45f);
}

// Neither plain cursor motion nor the press clamps. The first drag motion computes 1.5 - 1 / 200 =
// 1.495 and clamps it to exactly 1, hence the exact comparison.
TEST(UiSlider, OwnerValuesOutOfRangeStayUntilADragMotion) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.value = 1.5f;
    s.onCursorPos(100, 10);
    EXPECT_EQ(s.value, 1.5f);
    press(s);
    EXPECT_EQ(s.value, 1.5f);
    s.onCursorPos(99, 10);
    EXPECT_EQ(s.value, 1.0f);
}

// Comparisons with NaN are false, so a clamp that tested only for below low and above high would
// let it through. The stored start value stays NaN for the whole drag, which is why moving to 190
// still gives 0.
TEST(UiSlider, NotANumberClampsToZero) {
    UiSlider s;
    s.setGeometry(0, 0, 200, 20);
    s.value = std::numeric_limits<float>::quiet_NaN();
    s.onCursorPos(100, 10);
    press(s);
    EXPECT_TRUE(std::isnan(s.dragStartValue));
    s.onCursorPos(100, 10);
    EXPECT_EQ(s.value, 0.0f);
    s.onCursorPos(190, 10);
    EXPECT_EQ(s.value, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Label

struct LabelCase {
    float value;
    std::string expected;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.expected; }

class SliderLabel : public ::testing::TestWithParam<LabelCase> {};

// The default stream format keeps six significant digits, drops trailing zeros and switches to
// exponents for tiny values. The label shows the value as stored, so 1.5 appears unclamped.
TEST_P(SliderLabel, WritesTheValueInTheDefaultFloatFormat) {
    UiSlider s;
    s.value = GetParam().value;
    EXPECT_EQ(s.labelText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, SliderLabel,
                         ::testing::Values(LabelCase{0.5f, "value: 0.5"}, LabelCase{1.0f / 3.0f, "value: 0.333333"},
                                           LabelCase{1.0f, "value: 1"}, LabelCase{0.0f, "value: 0"},
                                           LabelCase{0.75f, "value: 0.75"}, LabelCase{1.5f, "value: 1.5"},
                                           LabelCase{0.1f, "value: 0.1"}, LabelCase{1e-7f, "value: 1e-07"},
                                           LabelCase{-0.25f, "value: -0.25"}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) { return "Case" + std::to_string(info.index); });

TEST(UiSlider, InitialLabelReadsOneHalf) { EXPECT_EQ(UiSlider().labelText(), "value: 0.5"); }

// With a caption the label names the channel and rounds the value to two decimals.
class CaptionedSliderLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(CaptionedSliderLabel, NamesTheChannelAndRoundsTheValue) {
    UiSlider s;
    s.caption = "A0 travel";
    s.value = GetParam().value;
    EXPECT_EQ(s.labelText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, CaptionedSliderLabel,
                         ::testing::Values(LabelCase{0.42f, "A0 travel 0.42"}, LabelCase{0.5f, "A0 travel 0.50"},
                                           LabelCase{1.0f / 3.0f, "A0 travel 0.33"}, LabelCase{0.0f, "A0 travel 0.00"},
                                           LabelCase{4.7f, "A0 travel 4.70"}, LabelCase{-2.0f, "A0 travel -2.00"},
                                           LabelCase{0.999f, "A0 travel 1.00"}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------------------
// The slider column as the application drives it

class SliderColumn : public ::testing::Test {
protected:
    // A height of 240 over twelve flexible sliders gives each 20 pixels, so slider i covers y from
    // 20 * i up to, but not including, 20 * i + 20.
    SliderColumn() {
        for (int i = 0; i < 12; ++i) root.addSlider();
        root.setGeometry(0, 0, 200, 240);
    }

    // Takes doubles, as GLFW reports cursor positions, and truncates them: (100.9, 50.7) arrives
    // as (100, 50).
    void moveTo(double x, double y) {
        root.clearMark();
        root.updateHover();
        root.onCursorPos(static_cast<int>(x), static_cast<int>(y));
    }
    void button(int action) { root.onMouseButton(GLFW_MOUSE_BUTTON_LEFT, action, 0); }

    Ui root;
};

// Both lists hold the same pointers: children serves layout and event routing, while sliders gives
// access to the values without a cast.
TEST_F(SliderColumn, AddSliderAppendsToBothListsInOrder) {
    Ui fresh;
    UiSlider* first = fresh.addSlider();
    UiSlider* second = fresh.addSlider();
    EXPECT_EQ(fresh.sliders, (std::vector<UiSlider*>{first, second}));
    EXPECT_EQ(fresh.children, (std::vector<UiElement*>{first, second}));
    // Nothing is laid out until the owner sets the root's geometry.
    EXPECT_EQ(second->rect, UiRect{});
    EXPECT_EQ(second->value, 0.5f);
}

// y = 50 falls in the band from 40 to 60, which is index 2, and y = 55 stays within it. The
// truncated x positions are 100 and 150, so the value gains 50 / 200.
TEST_F(SliderColumn, DraggingTheThirdSliderChangesOnlyIt) {
    moveTo(100.9, 50.7);
    EXPECT_EQ(root.hovered, 2);
    button(GLFW_PRESS);
    moveTo(150.2, 55.0);
    button(GLFW_RELEASE);
    for (std::size_t i = 0; i < root.sliders.size(); ++i) {
        EXPECT_FLOAT_EQ(root.sliders[i]->value, i == 2 ? 0.75f : 0.5f) << i;
        EXPECT_FALSE(root.sliders[i]->dragging) << i;
    }
}

// Routing ignores x, so the second slider is hovered and receives the cursor position. It is the
// slider's own check against its inset rect that refuses the press.
TEST_F(SliderColumn, PressFarRightOfTheColumnStartsNoDrag) {
    moveTo(600, 30);
    EXPECT_EQ(root.hovered, 1);
    EXPECT_EQ(root.sliders[1]->cursorX, 600);
    button(GLFW_PRESS);
    EXPECT_FALSE(root.sliders[1]->dragging);
}

// y = 240 is the first position past the last band. The move there resets the hovered index, so
// the press does not reach the slider hovered before.
TEST_F(SliderColumn, PressBelowTheColumnIsIgnored) {
    moveTo(100, 10);
    moveTo(100, 240);
    button(GLFW_PRESS);
    for (UiSlider* s : root.sliders) EXPECT_FALSE(s->dragging);
}

// Leaving the slider's band ends its cursor updates; the release must still end its drag,
// or the slider would keep following the cursor later with no button held.
TEST_F(SliderColumn, ReleaseAfterLeavingTheBandEndsTheDrag) {
    for (double releaseY : {70.0, 400.0}) {  // over the next slider, below the column
        moveTo(100, 50);
        button(GLFW_PRESS);
        moveTo(140, 55);
        // The cursor is now outside the third slider's band, so x = 180 never reaches it. Its
        // value stays at 0.5 + 40 / 200 = 0.7 instead of rising to 0.9.
        moveTo(180, releaseY);
        button(GLFW_RELEASE);
        EXPECT_FALSE(root.sliders[2]->dragging) << releaseY;
        EXPECT_FLOAT_EQ(root.sliders[2]->value, 0.7f) << releaseY;
        // Returns to the same slider with no button held. A drag still running would pull the
        // value down to 0 here.
        moveTo(0, 50);
        EXPECT_FLOAT_EQ(root.sliders[2]->value, 0.7f) << releaseY;
        // Restores the starting value so that the second pass expects the same 0.7.
        root.sliders[2]->value = 0.5f;
    }
}

}  // namespace
