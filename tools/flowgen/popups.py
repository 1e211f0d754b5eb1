"""The popup prefabs of the game (assets/Resources/Popups) and their configuration."""
from ui import (BOLD, button, comp, image, label, new_id, obj, prefab, rect, ref, reset_ids, rgba, stretch, text,
                write_json)

import skins

INK = rgba("#24304F")
SOFT = rgba("#5B6680")
WHITE = rgba("#FFFFFF")
ORANGE = rgba("#FF8A26")
BLUE = rgba("#3D7BE0")
GREY = rgba("#8A93A6")
GREEN = rgba("#38B26B")
GOLD = rgba("#FFC93C")


def show_hide_root(content):
    return {
        "$type": "TransformRoot",
        "_root": ref(content),
        "_activationEffect": {"$type": "DoScaleTransformEffect", "InitialValue": [0.85, 0.85, 1],
                              "_delta": [0.15, 0.15, 0],
                              "_tweenParameters": {"Duration": 0.18, "Update": "Realtime", "Ease": "OutBack"}},
        "_deactivationEffect": {"$type": "DoScaleTransformEffect", "InitialValue": [1, 1, 1],
                                "_delta": [-0.15, -0.15, 0],
                                "_tweenParameters": {"Duration": 0.12, "Update": "Realtime", "Ease": "InQuad"}},
    }


def panel(height, children, width=920, y=0):
    """A white card with a soft shadow, centred in the safe area."""
    shadow = obj("Shadow", [rect(size=(width, height), pos=(0, y - 14)), image(rgba("#000000", 0.22))])
    card = obj("Panel", [rect(size=(width, height), pos=(0, y)), image(WHITE)], children)
    return [shadow, card]


def popup(name, popup_type, build, **popup_fields):
    """Root (stretched over the safe area) + hidden Content shown by the popup's root."""
    reset_ids()
    pc = comp(popup_type)
    children, fields = build(pc)
    content = obj("Content", [stretch()], children, active=False)
    pc["_root"] = show_hide_root(content)
    pc.update(fields)
    pc.update(popup_fields)
    root = obj(name, [stretch(), pc], [content])
    write_json(f"assets/Resources/Popups/{name}.json", prefab(root))


def title(t, y, size=84, color=INK, width=860):
    o, _ = label("Title", t, size, color, rect(pos=(0, y), size=(width, 130)), bold=True)
    return o


def start_popup(pc):
    name_, _ = label("GameTitle", "SUCTION STRIKE", 104, WHITE, rect((0.5, 1), (0.5, 1), (0, -300), (1000, 150)),
                     bold=True)
    shadow, _ = label("GameTitleShadow", "SUCTION STRIKE", 104, rgba("#000000", 0.35),
                      rect((0.5, 1), (0.5, 1), (6, -308), (1000, 150)), bold=True)
    level, level_text = label("Level", "Level 1", 64, GOLD, rect((0.5, 1), (0.5, 1), (0, -440), (800, 100)),
                              bold=True)
    tap, _ = label("TapToStart", "Tap to start", 72, WHITE, rect((0.5, 0), (0.5, 0), (0, 420), (900, 120)),
                   bold=True)
    play, _ = button("PlayButton", "PLAY", ORANGE, rect((0.5, 0), (0.5, 0), (0, 260), (520, 160)),
                     [(pc, "Close")], size=72)
    settings, _ = button("SettingsButton", "Settings", rgba("#24304F", 0.85),
                         rect((1, 1), (1, 1), (-190, -90), (320, 110)), [(pc, "OpenSettings")], size=44)
    daily, _ = button("DailyButton", "Daily", GREEN, rect((0, 1), (0, 1), (170, -90), (280, 110)),
                      [(pc, "OpenStickyFactorPopup")], size=44)
    badge = badge_mark("Badge")
    daily["children"].append(badge)
    quests, _ = button("QuestsButton", "Quests", BLUE, rect((0, 1), (0, 1), (470, -90), (280, 110)),
                       [(pc, "OpenQuestsPopup")], size=44)
    quests_badge = badge_mark("QuestsBadge")
    quests["children"].append(quests_badge)
    coin_rect = rect((0, 1), (0, 1), (80, -220), (70, 70))
    coin_icon = obj("CoinIcon", [coin_rect, image(GOLD, "UI/Circle", sliced=False)])
    coins, coins_text = label("Coins", "0", 56, WHITE, rect((0, 1), (0, 1), (260, -220), (260, 90)), bold=True,
                              align="MiddleLeft")
    skins_button, _ = button("SkinsButton", "Skins", BLUE, rect((1, 1), (1, 1), (-170, -450), (280, 110)),
                             [(pc, "OpenSkinPopup")], size=44)
    return [shadow, name_, level, tap, play, settings, daily, quests, coin_icon, coins, skins_button], {
        "_levelText": ref(level_text), "OpenStickyFactorButton": ref(daily), "_stickyFactorBadge": ref(badge),
        "OpenQuestButton": ref(quests), "_questsBadge": ref(quests_badge), "_coinsText": ref(coins_text),
        "_coinsTarget": ref(coin_rect), "OpenSkinButton": ref(skins_button)}


