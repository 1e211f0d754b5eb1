"""The loader scene and the game scene (assets/Scenes)."""
from ui import button, comp, image, label, obj, rect, ref, reset_ids, rgba, stretch, write_json

WHITE = rgba("#FFFFFF")
# Creates the developer console in development runs (--dev); the console stays across scene loads.
CONSOLE = {"name": "Developer Console",
           "components": [{"$type": "ConsoleSpawner", "_prefab": "Prefabs/DevTools/DeveloperConsole"}]}
# Registers the game's local notification channels when a scene starts.
NOTIFICATIONS = {"name": "Notifications", "components": [{"$type": "PushNotifications"}]}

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


def canvas(children, helper_extra=None, sorting=0):
    """Screen canvas (1080 x 1920 reference) with a SafeArea child fitted by the canvas helper."""
    safe = obj("SafeArea", [stretch()], children)
    canvas_rect = comp("UiRect")
    helper = comp("CanvasHelper", rectTransform=ref(canvas_rect), safeAreaTransform=ref(safe["components"][0]),
                  **(helper_extra or {}))
    c = obj("Canvas", [canvas_rect, comp("CanvasScaling", _uiScaleMode="ScaleWithScreenSize",
                                         _referenceResolution=[1080, 1920], _matchWidthOrHeight=0.5),
                       comp("Canvas", _sortingOrder=sorting), helper], [safe])
    return c, safe


def loader_scene():
    reset_ids()
    title_shadow, _ = label("TitleShadow", "SUCTION STRIKE", 100, rgba("#000000", 0.3),
                            rect(pos=(6, 292), size=(1040, 170)), bold=True)
    title, _ = label("Title", "SUCTION STRIKE", 100, WHITE, rect(pos=(0, 300), size=(1040, 170)), bold=True)
    tagline, _ = label("Tagline", "Suck it in. Fire it back.", 52, rgba("#FFE7B8"), rect(pos=(0, 170), size=(1000, 90)))
    frame = obj("BarFrame", [rect(pos=(0, -420), size=(800, 64)), image(rgba("#000000", 0.3))])
    fill_img = image(rgba("#FF8A26"), None, _type="Filled", _fillMethod="Horizontal",
                     _fillOrigin=0, _fillAmount=0)
    fill = obj("BarFill", [rect(pos=(0, -420), size=(780, 44)), fill_img])
    pct, pct_text = label("Percent", "0%", 56, WHITE, rect(pos=(0, -520), size=(600, 90)), bold=True)
    loading, _ = label("Loading", "Loading", 44, rgba("#FFFFFF", 0.8), rect(pos=(0, -340), size=(600, 70)))
    popups = obj("Popups", [stretch()])
    c, safe = canvas([title_shadow, title, tagline, loading, frame, fill, pct, popups])
    bg = obj("Backdrop", [stretch(-600, -600, -600, -600), image(rgba("#2E6FD1"), sprite=None)])
    c["children"][0]["children"].insert(0, bg)
    screen = comp("LoaderScreen", popupsParentToScale=ref(popups["components"][0]))
    # The title and the bar wait behind the consent popup: only the popup shows until it is answered.
    loader = comp("MainLoader", fillBar=ref(fill_img), percents=[ref(pct_text)],
                  _hiddenWhileAsking=[ref(o) for o in (title_shadow, title, tagline, loading, frame, fill, pct)])
    scene = {
        "objects": [
            {"name": "Main Camera", "tag": "MainCamera",
             "components": [{"$type": "Camera", "_clearFlags": "SolidColor", "_backgroundColor": "#2E6FD1"}]},
            {"name": "Sound System", "prefab": "Prefabs/Audio/SoundSystem"},
            CONSOLE,
            NOTIFICATIONS,
            obj("Loader", [screen, loader]),
            c,
        ]
    }
    write_json("assets/Scenes/Loader.json", scene)


def window(name, type_name, caption, buttons):
    """An older window: a hidden body with a caption and buttons bound to the window."""
    w = comp(type_name)
    kids = []
    cap, cap_text = label("Caption", caption, 72, rgba("#24304F"), rect(pos=(0, 120), size=(800, 120)), bold=True)
    kids.append(cap)
    for i, (text_, method) in enumerate(buttons):
        b, _ = button(text_.replace(" ", ""), text_, rgba("#3D7BE0"), rect(pos=(0, -40 - 150 * i), size=(480, 120)),
                      [(w, method)], size=50)
        kids.append(b)
    body = obj("Body", [rect(size=(900, 600)), image(WHITE)], kids, active=False)
    w["body"] = ref(body)
    return obj(name, [stretch(), w], [body]), w, cap_text


def game_scene():
    reset_ids()
    popups = obj("Popups", [stretch()])
    fail, fail_w, fail_text = window("FailWindow", "FailWindow", "Level: 0",
                                     [("Restart", "RestartLevel"), ("Continue (ad)", "WatchADAndContinue")])
    fail_w["_stage"] = ref(fail_text)
    win, win_w, win_text = window("WInWindow", "WInWindow", "Well done!",
                                  [("Next", "NextLevel"), ("Restart", "RestartLevel"), ("Double (ad)", "DoubleReward")])
    win_w["levelNumber"] = ref(win_text)
    windows = obj("Windows", [stretch(), comp("WindowController", windows=[ref(fail_w), ref(win_w)])], [fail, win])
    c, safe = canvas(HUD_CHILDREN + [windows, popups], sorting=20)
    screen = comp("GameScreen", popupsParentToScale=ref(popups["components"][0]))
    generator = comp("SimpleLevelGenerator")
    loop = obj("GameLoop", [comp("GameStateHandler"), comp("GameLogic"),
                            comp("InGameEarnedCurrency", ObservedCurrency="Currencies/Coins"),
                            comp("SoGameEventsProvider")] + LOOP_COMPONENTS +
                   # Quests and unlock conditions ask for coins through the tracked "Currency.Coins".
                   [comp("CurrencyTracker", KeyPrefix="Currency.",
                         Currencies=[{"Currency": "Currencies/Coins", "isUseCustomName": False, "name": ""}])])
    levels = obj("Levels", [generator, comp("LevelManager", Generators=[ref(generator)])])
    scene = {
        "renderSettings": {"fog": True, "fogColor": "#CFE3F0", "fogStartDistance": 18, "fogEndDistance": 70,
                           "ambientLight": "#5C6570", "skybox": "Materials/SkyDay"},
        "objects": [
            {"name": "Sun", "rotation": [50, 30, 0],
             "components": [{"$type": "Light", "_color": "#FFF4E0", "_intensity": 0.9}]},
            {"name": "Sound System", "prefab": "Prefabs/Audio/SoundSystem"},
            {"name": "Music", "prefab": "Prefabs/Audio/BackgroundMusic"},
            CONSOLE,
            NOTIFICATIONS,
            loop,
            levels,
        ] + GAMEPLAY_OBJECTS + [obj("Screen", [screen]), c],
    }
    write_json("assets/Scenes/Game.json", scene)
