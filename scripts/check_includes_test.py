#!/usr/bin/env python3
"""The include checker on small made-up trees: each broken rule is found, and a sound tree
passes."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

TABLE = dict(check_includes.LAYERS)


def tree(files):
    """A temporary source tree holding `files` (path -> text)."""
    folder = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(folder.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return folder


SOUND = {
    "text/cp866.h": "#pragma once\n",
    "screen/display.h": '#pragma once\n#include <vector>\n#include "text/cp866.h"\n',
    "screen/services.h": '#pragma once\n#include "screen/display.h"\n',
    "board/question_area.h": "#pragma once\n",
    "board/answer_frame.h": '#pragma once\n#include "screen/services.h"\n',
    "backends/sdl/sdl_backend.h": '#pragma once\n#include "screen/services.h"\n',
    "frontend/frontend.h": '#pragma once\n#include "screen/services.h"\n',
    "frontend/frontend.cpp": '#include "frontend/frontend.h"\n#include "backends/sdl/sdl_backend.h"\n',
    "frontend/zorvo_main.cpp": '#include "game/board.h"\n#include "frontend/frontend.h"\n',
    "game/board.h": '#pragma once\n#include "board/answer_frame.h"\n',
    "editor/widgets.cpp": '#include "board/answer_frame.h"\n',
    "qzb/check.h": '#pragma once\n#include "board/question_area.h"\n#include "text/cp866.h"\n',
    "tests/game/fixture.h": '#pragma once\n#include "support.h"\n#include "backends/sdl/sdl_backend.h"\n',
    "tests/support/support.h": "#pragma once\n",
}


class Rules(unittest.TestCase):
    def problems(self, changes, table=None):
        files = dict(SOUND)
        files.update(changes)
        with tree(files) as root:
            return check_includes.problems(root, table or TABLE)

    def test_a_sound_tree_passes(self):
        self.assertEqual(self.problems({}), [])

    def test_a_cycle_of_headers(self):
        found = self.problems({"screen/display.h": '#pragma once\n#include "screen/services.h"\n'})
        self.assertEqual(found, ["headers include each other in a cycle: "
                                 "screen/display.h -> screen/services.h -> screen/display.h"])

    def test_a_folder_reaching_one_above_it_through_a_header(self):
        found = self.problems({"screen/display.cpp": '#include "screen/services.h"\n',
                               "screen/services.h": '#pragma once\n#include "backends/term/term.h"\n',
                               "backends/term/term.h": "#pragma once\n"})
        self.assertIn("screen/ reaches backends/term/, which is not below it: "
                      "screen/display.cpp -> screen/services.h -> backends/term/term.h", found)

    def test_the_base_tool_reaching_the_display_through_the_board(self):
        found = self.problems({"board/question_area.h": '#pragma once\n#include "screen/display.h"\n'})
        self.assertEqual(found, ["qzb/ reaches screen/, which is not below it: "
                                 "qzb/check.h -> board/question_area.h -> screen/display.h"])

    def test_a_main_outside_the_front_end(self):
        found = self.problems({"game/main.cpp": '#include "frontend/frontend.h"\n'})
        self.assertEqual(found, ["game/ reaches frontend/, which is not below it: "
                                 "game/main.cpp -> frontend/frontend.h"])

    def test_one_back_end_reaching_another(self):
        found = self.problems({"backends/sdl/sdl_backend.cpp": '#include "backends/term/term.h"\n',
                               "backends/term/term.h": "#pragma once\n"})
        self.assertEqual(found, ["backends/sdl/ reaches backends/term/, which is not below it: "
                                 "backends/sdl/sdl_backend.cpp -> backends/term/term.h"])

    def test_the_editor_reaching_the_game(self):
        found = self.problems({"editor/widgets.cpp": '#include "game/board.h"\n'})
        self.assertEqual(found, ["editor/ reaches game/, which is not below it: "
                                 "editor/widgets.cpp -> game/board.h"])

    def test_includes_relative_to_the_file_are_followed(self):
        found = self.problems({"game/rules.h": '#pragma once\n#include "board.h"\n',
                               "game/board.h": '#pragma once\n#include "rules.h"\n'})
        self.assertEqual(found, ["headers include each other in a cycle: game/board.h -> game/rules.h -> game/board.h"])

    def test_a_table_that_is_no_order(self):
        table = dict(TABLE)
        table["text"] = ["screen"]
        found = self.problems({}, table)
        self.assertIn("the layer table puts text/ below itself", found)
        self.assertIn("the layer table puts screen/ below itself", found)


if __name__ == "__main__":
    unittest.main()
