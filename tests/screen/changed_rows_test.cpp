// What the page is handed of a frame: every row first, then only the runs of changed rows.
#include "screen/changed_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/display.h"

namespace {

using screen::RowRun;

TEST(ChangedRows, EveryRowFirstThenOnlyTheRunsThatChanged) {
    screen::Display display;
    screen::ChangedRows changed;
    EXPECT_EQ(changed.update(display.frame()), (std::vector<RowRun>{{0, 350}}));
    EXPECT_EQ(changed.update(display.frame()), std::vector<RowRun>{});
    // A character in row 2 of the text grid covers picture rows 8 to 15; a pixel on row 349
    // is a run of its own.
    display.locate(2, 1);
    display.set_colour(15);
    display.print_text("X");
    display.set_pixel(0, 349, 14);
    EXPECT_EQ(changed.update(display.frame()), (std::vector<RowRun>{{8, 15}, {349, 350}}));
    EXPECT_EQ(changed.update(display.frame()), std::vector<RowRun>{});
    changed.forget();
    EXPECT_EQ(changed.update(display.frame()), (std::vector<RowRun>{{0, 350}}));
}

}  // namespace
