#!/usr/bin/env python3
"""Builds the campaign's level prefabs and level data from the compact description in
campaign.levels (next to this file).

    tools/levelgen/levelgen.py             write assets/Resources/Levels/Campaign/* and
                                           assets/Resources/Configs/LevelsConfig.json
    tools/levelgen/levelgen.py --check     only read and check the description
    tools/levelgen/levelgen.py --out DIR   write under DIR/Resources/ instead of the asset tree

A level is a few lines of text; the prefab JSON (segments, paths, enemies, spawn points, refill
areas, floor and walls) is derived from it, so a level is read and changed in one place and the
ids and references of the prefab can never disagree. The format is described at the top of
campaign.levels.
"""
import json
import math
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = "Levels/Campaign"

THEMES = ("Yard", "Warehouse", "Rooftop", "Beach")
# The kinds of enemy and their prefabs.
KINDS = {"brawler": "Prefabs/Enemies/Brawler", "runner": "Prefabs/Enemies/Runner",
         "shield": "Prefabs/Enemies/ShieldBearer", "caster": "Prefabs/Enemies/Caster"}
# Layers of the physics layer list.
GROUND, OBSTACLES, TRIGGER = 3, 12, 13

# Limits of the design, checked on the description (the game-side validator checks the result).
PATH_MIN, PATH_MAX = 8.0, 15.0
ENEMIES_MIN, ENEMIES_MAX = 3, 8
ENEMY_NEAR, ENEMY_FAR = 10.0, 20.0
PROPS_NEAR, PROPS_FAR = 3.0, 8.0
SEGMENTS_MIN, SEGMENTS_MAX = 2, 4
# Bounds of the numbers a line may give (the game checks the same fields at load).
WIDTH_MIN, WIDTH_MAX = 2.0, 40.0
RUNNER_MIN, RUNNER_MAX = 0.5, 20.0
PROPS_MAX = 50         # spawn points of one kind in a segment
REFILL_MAX = 100       # the game's bound on a refill count
BLOCK_REACH, BLOCK_SIZE_MAX = 50.0, 20.0
COORD_MAX = 1000.0     # any place or glide, in metres
# A level's name becomes a file name: plain words only, so it can never lead out of the folder.
NAME_RE = re.compile(r"[A-Za-z][A-Za-z0-9_-]{0,63}")


class DescriptionError(Exception):
    pass


# --- Reading the description ------------------------------------------------------------------
def parse_number(text, where, what, lo=-COORD_MAX, hi=COORD_MAX):
    """A finite number within [lo, hi]; anything else is an error naming the line."""
    try:
        v = float(text)
    except ValueError:
        raise DescriptionError(f"{where}: {what} must be a number, not '{text}'")
    if not math.isfinite(v) or not lo <= v <= hi:
        raise DescriptionError(f"{where}: {what} is {text}; {lo:g} to {hi:g} are allowed")
    return v


def parse_count(text, where, what, lo, hi):
    if not re.fullmatch(r"[0-9]{1,30}", text):
        raise DescriptionError(f"{where}: {what} must be a whole number, not '{text}'")
    v = int(text)
    if not lo <= v <= hi:
        raise DescriptionError(f"{where}: {what} is {v}; {lo} to {hi} are allowed")
    return v


def parse_pair(text, where, what):
    parts = text.split(",")
    if len(parts) != 2:
        raise DescriptionError(f"{where}: {what} must be two numbers 'a,b', not '{text}'")
    return parse_number(parts[0], where, what), parse_number(parts[1], where, what)


def parse_counts(text, where, what, lo=0, hi=PROPS_MAX):
    parts = text.split("/")
    if len(parts) != 2:
        raise DescriptionError(f"{where}: {what} must be 'small/big' counts, not '{text}'")
    return (parse_count(parts[0], where, f"{what} small", lo, hi),
            parse_count(parts[1], where, f"{what} big", 0, hi))


