"""Building blocks for writing place scenes as data: objects, action objects with their
volume, item and handler, materials, and the shared roots every place keeps (the place
kit, the light, the event system and the scene canvas with its back button).

Conventions the helpers keep so that a place meets the content rules:
- an action object stands with its origin on the ground, front towards -z; its trigger
  volume reaches 1.5 past its solids on every side and down to the ground, so a pet put
  1.2 in front of the origin stands inside it;
- an item and its handler share the object's name as their group;
- references are written as scene paths from the root.
Standard-library Python only.
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def V(*xs):
    return [round(float(x), 4) for x in xs]


def ref(path, typ=None):
    r = {"ref": path}
    if typ:
        r["type"] = typ
    return r


def refs(paths):
    return [ref(p) for p in paths]


class Mats:
    """The materials of one place: name -> (shader, colour); written to
    assets/materials/<Place>/<name>.json."""

    def __init__(self, place):
        self.place = place
        self.table = {}

    def add(self, name, color, shader="Lit"):
        self.table[name] = (shader, color)
        return self

    def __call__(self, name):
        if name not in self.table:
            raise KeyError("material %s/%s is not defined" % (self.place, name))
        return "materials/%s/%s" % (self.place, name)

    def write(self):
        folder = os.path.join(ROOT, "assets", "materials", self.place)
        os.makedirs(folder, exist_ok=True)
        for name, (shader, color) in sorted(self.table.items()):
            with open(os.path.join(folder, name + ".json"), "w") as f:
                f.write(json.dumps({"shader": shader, "color": V(*color)}) + "\n")


def tf(pos=None, rot=None, scale=None):
    t = {}
    if pos is not None:
        t["position"] = V(*pos)
    if rot is not None:
        t["rotation"] = V(*rot)
    if scale is not None:
        t["scale"] = V(*scale)
    return t


def obj(name, pos=None, rot=None, scale=None, comps=None, kids=None, tag=None, active=None, layer=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    t = tf(pos, rot, scale)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if kids:
        o["children"] = kids
    return o


def mesh(name, kind, pos, scale, mat, rot=None, solid=False, active=None, extra=None):
    comps = [{"type": "MeshFilter", "mesh": kind}, {"type": "MeshRenderer", "materials": [mat]}]
    if solid:
        comps.append({"type": "SphereCollider"} if kind == "Sphere" else {"type": "BoxCollider"})
    if extra:
        comps += extra
    return obj(name, pos, rot, scale, comps, active=active)


def cube(name, pos, scale, mat, **kw):
    return mesh(name, "Cube", pos, scale, mat, **kw)


def sphere(name, pos, scale, mat, **kw):
    return mesh(name, "Sphere", pos, scale, mat, **kw)


def cyl(name, pos, scale, mat, **kw):
    return mesh(name, "Cylinder", pos, scale, mat, **kw)


def volume(size, center=None):
    c = {"type": "BoxCollider", "isTrigger": True, "size": V(*size)}
    c["center"] = V(*(center if center is not None else (0, size[1] / 2.0, 0)))
    return c


def item(en, cn, group, score=10):
    return {"type": "ItemInteract", "ItemName": en, "ItemName_CN": cn, "CollisionScore": score,
            "InteractionGroup": group}


def collision(en, cn, score=5, up=3):
    return {"type": "ItemCollision", "ItemName": en, "ItemName_CN": cn, "CollisionScore": score, "UpForce": up}


def handler(name, group):
    return {"type": "AchievementHandler", "AchivementName": name, "AchievementGroup": group}


def particles(name, pos, color, rate=10, speed=1.0, size=0.15, life=1.2, active=False, rot=(-90, 0, 0),
              angle=25, radius=0.3, maxp=40):
    ps = {"type": "ParticleSystem", "duration": 2, "startLifetime": life, "startSpeed": speed, "startSize": size,
          "startColor": V(*color), "colorOverLifetime": True, "colorOverLifetimeStart": V(*color),
          "colorOverLifetimeEnd": V(color[0], color[1], color[2], 0), "rateOverTime": rate, "maxParticles": maxp,
          "shape": "Cone", "angle": angle, "radius": radius, "simulationSpace": "World"}
    return obj(name, pos, rot, None, [ps], active=active)


def action(root, name, pos, en, cn, ach, inter, kids, tag=None, size=(1, 1, 1), vol=None, direct=False,
           pre=None, post=None, group=None):
    """An object acted on: tag (or a direct volume), the volume, its item, interaction(s)
    and handler. `size` is the footprint of its solids (width, height, depth) about the
    origin; the volume reaches 1.5 past them. `inter` is one component or a list (the
    first is the interaction; the rest helpers such as a PathFollower go before it)."""
    group = group or name
    w, h, d = size
    if vol is None:
        vs = (w + 3.0, max(2.0, h + 0.5), d + 3.0)
        vol = volume(vs)
    comps = list(pre or [])
    comps.append(vol)
    if direct:
        comps.append({"type": "ColliderInteractionTrigger"})
    comps.append(item(en, cn, group))
    inters = inter if isinstance(inter, list) else [inter]
    comps += inters
    comps += list(post or [])
    if ach:
        comps.append(handler(ach, group))
    return obj(name, pos, comps=comps, kids=kids, tag=tag)


def sparkle(mat, y):
    return sphere("InteractionStarTwinkle", (0, y, 0), (0.12, 0.12, 0.12), mat)


def head(root, name, pos, cn, ach, mat_head, mat_snout, mat_sparkle, ears=True):
    path = root + "/" + name
    kids = [sphere("Head", (0, 0, 0), (0.5, 0.5, 0.5), mat_head)]
    if ears:
        kids += [cube("EarLeft", (-0.15, 0.22, 0), (0.14, 0.16, 0.05), mat_head, rot=(0, 0, 25)),
                 cube("EarRight", (0.15, 0.22, 0), (0.14, 0.16, 0.05), mat_head, rot=(0, 0, -25))]
    kids.append(sphere("Snout", (0, -0.06, -0.22), (0.18, 0.12, 0.12), mat_snout))
    spark = obj("UnlockSparkle", (0, 0.6, 0), comps=[{"type": "PartModelRenderer"}], active=False,
                kids=[cube("Star%d" % i, p, (0.1, 0.1, 0.1), mat_sparkle, rot=(45, 45, 0))
                      for i, p in enumerate([(0, 0.1, 0), (-0.3, -0.1, 0.1), (0.3, -0.05, -0.1), (0.1, 0.25, 0.2)])])
    kids.append(spark)
    comps = [{"type": "PartModelRenderer"}, volume((1.4, 1.4, 1.4), (0, 0, 0)), {"type": "ColliderInteractionTrigger"},
             item(name, cn, name),
             {"type": "AnimalFriendUnlockInteraction", "InteractionAudio": "Sounds/Unlock",
              "UnlockParticles": ref(path + "/UnlockSparkle")},
             handler(ach, name)]
    return obj(name, pos, comps=comps, kids=kids)


def person(root, name, pos, controller, shirt, hair, trousers, rot=None, scale=None, add=None, kids=None):
    o = {"template": "People/Person", "name": name, "transform": tf(pos, rot, scale),
         "overrides": {"components": {"Animator": {"controller": controller}},
                       "children": {"Torso": {"components": {"MeshRenderer": {"materials": [shirt]}}},
                                    "LeftArm/Sleeve": {"components": {"MeshRenderer": {"materials": [shirt]}}},
                                    "RightArm/Sleeve": {"components": {"MeshRenderer": {"materials": [shirt]}}},
                                    "Head/Hair": {"components": {"MeshRenderer": {"materials": [hair]}}},
                                    "Legs": {"components": {"MeshRenderer": {"materials": [trousers]}}}}}}
    if add:
        o["addComponents"] = add
    if kids:
        o["addChildren"] = kids
    return o


def emotion_handler():
    return {"type": "EmotionHandler", "InteractionAudio": "Sounds/Grumble", "AfterEmotionTriggerName": "trigger_upset",
            "AfterEmotionTriggerWaitTime": 2, "AfterEmotionIdleTriggerName": "trigger_idle"}


def emote(characters):
    return [{"type": "EmoteInteraction", "RemoveAfterShow": True},
            {"type": "EmotionTrigger", "CharactersToEmote": refs(characters)}]


KIT = "PlaceKit/PlaceCanvas/Input/"
CAMERA = "PlaceKit/Multipurpose Camera Rig/Main Camera"


def drive(path, limit=0, particles_name=None, ret=False, extra=None):
    d = {"type": "DriveObjectInteraction", "RideOnPoint": ref(path + "/Seat"), "AutoCamPoint": ref(path + "/Cam"),
         "ActionStopButton": ref(KIT + "StopButton", "OnScreenButton"), "DriveController": ref(path, "Transform"),
         "JumpButton": ref(KIT + "JumpButton"), "PunchButton": ref(KIT + "PunchButton")}
    if particles_name:
        d["DriveParticles"] = ref(path + "/" + particles_name)
    if limit:
        d["LimitSpeed"] = limit
    if ret:
        d["ReturnDriveObjectToPosition"] = True
    if extra:
        d.update(extra)
    return d


def ride(path, shake=False, trigger=None, time=8, cam=True, seat="Seat"):
    d = {"type": "RideObjectInteraction", "RideOnPoint": ref(path + "/" + seat), "InteractTime": time}
    if cam:
        d["AutoCamPoint"] = ref(path + "/Cam")
    if shake:
        d["RandomShake"] = True
    if trigger:
        d["AnimationTrigger"] = trigger
    return d


def path_ride(path, points, seat_path=None, speed=2.0, time=8):
    """A PathFollower (off until the ride) and the path ride on the same object; the
    points are world positions, the first being the object's own."""
    return [{"type": "PathFollower", "points": [V(*p) for p in points], "speed": speed, "loopMode": "Loop",
             "closed": True, "enabled": False},
            {"type": "PathSplineInteraction", "RideOnPoint": ref(seat_path or (path + "/Seat")),
             "AutoCamPoint": ref(path + "/Cam"), "AnimateSpline": True, "InteractTime": time}]


