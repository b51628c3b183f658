/*
 * Checks how the UI's vertical box places children, finds the one under a point, and passes events
 * down to them. Geometry flows from setGeometry through the margins to the inner rect, which is
 * then divided among the children according to their size hints. Cursor events pick a child by its
 * vertical band and store its index in hovered, and later button presses rely on that index.
 * Recording elements append what they receive to a shared journal, so the tests can compare the
 * order of calls as well as the resulting state. The last group checks how pointer presence turns
 * into enter and leave hooks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "recordingelement.h"
#include "ui/ui.h"

// Declared at global scope beside UiRect so that argument-dependent lookup finds it from inside
// gtest, and a failed comparison prints coordinates.
std::ostream& operator<<(std::ostream& out, const UiRect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

namespace {

// ---------------------------------------------------------------------------------------
// Geometry

TEST(UiElementGeometry, NewElementIsAllZero) {
    UiElement e;
    EXPECT_EQ(e.rect, UiRect{});
    EXPECT_EQ(e.sizeHint, UiRect{});
    EXPECT_EQ(e.innerRect, UiRect{});
    EXPECT_EQ(e.marginLeft + e.marginTop + e.marginRight + e.marginBottom, 0);
    EXPECT_FALSE(e.marked);
    EXPECT_EQ(e.getSizeHint(), UiRect{});
}

// The inner rect starts at 10 + 2 and 20 + 3 and loses both margins per axis: 100 - 2 - 4 = 94
// wide, 50 - 3 - 5 = 42 high. The single journal entry shows that one setGeometry call causes
// exactly one layout.
TEST(UiElementGeometry, SetGeometryTakesTheMarginsOffAndLaysOut) {
    Journal journal;
    RecordingElement e(journal, "e");
    e.marginLeft = 2;
    e.marginTop = 3;
    e.marginRight = 4;
    e.marginBottom = 5;
    e.setGeometry(10, 20, 100, 50);
    EXPECT_EQ(e.rect, (UiRect{10, 20, 100, 50}));
    EXPECT_EQ(e.innerRect, (UiRect{12, 23, 94, 42}));
    EXPECT_EQ(journal, Journal{"e layout"});
}

// One layout case: the box geometry and margins, the children's size hints (an all-zero
// hint makes a flexible child, created as a slider of a real root) and the expected rects.
struct LayoutCase {
    std::string name;
    UiRect box;
    int margin;  // on all four sides
    // With 0, fixed children shrink when their hints exceed the box; with 1 they keep their hinted
    // heights and may run past its end.
    int sizePolicy;
    // Both lists are in child order and must have the same length, since entry i of one describes
    // the same child as entry i of the other.
    std::vector<UiRect> hints;
    std::vector<UiRect> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// All-zero hints, so the test creates twelve sliders that share the height equally.
std::vector<UiRect> twelveFlexible() { return std::vector<UiRect>(12, UiRect{}); }

// A height of 240 over twelve flexible children gives 20 each with no remainder.
std::vector<UiRect> twelveBands() {
    std::vector<UiRect> rects;
    for (int i = 0; i < 12; ++i) rects.push_back({0, 20 * i, 200, 20});
    return rects;
}

// One pixel over twelve children is 0 each by integer division, and the last child takes the
// remaining 1. Since the earlier heights are 0, y stays at -1 throughout.
std::vector<UiRect> twelveShrunk() {
    std::vector<UiRect> rects(11, UiRect{-1, -1, 1, 0});
    rects.push_back({-1, -1, 1, 1});
    return rects;
}

class VBoxLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

// Builds the children from the hints, lays the box out once and compares each rect. Sliders come
// from the root itself, while fixed children are plain elements that the test owns.
TEST_P(VBoxLayoutCases, PlacesEveryChild) {
    const LayoutCase& c = GetParam();
    Ui root;
    std::vector<std::unique_ptr<UiElement>> fixed;
    for (const UiRect& hint : c.hints) {
        if (hint == UiRect{}) {
            root.addSlider();
        } else {
            // The vector keeps ownership and the root gets only the raw pointer. Growth of the
            // vector moves the unique_ptrs but not the elements, so pointers already stored in
            // root.children stay valid.
            fixed.push_back(std::make_unique<UiElement>());
            fixed.back()->sizeHint = hint;
            root.children.push_back(fixed.back().get());
        }
    }
    // Margins and policy must be set before setGeometry, because that call performs the layout
    // with the values it finds.
    root.marginLeft = root.marginTop = root.marginRight = root.marginBottom = c.margin;
    root.sizePolicy = c.sizePolicy;
    root.setGeometry(c.box.x, c.box.y, c.box.w, c.box.h);

    // Fatal on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(root.children.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(root.children[i]->rect, c.expected[i]) << "child " << i;
        // Children have no margins, so they are drawn over their whole rect.
        EXPECT_EQ(root.children[i]->innerRect, c.expected[i]) << "child " << i;
    }
}

// The space left is the inner height minus the hinted heights. If positive it is divided among
// flexible children, the last one taking the rounding remainder: 7 over two gives 3 and 4. If
// negative under policy 0, the fixed children share the deficit: for 31 over three hints of 20 it
// is -29, so -9, -9 and -11 give heights 11, 11 and 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, VBoxLayoutCases,
    ::testing::Values(
        LayoutCase{"TwelveSlidersInEditingColumn", {0, 0, 200, 240}, 0, 0, twelveFlexible(), twelveBands()},
        LayoutCase{"TwelveSlidersShrunkOutOfSight", {-1, -1, 1, 1}, 0, 0, twelveFlexible(), twelveShrunk()},
        LayoutCase{"SevenOverTwoFlexible", {0, 0, 50, 7}, 0, 0, {{}, {}}, {{0, 0, 50, 3}, {0, 3, 50, 4}}},
        LayoutCase{"FixedShrinkToFit",
                   {0, 0, 80, 60},
                   0,
                   0,
                   {{0, 0, 0, 30}, {0, 0, 0, 30}, {0, 0, 0, 30}},
                   {{0, 0, 80, 20}, {0, 20, 80, 20}, {0, 40, 80, 20}}},
        LayoutCase{"FixedKeepHintsWithPolicyOne",
                   {0, 0, 80, 60},
                   0,
                   1,
                   {{0, 0, 0, 30}, {0, 0, 0, 30}, {0, 0, 0, 30}},
                   {{0, 0, 80, 30}, {0, 30, 80, 30}, {0, 60, 80, 30}}},
        LayoutCase{"ThirtyOneOverThreeFixed",
                   {0, 0, 80, 31},
                   0,
                   0,
                   {{0, 0, 0, 20}, {0, 0, 0, 20}, {0, 0, 0, 20}},
                   {{0, 0, 80, 11}, {0, 11, 80, 11}, {0, 22, 80, 9}}},
        // Fixed children never grow: the space left over goes to the flexible ones.
        LayoutCase{"MixedWithRoomToSpare",
                   {5, 5, 30, 40},
                   0,
                   0,
                   {{0, 0, 0, 10}, {}, {0, 0, 0, 5}, {}},
                   {{5, 5, 30, 10}, {5, 15, 30, 12}, {5, 27, 30, 5}, {5, 32, 30, 13}}},
        // Overflow: flexible children get nothing and the fixed ones shrink.
        LayoutCase{"MixedOverflowing",
                   {0, 0, 30, 50},
                   0,
                   0,
                   {{0, 0, 0, 30}, {}, {0, 0, 0, 30}},
                   {{0, 0, 30, 25}, {0, 25, 30, 0}, {0, 25, 30, 25}}},
        // A hint with only x, y or w set still makes the child fixed (at its height 0).
        LayoutCase{"HintWithoutHeightIsFixed",
                   {0, 0, 30, 10},
                   0,
                   0,
                   {{0, 0, 7, 0}, {}, {3, 0, 0, 0}},
                   {{0, 0, 30, 0}, {0, 0, 30, 10}, {0, 10, 30, 0}}},
        // R = -13, adj = -4, lastAdj = -5.
        LayoutCase{"LargeOverflowShrinksByEqualParts",
                   {0, 0, 30, 2},
                   0,
                   0,
                   {{0, 0, 0, 5}, {0, 0, 0, 5}, {0, 0, 0, 5}},
                   {{0, 0, 30, 1}, {0, 1, 30, 1}, {0, 2, 30, 0}}},
        // Shrinking is not clamped: R = -62, adj = -20, lastAdj = -22 takes the small last
        // child below zero.
        LayoutCase{"ShrinkingIsNotClamped",
                   {0, 0, 30, 0},
                   0,
                   0,
                   {{0, 0, 0, 30}, {0, 0, 0, 30}, {0, 0, 0, 2}},
                   {{0, 0, 30, 10}, {0, 10, 30, 10}, {0, 20, 30, -20}}},
        LayoutCase{"ChildrenFillTheInnerRect", {10, 20, 100, 50}, 4, 0, {{}, {}}, {{14, 24, 92, 21}, {14, 45, 92, 21}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// The outer box gives top its 10 pixels and inner, which has no hint, the other 20. Laying out
// inner then splits those 20 between a and b, so one call on the outermost box settles the whole
// tree.
TEST(VBoxLayout, NestedBoxesLayOutTheirOwnChildren) {
    UiVBoxLayout outer, inner;
    UiElement top, a, b;
    top.sizeHint = {0, 0, 0, 10};
    inner.children = {&a, &b};
    outer.children = {&top, &inner};
    outer.setGeometry(0, 0, 40, 30);
    EXPECT_EQ(inner.rect, (UiRect{0, 10, 40, 20}));
    EXPECT_EQ(a.rect, (UiRect{0, 10, 40, 10}));
    EXPECT_EQ(b.rect, (UiRect{0, 20, 40, 10}));
}

TEST(VBoxLayout, EmptyBoxDoesNothingButItsDecoration) {
    Journal journal;
    RecordingBox box(journal);
    box.setGeometry(0, 0, 100, 100);
    // A sentinel: childAt must leave the index untouched when it finds nothing.
    std::size_t index = 99;
    EXPECT_FALSE(box.childAt(index, 50, 50));
    EXPECT_EQ(index, 99u);
    box.update();
    box.onCursorPos(50, 50);
    box.onMouseButton(UiMouseButtonLeft, UiActionPress, 0);
    box.onMouseButton(UiMouseButtonLeft, UiActionRelease, 0);
    EXPECT_EQ(box.hovered, -1);
    box.draw(nullptr);
    // Both entries come from the one draw call, which decorates before and after the children even
    // when there are none.
    EXPECT_EQ(journal, (Journal{"box decoration", "box decoration"}));
}

// ---------------------------------------------------------------------------------------
// Hit testing

// Bands of heights 10, 20 and 30 starting at y = 5: [5, 15), [15, 35), [35, 65).
class BandsTest : public ::testing::Test {
protected:
    // The hints add up to exactly the box height of 60, so no child is stretched or shrunk and the
    // bands keep their hinted sizes.
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            parts[i].sizeHint = {0, 0, 0, 10 * (i + 1)};
            box.children.push_back(&parts[i]);
        }
        box.setGeometry(0, 5, 100, 60);
    }
    UiVBoxLayout box;
    UiElement parts[3];
};

struct HitCase {
    int x;
    int y;
    int expected;  // child index, -1 for none
};

void PrintTo(const HitCase& c, std::ostream* out) { *out << "(" << c.x << ", " << c.y << ") -> " << c.expected; }

// Takes the laid-out box from BandsTest and adds only the parameter, so the same SetUp runs afresh
// for every point.
class BandsHit : public BandsTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BandsHit, FindsTheChildByItsBandOnly) {
    const HitCase& c = GetParam();
    std::size_t index = 99;
    const bool hit = box.childAt(index, c.x, c.y);
    // On a miss only the return value counts; the index is compared only after a hit.
    if (c.expected < 0) {
        EXPECT_FALSE(hit);
    } else {
        ASSERT_TRUE(hit);
        EXPECT_EQ(index, static_cast<std::size_t>(c.expected));
    }
}

// Bands are half-open, so y = 14 belongs to the first child and y = 15 to the second. The x
// coordinate is ignored, and a point above the box still counts as the first child; only the end
// of the last band limits the search.
INSTANTIATE_TEST_SUITE_P(Points, BandsHit,
                         ::testing::Values(HitCase{50, 5, 0}, HitCase{50, 14, 0}, HitCase{50, 15, 1},
                                           HitCase{50, 34, 1}, HitCase{50, 35, 2}, HitCase{50, 64, 2},
                                           HitCase{50, 65, -1},     // end of the last band
                                           HitCase{50, 1000, -1},   // far below
                                           HitCase{100000, 20, 1},  // far right, second band
                                           HitCase{-500, 40, 2},    // left of the box
                                           HitCase{50, 4, 0},       // just above the box
                                           HitCase{50, -1000, 0}),  // far above
                         [](const ::testing::TestParamInfo<HitCase>& info) { return "Point" + std::to_string(info.index); });

// ---------------------------------------------------------------------------------------
// Event routing

class RoutingTest : public ::testing::Test {
protected:
    // The journal is declared before the box and the elements because members are initialised in
    // declaration order and these are all handed the journal.
    RoutingTest() : box(journal), a(journal, "a"), b(journal, "b"), c(journal, "c") {
        box.children = {&a, &b, &c};
        // Three flexible children: bands [0, 10), [10, 20), [20, 30).
        box.setGeometry(0, 0, 100, 30);
        // Laying out the box has already written entries, which would otherwise show up at the
        // front of every expected journal.
        journal.clear();
    }

    // The order in which the application delivers one cursor event.
    void moveTo(int x, int y) {
        // The hover update resets hovered to -1 before the cursor position is delivered, so a
        // position that hits no child leaves nothing hovered.
        box.clearMark();
        box.updateHover();
        box.onCursorPos(x, y);
    }

    // Entries of the journal that are neither hover nor mark bookkeeping.
    Journal events() const {
        // Drops entries by substring, whichever element wrote them, so that tests using moveTo can
        // list just the cursor and button events.
        Journal out;
        for (const std::string& entry : journal) {
            if (entry.find("updateHover") == std::string::npos && entry.find("clearMark") == std::string::npos) {
                out.push_back(entry);
            }
        }
        return out;
    }

    Journal journal;
    RecordingBox box;
    RecordingElement a, b, c;
};

// The x of 5000 lies far outside the box, yet y = 15 alone selects b, and the child receives the
// coordinates unchanged.
TEST_F(RoutingTest, CursorReachesTheChildInItsBandAndMakesItHovered) {
    moveTo(5000, 15);
    EXPECT_EQ(box.hovered, 1);
    EXPECT_EQ(events(), Journal{"b cursor 5000 15"});
}

// Button entries read button, action, modifiers. Other buttons and the repeat action 2 are
// forwarded as they come; filtering them is left to the child.
TEST_F(RoutingTest, ButtonsGoToTheHoveredChildOnly) {
    moveTo(5000, 15);
    box.onMouseButton(UiMouseButtonLeft, UiActionPress, 0);
    box.onMouseButton(1, UiActionPress, 4);
    box.onMouseButton(UiMouseButtonLeft, 2, 0);  // repeat
    EXPECT_EQ(events(), (Journal{"b cursor 5000 15", "b button 0 1 0", "b button 1 1 4", "b button 0 2 0"}));
}

// The last band ends at 30, which is already outside. The press that follows must reach no child,
// not even b, which was hovered a move earlier.
TEST_F(RoutingTest, PositionBelowTheLastBandLeavesNothingHovered) {
    moveTo(50, 15);
    moveTo(50, 30);
    EXPECT_EQ(box.hovered, -1);
    journal.clear();
    box.onMouseButton(UiMouseButtonLeft, UiActionPress, 0);
    EXPECT_TRUE(journal.empty());
}

// onCursorPos changes hovered only on a hit. Calling it without updateHover first therefore leaves
// c as the target after the miss at y = 99.
TEST_F(RoutingTest, AMissWithoutHoverUpdateKeepsTheHoveredChild) {
    box.onCursorPos(50, 25);
    box.onCursorPos(50, 99);
    EXPECT_EQ(box.hovered, 2);
    box.onMouseButton(UiMouseButtonLeft, UiActionPress, 0);
    EXPECT_EQ(events(), (Journal{"c cursor 50 25", "c button 0 1 0"}));
}

// hovered is a plain public int, so the box must check it against the child list before indexing.
// The value 3 is the first index past the three children, and -2 is a negative other than the
// usual -1.
TEST_F(RoutingTest, HoveredIndexOutOfRangeIsIgnored) {
    for (int bad : {3, 100, -2}) {
        box.hovered = bad;
        box.onMouseButton(UiMouseButtonLeft, UiActionPress, 0);
    }
    EXPECT_TRUE(journal.empty());
}

// A release must reach whichever child holds a drag, even when the cursor has left it.
TEST_F(RoutingTest, ReleaseReachesEveryChildWhereverTheCursorIs) {
    // The first move hovers a and the second leaves nothing hovered, yet the release is still
    // delivered to all three children in order.
    moveTo(50, 5);
    moveTo(50, 500);
    journal.clear();
    box.onMouseButton(UiMouseButtonLeft, UiActionRelease, 2);
    EXPECT_EQ(journal, (Journal{"a button 0 0 2", "b button 0 0 2", "c button 0 0 2"}));
}

// The visit to the children lets them notice that the pointer has gone, and the box's own hovered
// index is reset in the same call.
TEST_F(RoutingTest, UpdateHoverVisitsEveryChildThenForgetsTheHovered) {
    moveTo(50, 25);
    journal.clear();
    box.updateHover();
    EXPECT_EQ(journal, (Journal{"a updateHover", "b updateHover", "c updateHover"}));
    EXPECT_EQ(box.hovered, -1);
}

TEST_F(RoutingTest, ClearMarkClearsTheBoxAndEveryChild) {
    box.marked = a.marked = b.marked = c.marked = true;
    box.clearMark();
    EXPECT_FALSE(box.marked);
    EXPECT_FALSE(a.marked || b.marked || c.marked);
    EXPECT_EQ(journal, (Journal{"a clearMark", "b clearMark", "c clearMark"}));
}

// Children are drawn between the two decoration calls, so the second decoration comes on top of
// them. update adds no decoration entry.
TEST_F(RoutingTest, UpdateAndDrawVisitChildrenInOrderBetweenDecorations) {
    box.update();
    box.draw(nullptr);
    EXPECT_EQ(journal, (Journal{"a update", "b update", "c update", "box decoration", "a draw", "b draw", "c draw",
                                "box decoration"}));
}

// ---------------------------------------------------------------------------------------
// Hover notifications

class HoverProbe : public UiMouseAwareElement {
public:
    void onMouseEnter() override {
        hooks.push_back("enter");
        // Changes the flag from within the hook, which shows whether updateHover reads inside
        // before or after calling it.
        if (clearInsideOnEnter) inside = false;
    }
    void onMouseLeave() override { hooks.push_back("leave"); }
    Journal hooks;
    bool clearInsideOnEnter = false;
};

// Each updateHover compares inside with wasInside, calls a hook only if they differ, stores inside
// in wasInside and then clears inside. The flag must therefore be raised again before every update
// for as long as the pointer stays; otherwise the next update reports a leave.
TEST(MouseAwareElement, CallsEnterAndLeaveOnChangesOnly) {
    HoverProbe probe;
    // Whether the pointer was found over the element before each updateHover, and the hook
    // that update must call.
    const std::vector<std::pair<bool, std::string>> steps = {
        {false, ""}, {true, "enter"}, {true, ""}, {false, "leave"}, {false, ""}, {true, "enter"}, {false, "leave"}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        probe.hooks.clear();
        probe.inside = steps[i].first;
        probe.updateHover();
        EXPECT_EQ(probe.hooks, steps[i].second.empty() ? Journal{} : Journal{steps[i].second}) << "step " << i;
        EXPECT_EQ(probe.wasInside, steps[i].first) << "step " << i;
        EXPECT_FALSE(probe.inside) << "step " << i;
    }
}

// inside is copied to wasInside after the hook has run. As the hook cleared it, the element is
// remembered as outside, and a later update with inside raised would call enter again.
TEST(MouseAwareElement, RemembersInsideAsTheHookLeftIt) {
    HoverProbe probe;
    probe.clearInsideOnEnter = true;
    probe.inside = true;
    probe.updateHover();
    EXPECT_EQ(probe.hooks, Journal{"enter"});
    EXPECT_FALSE(probe.wasInside);
}

TEST(MouseAwareElement, SlidersNeverRaiseInside) {
    Ui root;
    for (int i = 0; i < 3; ++i) root.addSlider();
    root.setGeometry(0, 0, 100, 30);
    root.clearMark();
    root.updateHover();
    root.onCursorPos(50, 15);
    // This second update would copy a raised inside into wasInside, so checking both flags
    // afterwards shows that the cursor event never set it.
    root.updateHover();
    for (UiSlider* s : root.sliders) {
        EXPECT_FALSE(s->inside);
        EXPECT_FALSE(s->wasInside);
    }
}

}  // namespace
