"""The levels: 2 tutorial and 3 main levels built from the gameplay pieces (segments, paths, props
spawners, refill areas) and the enemy prefabs, each in one of the four themes.

A level is described compactly: its theme and, per segment, the enemies (kind, x, distance ahead)
and how many small and big props lie on the floor. Segments follow each other every SPACING
metres, jogging sideways by the segment's `jog`; the player glides along a smoothed path to each
next one.
"""
from configs import theme_additions
from ui import comp, new_id, obj, ref, reset_ids, write_json

# Objects of the game scene beside the flow's own: camera rig, player, HUD.
GAMEPLAY_OBJECTS = [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.6, 0],
     "components": [{"$type": "Camera", "_fieldOfView": 62, "_nearClipPlane": 0.05, "_farClipPlane": 200},
                    {"$type": "CameraBrain", "_updateMethod": "ManualUpdate", "_blendTime": 0},
                    {"$type": "VirtualCameraUpdater"}]},
    {"name": "Player", "prefab": "Prefabs/Player/Player"},
    {"name": "HUD", "prefab": "Prefabs/HUD/HUD"},
]
HUD_CHILDREN = []
LOOP_COMPONENTS = [{"$type": "PlayerLogic"}, {"$type": "InputHandler"}, {"$type": "SysUtils"},
                   {"$type": "PhysicsEntityLocator"}]

SPACING = 15.0
B, R, S = "Brawler", "Runner", "ShieldBearer"

# name, theme, tutorial?, segments: (jog x, enemies [(kind, x, ahead)], small props, big props)
LEVELS = [
    ("Tutorial1", "Yard", True, [
        (0, [(R, -1.5, 11), (B, 1.5, 13), (R, 0.5, 15)], 7, 1),
    ]),
    ("Tutorial2", "Yard", True, [
        (0, [(B, -2, 11), (R, 2, 12), (B, 0, 14)], 7, 2),
        (2.5, [(R, -2.5, 11), (B, 1, 12), (R, 3, 14), (B, -0.5, 16)], 7, 2),
    ]),
    ("Level1", "Warehouse", False, [
        (0, [(B, -2, 11), (R, 2.5, 12), (B, 0.5, 14), (R, -3, 15)], 8, 2),
        (-2.5, [(R, -3, 11), (B, 0, 12), (R, 3, 13), (B, -1.5, 16), (R, 2, 17)], 7, 2),
    ]),
    ("Level2", "Rooftop", False, [
        (0, [(B, -2, 11), (S, 1, 13), (R, 3, 14), (R, -3.5, 15)], 8, 2),
        (2.5, [(R, -3, 10), (B, 1.5, 12), (S, -0.5, 14), (R, 3.5, 15), (B, -2.5, 17)], 7, 2),
        (-2.5, [(S, 0, 12), (R, -3.5, 12), (R, 3.5, 13), (B, -1.5, 16), (B, 2, 17)], 6, 3),
    ]),
    ("Level3", "Beach", False, [
        (0, [(R, -3, 10), (B, 0, 12), (R, 3, 13), (S, -1.5, 15), (R, 2, 17)], 8, 2),
        (-2.5, [(B, -3.5, 11), (R, 0.5, 11), (S, 3, 13), (R, -1, 15), (B, 2, 16), (R, -3, 18)], 7, 2),
        (2.5, [(S, -2, 12), (S, 2, 12), (R, -4, 13), (R, 4, 14), (B, 0, 16), (R, 1, 19)], 6, 3),
    ]),
]

SMALL_SPOTS = [(-2, 3.5), (1.5, 4), (-0.5, 5), (2.5, 6), (-2.8, 6.5), (0.8, 7.5), (-1.2, 8), (2, 8)]
BIG_SPOTS = [(3, 8.5), (-3.5, 8.8), (0.2, 7)]


def segment_start(segments, k):
    x = sum(s[0] for s in segments[:k + 1])
    return (x, 0.0, SPACING * k)


