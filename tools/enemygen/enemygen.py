#!/usr/bin/env python3
"""Writes the enemy prefabs (assets/Resources/Prefabs/Enemies/<Kind>.json) from one body and the
few values each kind changes.

    tools/enemygen/enemygen.py               write them into the asset tree
    tools/enemygen/enemygen.py --out DIR     write them under DIR/Resources/ instead

Every kind shares the eleven-part ragdoll body, the living capsule, the walking and striking
components and the effects; a kind sets its hit points, speed, build (how wide its limbs are),
materials and animation, and may add a shield. A caster keeps its distance and casts instead of
striking (a ranged attack with a charge shown while it winds up, and a health bar shown once it
is hurt). To add a kind, add a line to KINDS (and its
materials under Materials/Enemies/), run this, and give levelgen a name for it.
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# kind: (hit points, speed, width of the limbs, animation controller, shield, caster)
KINDS = {
    "Brawler": dict(hp=2, speed=1.8, width=1.0, controller="EnemyBody", shield=False),
    "Runner": dict(hp=1, speed=3.0, width=0.86, controller="RunnerBody", shield=False),
    "ShieldBearer": dict(hp=3, speed=1.5, width=1.0, controller="EnemyBody", shield=True),
    "Caster": dict(hp=2, speed=1.6, width=0.92, controller="EnemyBody", shield=False, caster=True),
}
# A caster walks until it is this close to the player, then stands and casts; its wind-up shows
# the charge this long before each orb leaves.
CASTER_KEEP_DISTANCE, CASTER_WIND_UP = 12, 0.7
# Walkers keep this much ground between their centres (a little more than two bodies with arms),
# and come no nearer the player than this: just inside the reach at which the strike sphere
# meets the player's save zone, so they stand at its edge, spread round it.
PERSONAL_SPACE, KEEP_OFF_PLAYER = 1.1, 2.2

# Layers of the physics layer list.
ENEMY, LIMB, STRIKE = 7, 9, 11

# The body, parent before child: name, parent, position, collider, size, mesh, dark material?,
# joint limits to the parent (low twist, high twist, swing 1, swing 2). A box is its size, a
# sphere its radius, a capsule (radius, height). A kind's width scales sideways sizes and places.
BONES = [
    ("Pelvis", None, (0, 1.0, 0), "box", (0.34, 0.2, 0.22), "Cube", True, None),
    ("LeftHips", "Pelvis", (-0.11, -0.06, 0), "capsule", (0.08, 0.46), "Capsule", True, (-30, 80, 25, 25)),
    ("LeftKnee", "LeftHips", (0, -0.44, 0), "capsule", (0.07, 0.48), "Capsule", False, (0, 110, 5, 5)),
    ("RightHips", "Pelvis", (0.11, -0.06, 0), "capsule", (0.08, 0.46), "Capsule", True, (-30, 80, 25, 25)),
    ("RightKnee", "RightHips", (0, -0.44, 0), "capsule", (0.07, 0.48), "Capsule", False, (0, 110, 5, 5)),
    ("MiddleSpine", "Pelvis", (0, 0.1, 0), "box", (0.42, 0.46, 0.24), "Cube", False, (-15, 25, 20, 20)),
    ("Head", "MiddleSpine", (0, 0.48, 0), "sphere", (0.13,), "Sphere", True, (-30, 30, 30, 30)),
    ("LeftArm", "MiddleSpine", (-0.28, 0.4, 0), "capsule", (0.065, 0.32), "Capsule", True, (-20, 40, 70, 70)),
    ("LeftElbow", "LeftArm", (0, -0.3, 0), "capsule", (0.055, 0.3), "Capsule", False, (-90, 0, 10, 10)),
    ("RightArm", "MiddleSpine", (0.28, 0.4, 0), "capsule", (0.065, 0.32), "Capsule", True, (-20, 40, 70, 70)),
    ("RightElbow", "RightArm", (0, -0.3, 0), "capsule", (0.055, 0.3), "Capsule", False, (-90, 0, 10, 10)),
]
# The shield is a plate on the left forearm and a bubble shown while it holds off a hit.
SHIELD_ON = "LeftElbow"
LIMB_MASS = 3.6


class Ids:
    def __init__(self):
        self.n = 1000

    def __call__(self):
        self.n += 1
        return self.n


def ref(i):
    return {"$ref": i}


def capsule_drop(radius, height):
    """How far below its joint a limb's capsule (and its mesh) is centred."""
    return -(height / 2 - 0.3 * radius)


