"""The levels: 2 tutorial and 3 main levels, each with a theme's look (background, fog, sky)."""
from configs import theme_additions
from ui import comp, obj, reset_ids, write_json

# Objects of the game scene beside the flow's own (camera rig, player, HUD).
GAMEPLAY_OBJECTS = [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.6, -2], "rotation": [8, 0, 0],
     "components": [{"$type": "Camera", "_fieldOfView": 60, "_nearClipPlane": 0.1, "_farClipPlane": 200}]},
]
HUD_CHILDREN = []
LOOP_COMPONENTS = []

# name, theme, tutorial?
LEVELS = [
    ("Tutorial1", "Yard", True),
    ("Tutorial2", "Yard", True),
    ("Level1", "Warehouse", False),
    ("Level2", "Rooftop", False),
    ("Level3", "Beach", False),
]


def level_prefab(name, theme):
    reset_ids()
    floor = obj("Floor", [comp("MeshFilter", _mesh="Meshes/Plane"),
                          comp("MeshRenderer", _materials=[f"Materials/Themes/{theme}Ground"]),
                          comp("BoxCollider", _size=[10, 0.2, 10], _center=[0, -0.1, 0])],
               scale=[4, 1, 6], position=[0, 0, 20])
    return obj(name, [], [floor])


def build_all():
    for name, theme, _ in LEVELS:
        write_json(f"assets/Resources/Levels/Prefabs/{name}.json", {"$prefab": level_prefab(name, theme)})
        write_json(f"assets/Resources/Levels/{name}.json", {
            "$type": "PrefabLevelData", "Prefab": f"Levels/Prefabs/{name}", "AdditionsData": theme_additions(theme)})
    write_json("assets/Resources/Configs/LevelsConfig.json", {
        "$type": "LevelsConfig",
        "Tutorial": [f"Levels/{n}" for n, _, t in LEVELS if t],
        "Main": [f"Levels/{n}" for n, _, t in LEVELS if not t],
    })