def level_prefab(name, theme, segments):
    reset_ids()
    n = len(segments)
    length = SPACING * (n - 1) + 26
    ground = obj("Ground", [comp("MeshFilter", _mesh="Meshes/Cube"),
                            comp("MeshRenderer", _materials=[f"Materials/Themes/{theme}Ground"]),
                            comp("BoxCollider")],
                 layer=3, position=[0, -0.5, length / 2 - 6], scale=[40, 1, length + 12])
    walls = [obj("Wall", [comp("MeshFilter", _mesh="Meshes/Cube"),
                          comp("MeshRenderer", _materials=[f"Materials/Themes/{theme}Accent"]),
                          comp("BoxCollider")],
                 layer=12, position=[side * 14, 0.6, length / 2 - 6], scale=[0.6, 1.2, length + 12])
             for side in (-1, 1)]
    seg_ids = [new_id() for _ in segments]
    paths, segs = [], []
    for k, (_, enemies, small, big) in enumerate(segments):
        sx, _, sz = segment_start(segments, k)
        # The path that brings the player to this segment.
        if k == 0:
            provider = comp("PositionsProvider", _targetPositions=[[sx, 0, sz]])
            paths.append(obj(f"Path{k}", [provider]))
            path_ref = provider
        else:
            px, _, pz = segment_start(segments, k - 1)
            provider = comp("PositionsProvider",
                            _targetPositions=[[px, 0, pz], [(px + sx) / 2 + (sx - px) * 0.3, 0, (pz + sz) / 2],
                                              [sx, 0, sz]])
            router = comp("SmoothPathRouter", _provider=ref(provider), _smoothness=1, _segmentDistance=0.1)
            paths.append(obj(f"Path{k}", [provider, router]))
            path_ref = router
        enemies_id = new_id()
        enemy_objs = [{"prefab": f"Prefabs/Enemies/{kind}", "name": kind, "position": [sx + x, 0, sz + ahead],
                       "rotation": [0, 180, 0], "set": {"AIFollowPlayer": {"_enabled": False}},
                       "components": [{"$type": "SuctionEntityEnemy", "_suctionDelay": 0.6,
                                       "_pointForChangeScale": 0.4}]}
                      for (kind, x, ahead) in enemies]
        items_id, small_id, big_id = new_id(), new_id(), new_id()
        refill = comp("BoxCollider", _isTrigger=True, _size=[6, 1, 4])
        spawner = comp("SuctionPropsSpawner", _itemsParent={"$ref": items_id},
                       _spawnPointsContentForSmallEntity={"$ref": small_id},
                       _spawnPointsContentForBigEntity={"$ref": big_id}, _spawnAdditionalItemsArea=ref(refill),
                       _additionalSmallItemsCount=2, _additionalBigItemsCount=1, _spawnRandomFromCollider=False)
        props = obj("Props", [spawner], [
            {"name": "Items", "transformId": items_id, "components": []},
            {"name": "SmallPoints", "transformId": small_id, "components": [], "children": [
                {"name": f"Small{i}", "position": [sx + x, 0.3, sz + z], "components": [{"$type": "SpawnPoint"}]}
                for i, (x, z) in enumerate(SMALL_SPOTS[:small])]},
            {"name": "BigPoints", "transformId": big_id, "components": [], "children": [
                {"name": f"Big{i}", "position": [sx + x, 0.8, sz + z], "components": [{"$type": "SpawnPoint"}]}
                for i, (x, z) in enumerate(BIG_SPOTS[:big])]},
            obj("RefillArea", [refill], layer=13, position=[sx, 2.5, sz + 5.5]),
        ])
        segment = {"$type": "LevelSegment", "id": seg_ids[k], "_path": ref(path_ref),
                   "_nextSegments": [{"$ref": seg_ids[k + 1]}] if k + 1 < n else [],
                   "_enemiesContainer": {"$ref": enemies_id}, "_suctionPropsSpawner": ref(spawner)}
        segs.append(obj(f"Segment{k + 1}", [segment], [
            {"name": "Enemies", "transformId": enemies_id, "components": [], "children": enemy_objs}, props]))
    root = obj(name, [comp("SegmentLevelLogic", _startSegment={"$ref": seg_ids[0]}),
                      comp("SegmentableLevel", _startSegment={"$ref": seg_ids[0]})],
               [ground] + walls + paths + segs)
    return root


def build_all():
    for name, theme, _, segments in LEVELS:
        write_json(f"assets/Resources/Levels/Prefabs/{name}.json", {"$prefab": level_prefab(name, theme, segments)})
        write_json(f"assets/Resources/Levels/{name}.json", {
            "$type": "PrefabLevelData", "Prefab": f"Levels/Prefabs/{name}", "AdditionsData": theme_additions(theme)})
    write_json("assets/Resources/Configs/LevelsConfig.json", {
        "$type": "LevelsConfig",
        "Tutorial": [f"Levels/{n}" for n, _, t, _ in LEVELS if t],
        "Main": [f"Levels/{n}" for n, _, t, _ in LEVELS if not t],
    })
