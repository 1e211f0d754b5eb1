#!/usr/bin/env python3
"""Writes the game flow's assets from the compact descriptions in this folder:
the popup prefabs and their configuration, the loader and game scenes, the level prefabs and
data, and the flow configurations. Run from anywhere: `tools/flowgen/make_flow_assets.py`.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
os.chdir(os.path.join(HERE, "..", ".."))

import configs  # noqa: E402
import levels  # noqa: E402
import popups  # noqa: E402
import scenes  # noqa: E402

popups.build_all()
configs.build_all()
levels.build_all()
scenes.loader_scene()
scenes.game_scene(levels.GAMEPLAY_OBJECTS, levels.HUD_CHILDREN, levels.LOOP_COMPONENTS)
print("flow assets written")