def move_to(points, speed=4, **kw):
    d = {"type": "MoveToPointInteraction", "MoveToPoints": refs(points), "Speed": speed, "DestroyOnArrival": False,
         "DeactivateOnArrival": True}
    d.update(kw)
    return d


def effect(particles_path, audio=None, loop=False, on=True):
    d = {"type": "ParticleInteraction", "Particles": ref(particles_path), "TurnOn": on}
    if audio:
        d["InteractionAudio"] = audio
    if loop:
        d["LoopAudio"] = True
    return d


def sound(audio="Sounds/Click", loop=False):
    d = {"type": "SimpleInteraction", "InteractionAudio": audio}
    if loop:
        d["LoopAudio"] = True
    return d


def hide(path, audio="Sounds/Slurp"):
    return {"type": "EnableObjectInteraction", "Object": ref(path), "Enable": False, "InteractionAudio": audio}


def eat_away(audio="Sounds/Slurp"):
    return {"type": "ScaleInteraction", "ScaleTo": [0.01, 0.01, 0.01], "Time": 1, "InteractionAudio": audio}


def light(rot, intensity, color=None, shadows="Hard"):
    c = {"type": "Light", "intensity": intensity, "shadows": shadows}
    if color:
        c["color"] = V(*color)
    return obj("Directional Light", comps=[c], rot=rot)


