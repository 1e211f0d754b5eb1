#!/usr/bin/env python3
"""Bad description lines: each is refused with the file and line named and what is wrong, never
a traceback, and a name can never lead out of the level folder."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levelgen  # noqa: E402

GOOD_SEGMENT = "  segment props=9/2 : brawler -1.5,11  brawler 1.5,11.5  brawler 0,13\n"
GOOD_SECOND = "  segment go=1,9 props=9/2 : brawler -2,11  brawler 1,12  brawler 2.5,13\n"

# (what is tested, the level line, the second segment line, text the error must hold)
CASES = [
    ("path escape", "level ../../../tmp/x theme=Yard", GOOD_SECOND, "must be a plain word"),
    ("slash", "level Sub/Level theme=Yard", GOOD_SECOND, "must be a plain word"),
    ("dot dot", "level .. theme=Yard", GOOD_SECOND, "must be a plain word"),
    ("width text", "level A theme=Yard width=abc", GOOD_SECOND, "width must be a number, not 'abc'"),
    ("width nan", "level A theme=Yard width=nan", GOOD_SECOND, "width is nan"),
    ("width negative", "level A theme=Yard width=-3", GOOD_SECOND, "width is -3"),
    ("width huge", "level A theme=Yard width=1e300", GOOD_SECOND, "width is 1e300"),
    ("runner inf", "level A theme=Yard runner=inf", GOOD_SECOND, "runner is inf"),
    ("refill huge", "level A theme=Yard", "  segment go=1,9 refill=2147483647/1 : brawler -2,11  brawler 1,12  "
     "brawler 2.5,13\n", "refill small is 2147483647"),
    ("refill negative", "level A theme=Yard", "  segment go=1,9 refill=-5/1 : brawler -2,11  brawler 1,12  "
     "brawler 2.5,13\n", "refill small must be a whole number, not '-5'"),
    ("props huge", "level A theme=Yard", "  segment go=1,9 props=200000/2 : brawler -2,11  brawler 1,12  "
     "brawler 2.5,13\n", "props small is 200000"),
    ("glide nan", "level A theme=Yard", "  segment go=nan,9 : brawler -2,11  brawler 1,12  brawler 2.5,13\n",
     "go is nan"),
    ("enemy place text", "level A theme=Yard", "  segment go=1,9 : brawler x,11  brawler 1,12  brawler 2.5,13\n",
     "an enemy's place must be a number, not 'x'"),
    ("block text", "level A theme=Yard", "  segment go=1,9 block=1,2,w,1 : brawler -2,11  brawler 1,12  "
     "brawler 2.5,13\n", "block size must be a number, not 'w'"),
    ("block zero", "level A theme=Yard", "  segment go=1,9 block=1,2,0,1 : brawler -2,11  brawler 1,12  "
     "brawler 2.5,13\n", "block size is 0"),
]


class BadLinesTest(unittest.TestCase):
    def read(self, text):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "campaign.levels")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            levels = levelgen.parse(path)
            levelgen.check(levels)
            return levels

    def test_good_description_reads(self):
        levels = self.read("level A theme=Yard\n" + GOOD_SEGMENT + GOOD_SECOND)
        self.assertEqual(levels[0]["name"], "A")

    def test_bad_lines_name_file_line_and_problem(self):
        for what, level, second, expected in CASES:
            with self.subTest(what):
                with self.assertRaises(levelgen.DescriptionError) as e:
                    self.read(level + "\n" + GOOD_SEGMENT + second)
                message = str(e.exception)
                self.assertIn("campaign.levels:", message)
                self.assertIn(expected, message)
                line = 1 if second is GOOD_SECOND else 3
                self.assertIn(f"campaign.levels:{line}:", message)

    def test_shipped_description_passes(self):
        levels = levelgen.parse(os.path.join(levelgen.HERE, "campaign.levels"))
        levelgen.check(levels)
        self.assertGreater(len(levels), 0)


if __name__ == "__main__":
    unittest.main()