def badge_mark(name):
    """A red dot with "!" at a button's top right corner (hidden until something waits)."""
    return obj(name, [rect((1, 1), (1, 1), (-10, -10), (56, 56)), image(rgba("#E5383B"), "UI/Circle", False)],
               [label("Mark", "!", 40, WHITE, stretch(), bold=True)[0]], active=False)


def win_popup(pc):
    coin_icon = obj("Coin", [rect(pos=(-300, 40), size=(90, 90)), image(GOLD, "UI/Circle", sliced=False)])
    coins, coins_text = label("Coins", "0 x 10 = 0", 68, INK, rect(pos=(50, 40), size=(600, 110)), bold=True)
    caption, _ = label("Caption", "kills x coins per kill = total", 38, SOFT, rect(pos=(0, -40), size=(860, 60)))
    nxt, _ = button("NextButton", "Next", ORANGE, rect(pos=(0, -150), size=(560, 150)), [(pc, "NextLevel")], size=64)
    restart, _ = button("RestartButton", "Restart", BLUE, rect(pos=(0, -300), size=(420, 110)),
                        [(pc, "RestartLevel")], size=50)
    kids = [title("Level complete!", 250), coin_icon, coins, caption, nxt, restart]
    return panel(780, kids), {"_cointsCount": ref(coins_text)}


def lose_popup(pc):
    sub, _ = label("Subtitle", "The enemies got you this time.", 44, SOFT, rect(pos=(0, 40), size=(840, 90)))
    restart, _ = button("RestartButton", "Restart", ORANGE, rect(pos=(0, -140), size=(560, 150)),
                        [(pc, "RestartLevel")], size=64)
    return panel(560, [title("Knocked out!", 170), sub, restart]), {}


def pause_popup(pc):
    resume, _ = button("ResumeButton", "Resume", ORANGE, rect(pos=(0, 20), size=(560, 150)), [(pc, "Resume")],
                       size=64)
    home, _ = button("HomeButton", "Home", BLUE, rect(pos=(0, -160), size=(560, 130)), [(pc, "Home")], size=56)
    return panel(600, [title("Paused", 190), resume, home]), {}


def switch(name, y, caption, pc, method):
    """A row: caption on the left, an ON/OFF switch on the right bound to pc.method(bool)."""
    cap, _ = label("Caption", caption, 56, INK, rect(pos=(-170, 0), size=(440, 110)), bold=True, align="MiddleLeft")
    off_bg = image(rgba("#C9CFDB"))
    off_text, _ = label("Off", "OFF", 40, SOFT, rect(pos=(40, 0), size=(110, 80)), bold=True)
    on_img = image(GREEN)
    on_text, _ = label("On", "ON", 40, WHITE, rect(pos=(-40, 0), size=(110, 80)), bold=True)
    on = obj("OnGraphic", [stretch(), on_img], [on_text])
    toggle = comp("Toggle", _isOn=True, _graphic=ref(on_img), _targetGraphic=ref(off_bg),
                  _onValueChanged=[{"target": ref(pc), "method": method}])
    sw = obj("Switch", [rect(pos=(250, 0), size=(220, 100)), off_bg, toggle], [off_text, on])
    row = obj(name, [rect(pos=(0, y), size=(800, 120))], [cap, sw])
    return row, toggle


