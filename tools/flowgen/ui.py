"""Small builders for interface prefabs and scenes: objects, rectangles, images, labels, buttons.

Every object and component gets a local id; `ref(x)` points at one. Units are those of the
1080 x 1920 reference canvas.
"""
import json
import os

_next_id = [1]


def new_id():
    _next_id[0] += 1
    return _next_id[0]


def reset_ids():
    _next_id[0] = 1


def ref(x):
    return {"$ref": x["id"] if isinstance(x, dict) else x}


def comp(type_name, **fields):
    c = {"$type": type_name, "id": new_id()}
    c.update(fields)
    return c


def obj(name, components=(), children=(), active=True, **extra):
    o = {"name": name, "id": new_id(), "components": list(components), "children": list(children)}
    if not active:
        o["active"] = False
    o.update(extra)
    return o


def rect(amin=(0.5, 0.5), amax=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return comp("UiRect", _anchorMin=list(amin), _anchorMax=list(amax), _anchoredPosition=list(pos),
                _sizeDelta=list(size), _pivot=list(pivot))


def stretch(left=0, bottom=0, right=0, top=0):
    return rect((0, 0), (1, 1), ((left - right) / 2, (bottom - top) / 2), (-(left + right), -(bottom + top)))


def rgba(hexstr, alpha=1.0):
    h = hexstr.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [alpha]


def image(color, sprite="UI/RoundedRect", sliced=True, **extra):
    fields = {"_color": color}
    if sprite:
        fields["_sprite"] = sprite
        if sliced:
            fields["_type"] = "Sliced"
            fields["_border"] = [24, 24, 24, 24]
    fields.update(extra)
    return comp("Image", **fields)


BOLD = "Fonts/DejaVuSans-Bold"


def text(t, size, color, align="MiddleCenter", bold=False, **extra):
    fields = {"_text": t, "_fontSize": size, "_color": color, "_alignment": align}
    if bold:
        fields["_font"] = BOLD
    fields.update(extra)
    return comp("Text", **fields)


def label(name, t, size, color, r, bold=False, align="MiddleCenter", **extra):
    """An object with a rectangle and a text; returns (object, text component)."""
    tx = text(t, size, color, align, bold, **extra)
    return obj(name, [r, tx]), tx


def button(name, caption, color, r, calls, text_color=None, size=56):
    """A rounded button with a centred caption; `calls` are (target component, method) pairs."""
    img = image(color)
    on_click = [{"target": ref(t), "method": m} for (t, m) in calls]
    b = comp("Button", _targetGraphic=ref(img), _onClick=on_click)
    cap, _ = label("Label", caption, size, text_color or rgba("#FFFFFF"), stretch(), bold=True)
    return obj(name, [r, img, b], [cap]), b


# Folder that holds Resources/ and Scenes/; make_flow_assets.py --out points it elsewhere.
OUT = [os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))]


def write_json(path, data):
    """Writes `path` (given from the repository root, "assets/...") under the output folder."""
    assert path.startswith("assets/"), path
    path = os.path.join(OUT[0], path[len("assets/"):])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


def prefab(root):
    return {"$prefab": root}
