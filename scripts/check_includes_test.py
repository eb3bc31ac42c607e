#!/usr/bin/env python3
"""The include checker on small made-up trees: each broken rule is found, and a sound tree
passes."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402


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
    "screen/display.h": "#pragma once\n#include <vector>\n",
    "screen/services.h": '#pragma once\n#include "screen/display.h"\n',
    "screen/sdl/sdl_backend.h": '#pragma once\n#include "screen/services.h"\n',
    "frontend/frontend.h": '#pragma once\n#include "screen/services.h"\n',
    "frontend/frontend.cpp": '#include "frontend/frontend.h"\n#include "screen/sdl/sdl_backend.h"\n',
    "game/board.h": '#pragma once\n#include "screen/services.h"\n',
    "game/main.cpp": '#include "game/board.h"\n#include "frontend/frontend.h"\n',
    "editor/widgets.cpp": '#include "game/board.h"\n',
    "tests/game/fixture.h": '#pragma once\n#include "support.h"\n#include "screen/sdl/sdl_backend.h"\n',
    "tests/support/support.h": "#pragma once\n",
}


class Rules(unittest.TestCase):
    def problems(self, changes):
        files = dict(SOUND)
        files.update(changes)
        with tree(files) as root:
            return check_includes.problems(root)

    def test_a_sound_tree_passes(self):
        self.assertEqual(self.problems({}), [])

    def test_a_cycle_of_headers(self):
        found = self.problems({"screen/display.h": '#pragma once\n#include "screen/services.h"\n'})
        self.assertEqual(found, ["headers include each other in a cycle: "
                                 "screen/display.h -> screen/services.h -> screen/display.h"])

    def test_the_display_layer_reaching_a_back_end_through_a_header(self):
        found = self.problems({"screen/display.cpp": '#include "screen/services.h"\n',
                               "screen/services.h": '#pragma once\n#include "screen/term/term.h"\n',
                               "screen/term/term.h": "#pragma once\n"})
        self.assertIn("the display layer reaches a back end or the front end: "
                      "screen/display.cpp -> screen/services.h -> screen/term/term.h", found)

    def test_the_display_layer_reaching_the_front_end(self):
        found = self.problems({"screen/program.cpp": '#include "frontend/frontend.h"\n'})
        self.assertEqual(found, ["the display layer reaches a back end or the front end: "
                                 "screen/program.cpp -> frontend/frontend.h"])

    def test_the_game_and_the_editor_reaching_a_back_end(self):
        found = self.problems({"game/board.h": '#pragma once\n#include "screen/replay/harness.h"\n',
                               "screen/replay/harness.h": "#pragma once\n",
                               "editor/widgets.cpp": '#include "screen/sdl/sdl_backend.h"\n'})
        self.assertIn("the game reaches a back end: game/board.h -> screen/replay/harness.h", found)
        self.assertIn("the editor reaches a back end: editor/widgets.cpp -> screen/sdl/sdl_backend.h", found)
        # Through the game's header the editor reaches it as well.
        self.assertTrue(any(p.startswith("the editor reaches a back end: editor/") for p in found))

    def test_includes_relative_to_the_file_are_followed(self):
        found = self.problems({"game/rules.h": '#pragma once\n#include "board.h"\n',
                               "game/board.h": '#pragma once\n#include "rules.h"\n'})
        self.assertEqual(found, ["headers include each other in a cycle: game/board.h -> game/rules.h -> game/board.h"])


if __name__ == "__main__":
    unittest.main()
