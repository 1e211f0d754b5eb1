#!/usr/bin/env python3
"""Writes the game flow's assets from the compact descriptions in this folder: the popup prefabs
and their configuration, the quests and their configuration, the loader and game scenes, and the
themes' materials and scenery.

    tools/flowgen/make_flow_assets.py             write them into the asset tree
    tools/flowgen/make_flow_assets.py --out DIR   write them under DIR (Resources/, Scenes/) instead

The levels and LevelsConfig belong to tools/levelgen, the enemy prefabs to tools/enemygen.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import popups  # noqa: E402
import quests  # noqa: E402
import scenes  # noqa: E402
import themes  # noqa: E402
import ui  # noqa: E402

ap = argparse.ArgumentParser(description="Writes the popups, scenes and theme assets.")
ap.add_argument("--out", help="folder that holds Resources/ and Scenes/ (default: the asset tree)")
args = ap.parse_args()
if args.out:
    ui.OUT[0] = os.path.abspath(args.out)
popups.build_all()
quests.build_all()
themes.build_all()
scenes.loader_scene()
scenes.game_scene()
print("flow assets written")