def parse(path):
    levels = []
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for n, raw in enumerate(lines, 1):
        where = f"{os.path.relpath(path, ROOT)}:{n}"
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if words[0] == "level":
            if len(words) < 2:
                raise DescriptionError(f"{where}: a level needs a name")
            if not NAME_RE.fullmatch(words[1]):
                raise DescriptionError(f"{where}: level name '{words[1]}' must be a plain word (letters, digits, "
                                       f"'-' and '_', starting with a letter)")
            lv = {"name": words[1], "where": where, "theme": None, "tutorial": False, "runner": None,
                  "width": 6.0, "segments": []}
            for w in words[2:]:
                key, _, value = w.partition("=")
                if key == "theme":
                    if value not in THEMES:
                        raise DescriptionError(f"{where}: theme '{value}' is none of {', '.join(THEMES)}")
                    lv["theme"] = value
                elif key == "tutorial" and not value:
                    lv["tutorial"] = True
                elif key == "runner":
                    lv["runner"] = parse_number(value, where, "runner", RUNNER_MIN, RUNNER_MAX)
                elif key == "width":
                    lv["width"] = parse_number(value, where, "width", WIDTH_MIN, WIDTH_MAX)
                else:
                    raise DescriptionError(f"{where}: unknown level option '{w}'")
            if not lv["theme"]:
                raise DescriptionError(f"{where}: level '{lv['name']}' has no theme=")
            levels.append(lv)
        elif words[0] == "segment":
            if not levels:
                raise DescriptionError(f"{where}: a segment before any level")
            head, sep, tail = line.partition(":")
            if not sep:
                raise DescriptionError(f"{where}: a segment lists its enemies after ':'")
            seg = {"where": where, "go": None, "props": (8, 2), "refill": (2, 1), "blocks": [], "enemies": []}
            for w in head.split()[1:]:
                key, _, value = w.partition("=")
                if key == "go":
                    seg["go"] = parse_pair(value, where, "go")
                elif key == "props":
                    seg["props"] = parse_counts(value, where, "props", 1)
                elif key == "refill":
                    seg["refill"] = parse_counts(value, where, "refill", 0, REFILL_MAX)
                elif key == "block":
                    parts = value.split(",")
                    if len(parts) != 4:
                        raise DescriptionError(f"{where}: block must be 'x,z,width,depth', not '{value}'")
                    bx, bz = (parse_number(p, where, "block place", -BLOCK_REACH, BLOCK_REACH) for p in parts[:2])
                    bw, bd = (parse_number(p, where, "block size", 0.1, BLOCK_SIZE_MAX) for p in parts[2:])
                    seg["blocks"].append((bx, bz, bw, bd))
                else:
                    raise DescriptionError(f"{where}: unknown segment option '{w}'")
            toks = tail.split()
            if len(toks) % 2:
                raise DescriptionError(f"{where}: enemies are 'kind x,z' pairs")
            for kind, pos in zip(toks[0::2], toks[1::2]):
                if kind not in KINDS:
                    raise DescriptionError(f"{where}: enemy kind '{kind}' is none of {', '.join(KINDS)}")
                seg["enemies"].append((kind,) + parse_pair(pos, where, "an enemy's place"))
            levels[-1]["segments"].append(seg)
        else:
            raise DescriptionError(f"{where}: a line starts with 'level' or 'segment', not '{words[0]}'")
    return levels


# --- Checking the design limits ---------------------------------------------------------------
def path_points(start, go):
    """Three control points from the stand point to the next: out sideways first, then straight
    ahead, so the player arrives facing the way the level runs."""
    sx, sz = start
    dx, dz = go
    return [(sx, sz), (sx + dx, sz + dz * 0.5), (sx + dx, sz + dz)]


def smooth(points, smoothness=1.0):
    """The curve the game smooths a route into (Bezier through the subdivided polyline), used
    here only to measure the glide."""
    n = len(points)
    count = max(int(n * smoothness), 2) if smoothness > 1 else n
    out = []
    for i in range(count):
        t = i / (count - 1)
        pts = list(points)
        for k in range(n - 1, 0, -1):
            pts = [((1 - t) * pts[j][0] + t * pts[j + 1][0], (1 - t) * pts[j][1] + t * pts[j + 1][1])
                   for j in range(k)]
        out.append(pts[0])
    return out


def length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


