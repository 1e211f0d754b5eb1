"""The quests of the game (assets/Resources/Quests) and their configuration (Configs/QuestsConfig).

Daily quests (3 handed out of 8) ask for kills, levels won or coins within a day; weekly quests
(2 of 5) ask for more within a week. "Level Passed" counts levels won and never wraps.
"""
from ui import write_json

DAY = 86400
WEEK = 7 * DAY

KILLS = ("Enemy Kills", "GetScore")
LEVELS = ("Level Passed", "MaxScore")
COINS = ("Currency.Coins", "GetScore")

# (asset name, header, what, target, reward)
DAILY = [
    ("DailyKills10", "Defeat 10 enemies", KILLS, 10, 40),
    ("DailyKills25", "Defeat 25 enemies", KILLS, 25, 80),
    ("DailyKills50", "Defeat 50 enemies", KILLS, 50, 150),
    ("DailyWin1", "Win a level", LEVELS, 1, 30),
    ("DailyWin3", "Win 3 levels", LEVELS, 3, 90),
    ("DailyWin5", "Win 5 levels", LEVELS, 5, 150),
    ("DailyCoins100", "Earn 100 coins", COINS, 100, 40),
    ("DailyCoins300", "Earn 300 coins", COINS, 300, 100),
]
WEEKLY = [
    ("WeeklyKills200", "Defeat 200 enemies", KILLS, 200, 400),
    ("WeeklyKills500", "Defeat 500 enemies", KILLS, 500, 800),
    ("WeeklyWin15", "Win 15 levels", LEVELS, 15, 500),
    ("WeeklyWin30", "Win 30 levels", LEVELS, 30, 1000),
    ("WeeklyCoins1500", "Earn 1500 coins", COINS, 1500, 500),
]


def quest(name, header, what, target, reward, seconds):
    key, kind = what
    completion = {"$type": kind, "_targetScore": target}
    if kind == "MaxScore":
        completion["_isAttachedToStartScore"] = True
    write_json(f"assets/Resources/Quests/{name}.json", {
        "$type": "Quest",
        "HeaderName": header,
        "Description": f"{header} to earn {reward} coins.",
        "CompletionType": completion,
        "AttachedVariable": {"Key": key},
        "Reward": {"$type": "CurrencyReward", "\u0421urrency": "Currencies/Coins", "Count": reward},
        "LifeTime": {"$type": "RealTime", "Seconds": seconds},
    })
    return f"Quests/{name}"


def build_all():
    daily = [quest(*q, DAY) for q in DAILY]
    weekly = [quest(*q, WEEK) for q in WEEKLY]
    write_json("assets/Resources/Configs/QuestsConfig.json", {
        "$type": "QuestsConfig",
        "DailyQuests": {"Quests": daily, "RefusedTimeSeconds": DAY, "AddedQuestCount": 3},
        "WeeklyQuests": {"Quests": weekly, "RefusedTimeSeconds": WEEK, "AddedQuestCount": 2},
        "UpdateQuestsTime": 0.9,
        "ScriptablesResourcesPath": "Quests",
    })