def settings_popup(pc):
    sound, sound_toggle = switch("Sound", 130, "Sound", pc, "SetSound")
    music, music_toggle = switch("Music", 0, "Music", pc, "SetMusic")
    shake, shake_toggle = switch("Shake", -130, "Shake", pc, "SetShake")
    build, build_text = label("BuildVersion", "Build version: ", 36, SOFT, rect(pos=(0, -230), size=(820, 60)))
    bundle, bundle_text = label("BundleVersion", "Bundle version: ", 36, SOFT, rect(pos=(0, -275), size=(820, 60)))
    close, _ = button("CloseButton", "Close", BLUE, rect(pos=(0, -360), size=(400, 110)), [(pc, "Close")], size=50)
    kids = [title("Settings", 330), sound, music, shake, build, bundle, close]
    return panel(900, kids), {"_soundToggle": ref(sound_toggle), "_musicToggle": ref(music_toggle),
                              "_shakeToggle": ref(shake_toggle),
                              "_buildVersionText": ref(build_text), "_bundleVersionText": ref(bundle_text)}


def tutorial_popup(pc):
    group = comp("CanvasGroup")
    hint, _ = label("Hint", "Drag to aim", 80, WHITE, rect(pos=(0, 260), size=(900, 130)), bold=True)
    sub, _ = label("Sub", "Tap to go on", 48, rgba("#FFFFFF", 0.85), rect(pos=(0, 160), size=(900, 80)))
    track = obj("Track", [rect(pos=(0, -80), size=(520, 16)), image(rgba("#FFFFFF", 0.5), "UI/RoundedRect")])
    finger = obj("Finger", [rect(pos=(-200, -80), size=(120, 120)), image(rgba("#FFFFFF", 0.95), "UI/Circle", False),
                            comp("UiPingPong", _offset=[400, 0], _period=1.6)])
    ring = obj("Ring", [rect(pos=(0, 0), size=(160, 160)), image(rgba("#FFFFFF", 0.7), "UI/Ring", False)])
    finger["children"].append(ring)
    prompt = obj("DragPrompt", [stretch(), group], [hint, sub, track, finger])
    return [prompt], {"_controlPrompts": [{"type": 0, "panel": ref(group)}]}


def license_popup(pc):
    body, _ = label("Terms", "Suction Strike stores your progress and settings on this device only. "
                    "By playing you accept the terms of use.", 42, SOFT, rect(pos=(0, 120), size=(800, 260)),
                    _wrap=True)
    link, _ = button("LinkButton", "Read the terms of use", rgba("#FFFFFF", 0.0),
                     rect(pos=(0, -20), size=(700, 80)), [(pc, "OpenURL")], text_color=BLUE, size=44)
    # The address comes from Configs/TermsConfig when the popup is made; shown so a player sees it.
    address, address_text = label("Address", "", 30, SOFT, rect(pos=(0, -80), size=(800, 50)))
    accept, _ = button("AcceptButton", "Accept", ORANGE, rect(pos=(0, -200), size=(560, 150)), [(pc, "Accept")],
                       size=64)
    exit_, _ = button("ExitButton", "Exit", GREY, rect(pos=(0, -360), size=(360, 110)), [(pc, "Exit")], size=48)
    return panel(920, [title("Terms of use", 350), body, link, address, accept, exit_]), {
        "_linkButton": ref(link), "_addressText": ref(address_text)}


def chest_popup(pc):
    keys, keys_text = label("Keys", "Keys: 0", 56, INK, rect(pos=(0, 100), size=(800, 90)), bold=True)
    coins, coins_text = label("Coins", "0", 56, INK, rect(pos=(0, 10), size=(800, 90)))
    add, add_text = label("AddKeys", "+3", 44, SOFT, rect(pos=(0, -70), size=(800, 70)))
    ads, ads_button = button("AdsButton", "Get keys (ad)", BLUE, rect(pos=(0, -190), size=(520, 120)),
                             [(pc, "ADSAddKey")], size=48)
    nxt, next_button = button("NextButton", "Next", ORANGE, rect(pos=(0, -330), size=(420, 120)), [(pc, "Close")],
                              size=52)
    kids = [title("Chest", 280), keys, coins, add, ads, nxt]
    return panel(800, kids), {"_keyCountText": ref(keys_text), "_coinsCountText": ref(coins_text),
                              "_addKeysCountText": ref(add_text), "_nextButton": ref(nxt), "_adsButton": ref(ads)}


def bonus_popup(pc):
    sub, _ = label("Subtitle", "Play a bonus level?", 48, SOFT, rect(pos=(0, 60), size=(840, 90)))
    play, _ = button("PlayButton", "Play (ad)", ORANGE, rect(pos=(0, -90), size=(520, 140)),
                     [(pc, "SetSpecialLevel")], size=56)
    no, _ = button("NoThanksButton", "No thanks", GREY, rect(pos=(0, -240), size=(420, 110)), [(pc, "NoThanks")],
                   size=46)
    return panel(680, [title("Bonus level!", 220), sub, play, no]), {}


