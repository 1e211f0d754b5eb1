"""The four themes' looks: sky, ground, accent and prop materials, and the scenery around a level
(one set per visual variant)."""
from ui import comp, obj, reset_ids, write_json

# name: (sky top, horizon = fog, sky bottom, ground, accent, prop colour, fog start, fog end)
THEMES = {
    "Yard": ("#5FA8E8", "#D8ECF2", "#C8B88A", "#7DBA5A", "#E6C98A", "#B98A52", 20, 75),
    "Warehouse": ("#6E7682", "#C9CDD2", "#8F8F8F", "#8E9297", "#F28C28", "#5F6670", 14, 55),
    "Rooftop": ("#1E2A5A", "#E59B7C", "#3A3F66", "#5A6590", "#F2B880", "#3B4170", 16, 65),
    "Beach": ("#2FB7D9", "#CFF5F2", "#E8D7A6", "#EBD9A0", "#2EC4B6", "#F4A259", 22, 85),
}

VARIANTS = ["Classic", "Vivid"]


def theme_materials():
    for name, (top, horizon, bottom, ground, accent, prop, _, _) in THEMES.items():
        write_json(f"assets/Resources/Materials/Themes/{name}Sky.json",
                   {"$type": "Material", "_shader": "SkyGradient", "_skyTopColor": top,
                    "_skyHorizonColor": horizon, "_skyBottomColor": bottom, "_skyExponent": 1.5})
        write_json(f"assets/Resources/Materials/Themes/{name}Ground.json",
                   {"$type": "Material", "_shader": "Lit", "_color": ground})
        write_json(f"assets/Resources/Materials/Themes/{name}Accent.json",
                   {"$type": "Material", "_shader": "Lit", "_color": accent})
        write_json(f"assets/Resources/Materials/Themes/{name}Prop.json",
                   {"$type": "Material", "_shader": "Lit", "_color": prop})


def box(name, pos, scale, material, rot=(0, 0, 0)):
    return obj(name, [comp("MeshFilter", _mesh="Meshes/Cube"), comp("MeshRenderer", _materials=[material])],
               position=list(pos), scale=list(scale), rotation=list(rot))


def shape(name, mesh, pos, scale, material):
    return obj(name, [comp("MeshFilter", _mesh=f"Meshes/{mesh}"), comp("MeshRenderer", _materials=[material])],
               position=list(pos), scale=list(scale))


def backgrounds():
    """The surroundings of each theme: far scenery outside the playing field. Each variant of the
    look shows its own set of scenery (VisualVariant)."""
    for name in THEMES:
        reset_ids()
        acc = f"Materials/Themes/{name}Accent"
        prop = f"Materials/Themes/{name}Prop"
        ground = f"Materials/Themes/{name}Ground"
        far = shape("FarGround", "Plane", (0, -0.02, 40), (20, 1, 20), ground)
        sets = []
        for v in VARIANTS:
            kids = []
            for i, x in enumerate([-26, -18, 18, 26]):
                z = 18 + 14 * (i % 2)
                if name == "Yard":
                    kids.append(shape(f"Tree{i}", "Sphere" if v == "Classic" else "Cone", (x, 3.5, z), (5, 7, 5), acc))
                    kids.append(box(f"Fence{i}", (x * 0.6, 0.6, 45), (8, 1.2, 0.3), prop))
                elif name == "Warehouse":
                    kids.append(box(f"Shelf{i}", (x, 3, z), (3, 6, 8), prop if v == "Classic" else acc))
                    kids.append(box(f"Pallet{i}", (x * 0.7, 0.3, z + 10), (2.4, 0.6, 2.4), acc))
                elif name == "Rooftop":
                    kids.append(box(f"Tower{i}", (x * 1.6, 9 + 3 * i, z + 30), (8, 18 + 6 * i, 8), prop))
                    kids.append(box(f"Vent{i}", (x * 0.7, 0.8, z), (1.6, 1.6, 1.6), acc if v == "Classic" else prop))
                else:
                    kids.append(shape(f"Palm{i}", "Cylinder", (x, 3, z), (0.6, 3, 0.6), prop))
                    kids.append(shape(f"Crown{i}", "Sphere" if v == "Classic" else "Cone", (x, 6.5, z), (4, 2, 4), acc))
            sets.append(obj(v, [comp("VisualVariant", _visual=f"Visuals/{v}")], kids))
        root = obj(f"{name}Background", [], [far] + sets)
        write_json(f"assets/Resources/Levels/Backgrounds/{name}Background.json", {"$prefab": root})


def build_all():
    theme_materials()
    backgrounds()