def kit(start, sky, yaw=0):
    cc = {"transform": {"position": V(*start)}}
    if yaw:
        cc["transform"]["rotation"] = V(0, yaw, 0)
    return {"template": "Place/PlaceKit",
            "overrides": {"children": {"CharController": cc,
                                       "Multipurpose Camera Rig/Main Camera": {
                                           "components": {"Camera": {"backgroundColor": V(*sky, 1)}}}}}}


def event_system():
    return {"name": "EventSystem", "components": [{"type": "EventSystem"}]}


def scene_canvas():
    """The scene's own canvas with the back button, placed as in the House (left of the
    kit's top-right buttons)."""
    with open(os.path.join(ROOT, "assets", "scenes", "Game.json")) as f:
        text = "\n".join(line for line in f.read().splitlines() if not line.lstrip().startswith("//"))
    for o in json.loads(text)["objects"]:
        if o.get("name") == "SceneCanvas":
            return o
    raise RuntimeError("the House has no SceneCanvas")


def write_scene(scene, comment, objects):
    # The channel host's message receiver comes last, a root of its own (a kept root keeps
    # everything below it when the next scene loads).
    objects = objects + [{"template": "Place/Receiver"}]
    path = os.path.join(ROOT, "assets", "scenes", scene + ".json")
    with open(path, "w") as f:
        f.write("// " + comment + "\n")
        f.write("{\n \"objects\": [\n")
        for i, o in enumerate(objects):
            f.write("  " + json.dumps(o, ensure_ascii=False, separators=(", ", ": ")))
            f.write(",\n" if i + 1 < len(objects) else "\n")
        f.write(" ]\n}\n")


def write_json(relpath, comment, data):
    path = os.path.join(ROOT, "assets", relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("// " + comment + "\n")
        f.write(json.dumps(data, ensure_ascii=False, indent=1) + "\n")


def controller(relname, comment, triggers, idle_clip, states, floats=None):
    """An animator controller: a looping idle state and, per trigger, a state entered
    from any state. `states` is a list of (trigger, clip, loop)."""
    params = [{"name": t, "type": "Trigger"} for t, _, _ in states]
    params += [{"name": t, "type": "Trigger"} for t in triggers if t not in [s[0] for s in states]]
    for f in floats or []:
        params.append({"name": f, "type": "Float", "default": 0})
    st = [{"name": "Idle", "clip": idle_clip, "loop": True}]
    anys = []
    for trig, clip, loop in states:
        s = {"name": trig, "clip": clip, "loop": loop}
        if not loop:
            s["transitions"] = [{"to": "Idle", "hasExitTime": True, "exitTime": 1.0, "duration": 0.2}]
        st.append(s)
        anys.append({"to": trig, "conditions": [{"parameter": trig, "mode": "Trigger"}], "duration": 0.2})
    for t in triggers:
        if t not in [s[0] for s in states]:
            anys.append({"to": "Idle", "conditions": [{"parameter": t, "mode": "Trigger"}], "duration": 0.3})
    write_json("animations/" + relname + ".controller.json", comment,
               {"parameters": params, "defaultState": "Idle", "states": st, "anyState": anys})


def clip(relname, comment, length, loop, curves):
    """curves: (path, property, [(t, v), ...])."""
    write_json("animations/" + relname + ".json", comment,
               {"length": length, "loop": loop,
                "curves": [{"path": p, "property": prop, "keys": [V(t, v) for t, v in keys]}
                           for p, prop, keys in curves]})