def day_card(i, x, y, reward):
    """One day of the daily reward: its number, what it pays, a tick once collected, a frame today."""
    today = obj("Today", [stretch(-10, -10, -10, -10), image(ORANGE)], active=False)
    card_bg = obj("Card", [stretch(), image(rgba("#EEF1F7"))])
    day, day_text = label("Day", f"day {i + 1}", 36, SOFT, rect((0.5, 1), (0.5, 1), (0, -36), (190, 56)), bold=True)
    coin = obj("Coin", [rect(pos=(0, 4), size=(64, 64)), image(GOLD, "UI/Circle", sliced=False)])
    amount, amount_text = label("Reward", str(reward), 40, INK, rect((0.5, 0), (0.5, 0), (0, 40), (190, 60)),
                                bold=True)
    tick = obj("Collected", [stretch(), image(rgba("#38B26B", 0.8))],
               [label("Tick", "\u2713", 96, WHITE, stretch(), bold=True)[0]], active=False)
    view = comp("DailyRewardView", _dayText=ref(day_text), _header=ref(amount_text), _earnedToggle=ref(tick),
                _todayToggle=ref(today))
    return obj(f"Day{i + 1}", [rect(pos=(x, y), size=(200, 230)), view], [today, card_bg, day, coin, amount, tick]), view


DAILY_COINS = [50, 75, 100, 150, 200, 300, 500]


def daily_popup(pc):
    cards, views = [], []
    for i, reward in enumerate(DAILY_COINS):
        row, col = (0, i) if i < 4 else (1, i - 4)
        x = (col - 1.5) * 215 if row == 0 else (col - 1) * 215
        card, view = day_card(i, x, 170 - row * 250, reward)
        cards.append(card)
        views.append(view)
    timer, timer_text = label("Timer", "Your reward is ready!", 42, SOFT, rect(pos=(0, -250), size=(860, 70)))
    bg = image(GOLD)
    btn = comp("Button", _targetGraphic=ref(bg), _onClick=[{"target": ref(pc), "method": "CollectButton"}])
    cap, cap_text = label("Label", "collect!", 60, INK, stretch(), bold=True)
    collect = obj("CollectButton", [rect(pos=(0, -380), size=(520, 140)), bg, btn], [cap])
    kids = [title("Daily reward", 420)] + cards + [timer, collect]
    return panel(1020, kids), {"_dailyRewardViews": [ref(v) for v in views], "_collectText": ref(cap_text),
                               "_collectTextBg": ref(bg), "_timerText": ref(timer_text),
                               "_canCollectColor": GOLD, "_collectedColor": rgba("#C9CFDB"),
                               "_config": "Configs/StickyFactorConfig"}


def quest_view(name, y, pc_section_ids):
    """One held quest: its name, a progress bar with "3/10", the reward, and a collect button once done."""
    presentor = comp("QuestPresentor")
    header, header_text = label("Name", "Defeat 10 enemies", 42, INK, rect((0, 1), (0, 1), (30, -42), (560, 60),
                                                                           pivot=(0, 0.5)), bold=True,
                                align="MiddleLeft")
    track = obj("Track", [rect((0, 0), (0, 0), (30, 34), (540, 44), pivot=(0, 0.5)), image(rgba("#DDE2EC"))])
    fill_img = image(GREEN, None, _type="Filled", _fillMethod="Horizontal", _fillOrigin=0, _fillAmount=0)
    fill = obj("Fill", [stretch(4, 4, 4, 4), fill_img])
    progress, progress_text = label("Progress", "0/10", 32, INK, stretch(), bold=True)
    track["children"] += [fill, progress]
    coin = obj("Coin", [rect((1, 0.5), (1, 0.5), (-190, 0), (60, 60)), image(GOLD, "UI/Circle", sliced=False)])
    count, count_text = label("Reward", "x40", 44, INK, rect((1, 0.5), (1, 0.5), (-95, 0), (120, 70)), bold=True,
                              align="MiddleLeft")
    reward = comp("RewardPresentor", _countText=ref(count_text), _currencyIcon=ref(coin["components"][1]))
    reward_obj = obj("RewardView", [stretch(), reward], [coin, count])
    collect, _ = button("CollectButton", "Collect", GOLD, rect((1, 0.5), (1, 0.5), (-130, 0), (220, 100)),
                        [(presentor, "EarnRewardButton")], text_color=INK, size=44)
    collect["active"] = False
    bar = comp("QuestProgressBar", _progressText=ref(progress_text), _completed=ref(collect), _filling=ref(fill_img))
    presentor.update(_headerText=ref(header_text), _progressBar=ref(bar), pricePresentor=ref(reward))
    row = obj(name, [rect(pos=(0, y), size=(860, 150)), image(rgba("#EEF1F7")), presentor, bar],
              [header, track, reward_obj, collect])
    return row, presentor