def bone_object(bone, kind, ids, parts):
    name, _, pos, shape, size, mesh, dark, limits = bone
    w = kind["width"]
    colour = f"Materials/Enemies/{kind['name']}" + ("Dark" if dark else "")
    oid, rb, col = ids(), ids(), ids()
    components = [{"$type": "Rigidbody", "id": rb, "_mass": LIMB_MASS, "_isKinematic": True, "_useGravity": False,
                   "_angularDrag": 0.5}]
    if shape == "box":
        sx, sy, sz = size
        scaled = [sx * w, sy, sz * w]
        centre = [0, sy / 2, 0] if name != "Pelvis" else [0, 0, 0]
        components.append({"$type": "BoxCollider", "id": col, "_size": scaled, "_center": centre})
        mesh_pos, mesh_scale = centre, scaled
    elif shape == "sphere":
        (r,) = size
        components.append({"$type": "SphereCollider", "id": col, "_radius": r, "_center": [0, r, 0]})
        mesh_pos, mesh_scale = [0, r, 0], [2 * r, 2 * r, 2 * r]
    else:
        r, h = size
        r *= w
        drop = capsule_drop(r, h)
        components.append({"$type": "CapsuleCollider", "id": col, "_radius": r, "_height": h,
                           "_center": [0, drop, 0]})
        mesh_pos, mesh_scale = [0, drop, 0], [2 * r, h / 2, 2 * r]
    if limits:
        low, high, s1, s2 = limits
        components.append({"$type": "CharacterJoint", "_connectedBody": ref(parts[bone[1]][1]), "_axis": [1, 0, 0],
                           "_swingAxis": [0, 0, 1], "_lowTwistLimit": {"limit": low},
                           "_highTwistLimit": {"limit": high}, "_swing1Limit": {"limit": s1},
                           "_swing2Limit": {"limit": s2}})
    renderer = ids()
    children = [{"name": f"{name}Mesh", "position": mesh_pos, "scale": mesh_scale,
                 "components": [{"$type": "MeshFilter", "_mesh": f"Meshes/{mesh}"},
                                {"$type": "MeshRenderer", "id": renderer, "_materials": [colour]}]}]
    renderers = [renderer]
    if kind["shield"] and name == SHIELD_ON:
        plate = ids()
        children.append({"name": "ShieldPlate", "position": [0, -0.16, 0.11], "rotation": [0, 0, 0],
                         "scale": [0.48, 0.62, 0.05],
                         "components": [{"$type": "MeshFilter", "_mesh": "Meshes/Cube"},
                                        {"$type": "MeshRenderer", "id": plate,
                                         "_materials": ["Materials/Enemies/ShieldPlate"]}]})
        renderers.append(plate)
    x = pos[0] * w
    obj = {"name": name, "id": oid, "layer": LIMB, "position": [x, pos[1], pos[2]], "components": components,
           "children": children}
    parts[name] = (obj, rb, col, renderers)
    return obj