def check(levels):
    names = set()
    for lv in levels:
        where = lv["where"]
        if lv["name"] in names:
            raise DescriptionError(f"{where}: level name '{lv['name']}' is used twice")
        names.add(lv["name"])
        segs = lv["segments"]
        lo = 1 if lv["tutorial"] else SEGMENTS_MIN
        if not lo <= len(segs) <= SEGMENTS_MAX:
            raise DescriptionError(f"{where}: level '{lv['name']}' has {len(segs)} segments; {lo} to "
                                   f"{SEGMENTS_MAX} are allowed")
        for i, seg in enumerate(segs):
            w = seg["where"]
            if i == 0 and seg["go"]:
                raise DescriptionError(f"{w}: the first segment has no path to travel (drop go=)")
            if i > 0:
                if not seg["go"]:
                    raise DescriptionError(f"{w}: segment {i + 1} needs go=dx,dz (the glide to it)")
                glide = length(smooth(path_points((0, 0), seg["go"])))
                if not PATH_MIN <= glide <= PATH_MAX:
                    raise DescriptionError(f"{w}: the glide to segment {i + 1} is {glide:.1f} m; "
                                           f"{PATH_MIN:g} to {PATH_MAX:g} m are allowed")
            if not ENEMIES_MIN <= len(seg["enemies"]) <= ENEMIES_MAX:
                raise DescriptionError(f"{w}: {len(seg['enemies'])} enemies; {ENEMIES_MIN} to {ENEMIES_MAX} "
                                       f"are allowed")
            for kind, x, z in seg["enemies"]:
                d = math.hypot(x, z)
                if not ENEMY_NEAR <= d <= ENEMY_FAR:
                    raise DescriptionError(f"{w}: the {kind} at {x:g},{z:g} stands {d:.1f} m away; "
                                           f"{ENEMY_NEAR:g} to {ENEMY_FAR:g} m are allowed")
            small, big = seg["props"]
            if small < 1 or big < 0:
                raise DescriptionError(f"{w}: a segment needs at least one small prop")


# --- Building the prefab ----------------------------------------------------------------------
class Ids:
    def __init__(self):
        self.n = 2000

    def __call__(self):
        self.n += 1
        return self.n


def v3(x, y, z):
    return [round(x, 3), round(y, 3), round(z, 3)]


def box_object(name, layer, pos, scale, material, ids):
    return {"name": name, "layer": layer, "position": pos, "scale": scale,
            "components": [{"$type": "MeshFilter", "_mesh": "Meshes/Cube"},
                           {"$type": "MeshRenderer", "_materials": [material]},
                           {"$type": "BoxCollider", "id": ids()}]}


def prop_points(lv, seg_index, counts):
    """Spawn points spread over the width of the level between 3 and 8 m ahead, jittered by a
    random source seeded by the level's name so a level is the same on every build."""
    rnd = random.Random(f"{lv['name']}/{seg_index}")
    small, big = counts
    half = lv["width"] * 0.5
    pts = []
    for i in range(small):
        z = PROPS_NEAR + 0.3 + (PROPS_FAR - PROPS_NEAR - 1.2) * (i + 0.5) / small + rnd.uniform(-0.25, 0.25)
        x = ((i * 0.618034 + rnd.uniform(0, 0.15)) % 1.0 - 0.5) * 2 * (half - 0.4)
        pts.append(("small", x, z))
    for i in range(big):
        z = PROPS_NEAR + 2.5 + (PROPS_FAR - PROPS_NEAR - 3.0) * (i + 0.5) / max(big, 1)
        x = (half - 0.8) * (1 if i % 2 else -1) * (0.5 + 0.5 * rnd.random())
        pts.append(("big", x, z))
    return pts