def quest_section(name, caption, y, views):
    """A section: its caption, the time to its next refresh, and `views` quest rows below."""
    cap, _ = label("Caption", caption, 52, INK, rect((0, 0.5), (0, 0.5), (30, 0), (400, 80), pivot=(0, 0.5)),
                   bold=True, align="MiddleLeft")
    time, time_text = label("Time", "new quests in 23h 59m", 34, SOFT,
                            rect((1, 0.5), (1, 0.5), (-30, 0), (460, 70), pivot=(1, 0.5)), align="MiddleRight")
    header = comp("QuestsSectionHeader", _time=ref(time_text), _sectionHeaderTextFormat="new quests in {0}h {1}m")
    head = obj("Header", [rect(pos=(0, 0), size=(860, 80)), header], [cap, time])
    rows, presentors = [], []
    for i in range(views):
        row, p = quest_view(f"Quest{i + 1}", -115 - i * 165, None)
        rows.append(row)
        presentors.append(p)
    section = comp("QuestsSection", _header=ref(header), _questPresentors=[ref(p) for p in presentors])
    return obj(name, [rect(pos=(0, y), size=(860, 80)), section], [head] + rows), section


def quests_popup(pc):
    daily, daily_section = quest_section("DailySection", "Daily", 470, 3)
    weekly, weekly_section = quest_section("WeeklySection", "Weekly", -130, 2)
    close, _ = button("CloseButton", "Close", BLUE, rect(pos=(0, -610), size=(400, 110)), [(pc, "Close")], size=50)
    kids = [title("Quests", 610), daily, weekly, close]
    return panel(1400, kids), {"_dailySecton": ref(daily_section), "_weeklySecton": ref(weekly_section)}


def background():
    reset_ids()
    fade = comp("PopupBackgroundFade", _alpha=1.0, _duration=0.2)
    img = image(rgba("#0B1020", 0.55), sprite=None)
    btn = comp("Button")
    group = comp("CanvasGroup", _alpha=0)
    bg = comp("PopupBackground", Button=ref(btn),
              Callbacks={"OnOpen": [{"target": ref(fade), "method": "FadeIn"}],
                         "OnClose": [{"target": ref(fade), "method": "FadeOutAndDestroy"}]})
    # Wider than the safe area it is created in, so the notch and the home bar are dimmed too.
    root = obj("PopupBackground", [stretch(-600, -600, -600, -600), img, group, btn, bg, fade])
    write_json("assets/Resources/Popups/PopupBackground.json", prefab(root))


POPUPS = [
    ("StartGamePopup", "StartGamePopup", start_popup),
    ("WinPopup", "WinPopup", win_popup),
    ("LosePopup", "LosePopup", lose_popup),
    ("PausePopup", "PausePopup", pause_popup),
    ("SettingsPopup", "SettingsPopup", settings_popup),
    ("TutorialPopup", "TutorialPopup", tutorial_popup),
    ("LicensePopup", "LicensePopup", license_popup),
    ("ChestPopup", "ChestPopup", chest_popup),
    ("BonusLevelPopup", "BonusLevelPopup", bonus_popup),
    ("StickyFactorPopup", "StickyFactorPopup", daily_popup),
    ("QuestsPopup", "QuestsPopup", quests_popup),
    ("SkinsPopup", "SkinsPopup", skins.skins_popup),
]


def build_all():
    for name, t, fn in POPUPS:
        popup(name, t, fn)
    background()
    write_json("assets/Resources/Configs/PopupsConfig.json", {
        "$type": "PopupsConfig",
        "popups": [f"Popups/{n}" for n, _, _ in POPUPS],
        "PopupsBackground": "Popups/PopupBackground",
    })