def enemy(name, kind):
    kind = dict(kind, name=name)
    ids = Ids()
    parts = {}
    for bone in BONES:
        obj = bone_object(bone, kind, ids, parts)
        if bone[1]:
            parts[bone[1]][0]["children"].append(obj)
    pelvis_obj, pelvis_rb = parts["Pelvis"][0], parts["Pelvis"][1]
    fired = ids()  # a body fired from the gun strikes with its pelvis
    pelvis_obj["components"].append({"$type": "DamageCollider", "id": fired, "_attachedTeam": "Neitral",
                                     "_damageCount": 1, "_force": 6, "_rigidbody": ref(pelvis_rb)})
    (body, capsule, animator, animation, agent, look, handle, follow, combat, damageable, physics, ragdoll, death,
     enemy_id, shadow, strike) = (ids() for _ in range(16))
    bubble = ids() if kind["shield"] else None
    speed = kind["speed"]
    if kind["shield"]:
        health = {"$type": "DamagableWithShield", "id": damageable, "_team": "Enemy", "_maxHp": kind["hp"],
                  "_shieldVisual": ref(bubble), "_duration": 1.0}
    else:
        health = {"$type": "Damageable", "id": damageable, "_team": "Enemy", "_maxHp": kind["hp"]}
    toggle = [{"target": ref(physics), "method": "SetActiveColliders", "mode": "Bool", "boolArgument": on}
              for on in (True, False)]
    components = [
        {"$type": "Rigidbody", "id": body, "_mass": 60, "_isKinematic": True, "_useGravity": False},
        {"$type": "CapsuleCollider", "id": capsule, "_isTrigger": False, "_radius": 0.36, "_height": 1.85,
         "_center": [0, 0.93, 0]},
        {"$type": "Animator", "id": animator, "_controller": f"Animations/Enemies/{kind['controller']}"},
        {"$type": "BodyAnimationControl", "id": animation, "_animator": ref(animator)},
        {"$type": "NavAgent", "id": agent, "_radius": 0.4, "_height": 1.8, "_speed": speed},
        {"$type": "RigidbodyHandle", "id": handle},
        {"$type": "SmoothLookAtTarget", "id": look, "RotateSpeed": 1.2},
        {"$type": "AIFollowPlayer", "id": follow, "_agent": ref(agent), "_body": ref(body), "_target": "Player",
         "_team": "Enemy", "_movementSpeed": speed, "_lockYAxis": True, "_lookingAtPath": True,
         "_lookingTolerance": 0.05, "_lookingAt": ref(look), "_searchDistance": 40, "_recalulatePathTime": 0.5,
         "_nextPathToleraste": 0.15, "_personalSpace": PERSONAL_SPACE, "_keepOffTarget": KEEP_OFF_PLAYER},
        health,
        {"$type": "BloadEmitor", "_bloadPrefab": "Prefabs/Effects/Blood"},
        {"$type": "EntityPhysics", "id": physics, "Bodies": [ref(parts[b[0]][1]) for b in BONES],
         "Colliders": [ref(parts[b[0]][2]) for b in BONES]},
        {"$type": "Ragdoll", "id": ragdoll, "_mass": 40, "_physics": ref(physics), "_centerBody": ref(pelvis_rb),
         "_enableOnAwake": False, "_events": {"OnEnable": toggle[:1], "OnDisable": toggle[1:]}},
        {"$type": "RagdollDeathEffect", "id": death},
        {"$type": "Enemy", "id": enemy_id, "_bodyAnimationControl": ref(animation), "_ragdoll": ref(ragdoll),
         "_moveThreshold": 0.1, "_fakeShadow": ref(shadow), "_aiFollowPlayer": ref(follow), "_onAI": True,
         "_damageable": ref(damageable), "_damageableCollider": ref(strike), "_rigidbody": ref(body),
         "_deathEffect": ref(death),
         "_meshRenderer": [ref(r) for b in BONES for r in parts[b[0]][3]], "_bodyCollider": ref(capsule)},
        {"$type": "SuctionEntityEnemy", "_rigidbody": ref(pelvis_rb), "_pointForChangeScale": 0.5,
         "_damageCollider": ref(fired), "_suctionDelay": 0.35, "_enemy": ref(enemy_id),
         "_entityPhysics": ref(physics)},
    ]
    melee = {"$type": "CloseCombatEnemy", "id": combat, "_target": "Player", "_damage": 1,
             "_delayBetweenAttack": 4.0, "_rangeToAttack": 3.0, "_damagable": ref(damageable)}
    if kind.get("caster"):
        charge, bar, back, fill = ids(), ids(), ids(), ids()
        components.insert(components.index(health) + 1, {
            "$type": "RangeAttackEnemy", "_team": "Enemy", "_keepDistance": CASTER_KEEP_DISTANCE,
            "_windUpTime": CASTER_WIND_UP, "_turnSpeed": 240, "_castSound": "Cast", "_windUpVisual": ref(charge)})
    else:
        components.insert(components.index(health), melee)
    children = [
        {"name": "Shadow", "id": shadow, "position": [0, 0.02, 0],
         "components": [{"$type": "BlobShadow", "_size": [0.95, 0.95], "_opacity": 0.5},
                        # Kept on the ground and shrinking with height (ground and obstacle layers).
                        {"$type": "FakeShadow", "_groundLayers": 4104}]},
        {"name": "Strike", "layer": STRIKE, "position": [0, 1.15, 0.5],
         "components": [{"$type": "SphereCollider", "_isTrigger": True, "_radius": 0.42},
                        {"$type": "DamageCollider", "id": strike, "_attachedTeam": "Enemy", "_damageCount": 1,
                         "_force": 2}]},
        pelvis_obj,
    ]
    if kind.get("caster"):
        children.append({"name": "Charge", "id": charge, "position": [0, 2.15, 0.3], "scale": [0.34, 0.34, 0.34],
                         "components": [{"$type": "MeshFilter", "_mesh": "Meshes/Sphere"},
                                        {"$type": "MeshRenderer", "_materials": ["Materials/Enemies/CasterOrb"]}]})
        bar_part = lambda name, oid, key, pos, scale, mat: {  # noqa: E731
            "name": name, key: oid, "position": pos, "scale": scale,
            "components": [{"$type": "MeshFilter", "_mesh": "Meshes/Cube"},
                           {"$type": "MeshRenderer", "_materials": [f"Materials/Enemies/{mat}"]}]}
        children.append({"name": "HealthBar", "position": [0, 2.25, 0],
                         "components": [{"$type": "Progressbar", "id": bar, "bar": ref(fill), "barBg": ref(back)},
                                        {"$type": "DamagableProgressBar", "_damagable": ref(damageable),
                                         "_showAfterFirstHit": True, "_hideOnDeath": True},
                                        # Turned with the camera, so the bar reads flat from any side.
                                        {"$type": "CameraBillboard"}],
                         "children": [bar_part("Back", back, "id", [0, 0, 0], [0.8, 0.11, 0.02], "HealthBarBack"),
                                      bar_part("Fill", fill, "transformId", [0, 0, -0.02], [0.76, 0.075, 0.02],
                                               "HealthBarFill")]})
    if kind["shield"]:
        children.append({"name": "ShieldBubble", "id": bubble, "active": False, "position": [0, 1.0, 0],
                         "scale": [1.25, 2.1, 1.25],
                         "components": [{"$type": "MeshFilter", "_mesh": "Meshes/Sphere"},
                                        {"$type": "MeshRenderer", "_materials": ["Materials/Enemies/ShieldBubble"]}]})
    return {"$prefab": {"name": name, "id": 1, "layer": ENEMY, "components": components, "children": children}}


def dumps(value, indent=0, column=0, width=120):
    """JSON with every object or list that fits in the line on one line, so a prefab reads as its
    tree of objects and components. `column` is where the value starts on its line."""
    flat = json.dumps(value, ensure_ascii=False)
    if not isinstance(value, (dict, list)) or not value or column + len(flat) <= width:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = []
        for k, v in value.items():
            head = f"{pad}{json.dumps(k, ensure_ascii=False)}: "
            items.append(head + dumps(v, indent + 2, len(head), width))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(v, indent + 2, len(pad), width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def main(argv):
    ap = argparse.ArgumentParser(description="Writes the enemy prefabs.")
    ap.add_argument("--out", default=os.path.join(ROOT, "assets"),
                    help="folder that holds Resources/ (default: the asset tree)")
    args = ap.parse_args(argv)
    for name, kind in KINDS.items():
        path = os.path.join(args.out, "Resources", "Prefabs", "Enemies", f"{name}.json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(dumps(enemy(name, kind)) + "\n")
    print(f"enemygen: wrote {len(KINDS)} enemy prefabs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