def build_level(lv):
    ids = Ids()
    theme = lv["theme"]
    ground_mat = f"Materials/Themes/{theme}Ground"
    accent_mat = f"Materials/Themes/{theme}Accent"
    stands = []
    pos = (0.0, 0.0)
    for seg in lv["segments"]:
        if seg["go"]:
            pos = (pos[0] + seg["go"][0], pos[1] + seg["go"][1])
        stands.append(pos)

    seg_ids = [ids() for _ in lv["segments"]]
    children = []
    fadeables = []
    xs, zs = [], []
    segments = []
    prev_stand = None
    for i, (seg, stand) in enumerate(zip(lv["segments"], stands)):
        sx, sz = stand
        name = f"Segment{i + 1}"
        path_id = ids()
        if i == 0:
            path = {"name": f"Path{i + 1}", "components": [
                {"$type": "PositionsProvider", "id": path_id, "_targetPositions": [v3(sx, 0, sz)]}]}
        else:
            inner = ids()
            pts = path_points(prev_stand, seg["go"])
            path = {"name": f"Path{i + 1}", "components": [
                {"$type": "PositionsProvider", "id": inner, "_targetPositions": [v3(x, 0, z) for x, z in pts]},
                {"$type": "SmoothPathRouter", "id": path_id, "_provider": {"$ref": inner}, "_smoothness": 1,
                 "_segmentDistance": 0.1, "_parsedPoints": []}]}
        children.append(path)
        prev_stand = stand

        enemies_tid = ids()
        enemies = []
        for k, (kind, x, z) in enumerate(seg["enemies"]):
            e = {"prefab": KINDS[kind], "name": f"{kind.capitalize()}{k + 1}", "position": v3(sx + x, 0, sz + z),
                 "rotation": [0, 180, 0], "set": {"AIFollowPlayer": {"_enabled": False}}}
            if kind == "runner" and lv["runner"]:
                e["set"]["AIFollowPlayer"]["_movementSpeed"] = lv["runner"]
                e["set"]["NavAgent"] = {"_speed": lv["runner"]}
            enemies.append(e)
            xs.append(sx + x)
            zs.append(sz + z)

        spawner_id, items_tid, small_tid, big_tid, area_id = ids(), ids(), ids(), ids(), ids()
        smalls, bigs = [], []
        for kind, x, z in prop_points(lv, i, seg["props"]):
            target = smalls if kind == "small" else bigs
            target.append({"name": f"{kind.capitalize()}{len(target)}",
                           "position": v3(sx + x, 0.3 if kind == "small" else 0.8, sz + z),
                           "components": [{"$type": "SpawnPoint"}]})
        half = lv["width"] * 0.5
        props = {"name": "Props", "components": [
            {"$type": "SuctionPropsSpawner", "id": spawner_id, "_itemsParent": {"$ref": items_tid},
             "_spawnPointsContentForSmallEntity": {"$ref": small_tid},
             "_spawnPointsContentForBigEntity": {"$ref": big_tid}, "_spawnAdditionalItemsArea": {"$ref": area_id},
             "_additionalSmallItemsCount": seg["refill"][0], "_additionalBigItemsCount": seg["refill"][1],
             "_spawnRandomFromCollider": False}],
            "children": [
                {"name": "Items", "transformId": items_tid, "components": []},
                {"name": "SmallPoints", "transformId": small_tid, "components": [], "children": smalls},
                {"name": "BigPoints", "transformId": big_tid, "components": [], "children": bigs},
                {"name": "RefillArea", "layer": TRIGGER, "position": v3(sx, 2.5, sz + 5.5),
                 "components": [{"$type": "BoxCollider", "id": area_id, "_isTrigger": True,
                                 "_size": v3(max(2 * half - 1.5, 2), 1, 3)}]}]}
        seg_children = [{"name": "Enemies", "transformId": enemies_tid, "components": [], "children": enemies}, props]
        for b, (bx, bz, bw, bd) in enumerate(seg["blocks"]):
            block = box_object(f"Block{b + 1}", OBSTACLES, v3(sx + bx, 0.6, sz + bz), v3(bw, 1.2, bd), accent_mat, ids)
            # A block that hides an enemy from the camera fades while it does.
            fade_id = ids()
            block["components"].append({"$type": "FadeableRenderer", "id": fade_id})
            fadeables.append({"$ref": fade_id})
            seg_children.append(block)
        nxt = [{"$ref": seg_ids[i + 1]}] if i + 1 < len(seg_ids) else []
        segments.append({"name": name, "components": [
            {"$type": "LevelSegment", "id": seg_ids[i], "_path": {"$ref": path_id}, "_nextSegments": nxt,
             "_enemiesContainer": {"$ref": enemies_tid}, "_suctionPropsSpawner": {"$ref": spawner_id}}],
            "children": seg_children})
        xs += [sx - half - 2, sx + half + 2]
        zs += [sz - 4]

    # One floor under everything, and low walls at its sides that keep props on the floor.
    x0, x1 = min(xs) - 6, max(xs) + 6
    z0, z1 = min(zs) - 2, max(zs) + 8
    cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    floor = [box_object("Ground", GROUND, v3(cx, -0.5, cz), v3(w, 1, d), ground_mat, ids),
             box_object("WallLeft", OBSTACLES, v3(x0 - 0.3, 0.6, cz), v3(0.6, 1.2, d), accent_mat, ids),
             box_object("WallRight", OBSTACLES, v3(x1 + 0.3, 0.6, cz), v3(0.6, 1.2, d), accent_mat, ids),
             box_object("WallFar", OBSTACLES, v3(cx, 0.6, z1 + 0.3), v3(w + 1.2, 1.2, 0.6), accent_mat, ids)]
    provider_id, controller_id = ids(), ids()
    root = {"name": lv["name"], "id": 1, "components": [
        {"$type": "SegmentLevelLogic", "_startSegment": {"$ref": seg_ids[0]}},
        {"$type": "SegmentableLevel", "_startSegment": {"$ref": seg_ids[0]}},
        {"$type": "LevelFadeableProvider", "id": provider_id, "Components": fadeables},
        {"$type": "FadeableController", "id": controller_id, "_fadeablesProvider": {"$ref": provider_id},
         "_targetOffset": [0, 0.9, 0]},
        {"$type": "SegmentFadeTargets", "_controller": {"$ref": controller_id}}],
        "children": floor + children + segments}
    return {"$prefab": root}


