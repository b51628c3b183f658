// The help's text and layout, GL-free: it lists every key of the editor from the key table
// under its group's title, and its columns hold every line in the default window.
#include "editor/overlay/helpoverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The first test looks up each editor key in the list from editorHelpLines. The second cuts that
// list with helpColumns at the row count of the default window's HelpBox, then joins the columns
// again and compares them with the list through sameLine. The parameterised cases give helpColumns
// made-up titles and rows, where only the column sizes matter.
bool sameLine(const HelpLine& a, const HelpLine& b) { return a.title == b.title && a.keys == b.keys && a.text == b.text; }

TEST(HelpOverlay, ListsEveryKeyOfTheEditorUnderItsGroupsTitle) {
    const std::vector<HelpLine> lines = editorHelpLines();
    // Counts the editor's table entries. Finding each one in the help would not notice an
    // additional line, nor two equal entries sharing one line, so this total is compared with the
    // help's untitled lines afterwards.
    size_t rows = 0;
    for (const KeyEntry& entry : keyTable()) {
        if (entry.program != KeyProgram::Editor) continue;
        ++rows;
        const auto row = std::find_if(lines.begin(), lines.end(), [&](const HelpLine& line) {
            return !line.title && line.keys == keyLabel(entry) && line.text == entry.effect;
        });
        ASSERT_TRUE(row != lines.end()) << keyLabel(entry) << " " << entry.effect << " is not in the help";
        // The nearest title above the row is its group's.
        const auto title = std::find_if(std::make_reverse_iterator(row), lines.rend(),
                                        [](const HelpLine& line) { return line.title; });
        ASSERT_TRUE(title != lines.rend()) << keyLabel(entry) << " comes before any title";
        EXPECT_EQ(title->text, keyGroupTitle(entry.group)) << keyLabel(entry);
    }
    // Nothing but the table's keys and their titles.
    EXPECT_EQ(static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                                 [](const HelpLine& line) { return !line.title; })),
              rows);
    // The playback's keys are not the editor's.
    for (const HelpLine& line : lines) EXPECT_NE(line.text, "pause or resume the show clock");
}

TEST(HelpOverlay, TheDefaultWindowHoldsEveryLineInTwoColumns) {
    const HelpBox box = HelpBox::inWindow(1280.0f, 720.0f);
    const std::vector<HelpLine> lines = editorHelpLines();
    const std::vector<std::vector<HelpLine>> columns = helpColumns(lines, box.rowsPerColumn());
    EXPECT_LE(columns.size(), 2u);
    std::vector<HelpLine> flat;
    for (const std::vector<HelpLine>& column : columns) {
        EXPECT_LE(column.size(), box.rowsPerColumn());
        // An empty column has no back(), so the test has to stop here before the next check reads
        // it.
        ASSERT_FALSE(column.empty());
        EXPECT_FALSE(column.back().title) << column.back().text << " ends a column";
        flat.insert(flat.end(), column.begin(), column.end());
    }
    // std::equal takes its length from flat alone and would read past the end of lines if flat
    // were longer, so the sizes have to agree first.
    ASSERT_EQ(flat.size(), lines.size());
    EXPECT_TRUE(std::equal(flat.begin(), flat.end(), lines.begin(), sameLine));
    EXPECT_TRUE(box.contains(640.0, 360.0));
    EXPECT_LE(box.x + box.w, 1280.0f);
    EXPECT_LE(box.y + box.h, 720.0f);
}

struct ColumnCase {
    std::vector<bool> titles;  // one line each: a title or a row
    size_t rows;
    std::vector<size_t> sizes;  // lines per column
};

// GoogleTest prints a case's parameter through this: {true, false, false} with 3 rows reads "Tkk
// in columns of 3".
void PrintTo(const ColumnCase& c, std::ostream* out) {
    for (bool title : c.titles) *out << (title ? 'T' : 'k');
    *out << " in columns of " << c.rows;
}

class HelpColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(HelpColumns, CutWhereAColumnIsFullAndNeverAfterATitle) {
    std::vector<HelpLine> lines;
    for (size_t i = 0; i < GetParam().titles.size(); ++i)
        lines.push_back({GetParam().titles[i], "k", std::to_string(i)});
    std::vector<size_t> sizes;
    for (const std::vector<HelpLine>& column : helpColumns(lines, GetParam().rows)) sizes.push_back(column.size());
    EXPECT_EQ(sizes, GetParam().sizes);
}

// T k T k in 3 rows gives 2, 2: the second title would be the last line of the first column, so it
// moves on with its row. With one row a title cannot avoid ending its column, and zero rows cut
// the list just as one does.
INSTANTIATE_TEST_SUITE_P(Cases, HelpColumns,
                         ::testing::Values(ColumnCase{{}, 3, {}}, ColumnCase{{true, false, false}, 3, {3}},
                                           ColumnCase{{true, false, false, false}, 3, {3, 1}},
                                           ColumnCase{{true, false, true, false}, 3, {2, 2}},
                                           ColumnCase{{true, false, false, true, false}, 2, {2, 1, 2}},
                                           ColumnCase{{true, false}, 1, {1, 1}},
                                           ColumnCase{{true, false}, 0, {1, 1}}));

}  // namespace