def theme_additions(theme):
    """The theme's surroundings: its background scenery, fog matching the sky's horizon, sky."""
    fog = {"Yard": ("#D8ECF2", 20, 75), "Warehouse": ("#C9CDD2", 14, 55), "Rooftop": ("#E59B7C", 16, 65),
           "Beach": ("#CFF5F2", 22, 85)}[theme]
    return [
        {"ExtensionData": {"$type": "Background", "Prefab": f"Levels/Backgrounds/{theme}Background"}},
        {"ExtensionData": {"$type": "Fog", "IsEnable": True, "Color": fog[0], "StartDistance": fog[1],
                           "EndDistance": fog[2]}},
        {"ExtensionData": {"$type": "LevelSkybox", "Material": f"Materials/Themes/{theme}Sky"}},
    ]


def write(out, rel, data):
    path = os.path.join(out, "Resources", rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def levels_config(levels):
    """The campaign in play order: the tutorial levels, then the main ones (repeated after the last)."""
    return {"$type": "LevelsConfig", "Tutorial": [f"{OUT}/{lv['name']}" for lv in levels if lv["tutorial"]],
            "Main": [f"{OUT}/{lv['name']}" for lv in levels if not lv["tutorial"]]}


def main(argv):
    try:
        levels = parse(os.path.join(HERE, "campaign.levels"))
        check(levels)
    except DescriptionError as e:
        print(f"levelgen: {e}", file=sys.stderr)
        return 1
    if "--check" in argv:
        print(f"levelgen: {len(levels)} levels read, all within the limits")
        return 0
    out = os.path.join(ROOT, "assets")
    if "--out" in argv:
        i = argv.index("--out")
        if i + 1 >= len(argv):
            print("levelgen: --out needs a folder", file=sys.stderr)
            return 2
        out = argv[i + 1]
    # Levels dropped from the description go away with their prefabs.
    for sub in (OUT, f"{OUT}/Prefabs"):
        d = os.path.join(out, "Resources", sub)
        for old in (os.listdir(d) if os.path.isdir(d) else []):
            if old.endswith(".json"):
                os.remove(os.path.join(d, old))
    for lv in levels:
        write(out, f"{OUT}/Prefabs/{lv['name']}", build_level(lv))
        write(out, f"{OUT}/{lv['name']}", {"$type": "PrefabLevelData", "Prefab": f"{OUT}/Prefabs/{lv['name']}",
                                           "AdditionsData": theme_additions(lv["theme"])})
    write(out, "Configs/LevelsConfig", levels_config(levels))
    print(f"levelgen: wrote {len(levels)} levels and the LevelsConfig")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
