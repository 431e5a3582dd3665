#!/usr/bin/env python3
"""Writes the Beach, Supermarket, Halloween ("Menu") and Easter ("mainGame") scenes, their
materials, the prop animations Fly and Bob and the controllers of their people.

  tools/gen_place_scenes.py [Beach|Supermarket|Menu|mainGame ...]   (default: all)

Handler objects are written under "Interactives" in mission index order (the level
controller numbers handlers depth first in file order). Standard-library Python only;
the same output on every run.
"""

import sys

from place_kit_gen import (CAMERA, KIT, Mats, V, action, clip, collision, controller, cube, cyl, drive, effect,
                           eat_away, emote, emotion_handler, event_system, handler, head, hide, item, kit, light,
                           mesh, move_to, obj, particles, path_ride, person, ref, refs, ride, scene_canvas, sound,
                           sparkle, sphere, volume, write_scene)

I = "Interactives"


def P(name):
    return I + "/" + name


def fence_ring(m, mat, x0, x1, z0, z1, height=1.2, skip_north=False, visible=True):
    """Walls all round the rectangle, solid, tagged nothing."""
    kids = []
    w = x1 - x0
    d = z1 - z0
    cx = (x0 + x1) / 2.0
    cz = (z0 + z1) / 2.0
    parts = [("South", (cx, height / 2, z0), (w + 0.4, height, 0.3)),
             ("West", (x0, height / 2, cz), (0.3, height, d + 0.4)),
             ("East", (x1, height / 2, cz), (0.3, height, d + 0.4))]
    if not skip_north:
        parts.append(("North", (cx, height / 2, z1), (w + 0.4, height, 0.3)))
    for n, p, s in parts:
        if visible:
            kids.append(cube(n, p, s, mat, solid=True))
        else:
            kids.append(obj(n, p, scale=s, comps=[{"type": "BoxCollider"}]))
        # an unseen wall above it: a jump or a bounce does not carry the pet over
        kids.append(obj(n + "Limit", (p[0], height + 10, p[2]), scale=(s[0], 20, s[2]), comps=[{"type": "BoxCollider"}]))
    return kids


def ground(name, mat, center, size, top=0.0, tag="Floor", extra=None):
    w, d = size
    comps = [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": [mat]},
             {"type": "BoxCollider"}]
    if extra:
        comps += extra
    return obj(name, (center[0], top - 0.1, center[1]), scale=(w, 0.2, d), comps=comps, tag=tag, layer="Ground")


# ----------------------------------------------------------------------------- Beach
def beach_people_controllers():
    clip("People/BeachDoze", "Asleep on the sand: head dropped to one side, arms still.", 2.0, True,
         [("Head", "localEulerAngles.z", [(0, 18), (1, 22), (2, 18)]),
          ("LeftArm", "localEulerAngles.z", [(0, -6), (2, -6)]),
          ("RightArm", "localEulerAngles.z", [(0, 6), (2, 6)])])
    clip("People/BeachRead", "Holding a book up, head bent over it.", 2.0, True,
         [("Head", "localEulerAngles.x", [(0, 20), (1, 24), (2, 20)]),
          ("LeftArm", "localEulerAngles.x", [(0, -60), (2, -60)]),
          ("RightArm", "localEulerAngles.x", [(0, -60), (2, -60)])])
    clip("People/BeachCheer", "Both arms up and a hop: the sand castle is finished.", 1.6, False,
         [("RightArm", "localEulerAngles.z", [(0, 4), (0.3, 150), (1.3, 150), (1.6, 4)]),
          ("LeftArm", "localEulerAngles.z", [(0, -4), (0.3, -150), (1.3, -150), (1.6, -4)]),
          ("Torso", "localPosition.y", [(0, 1.2), (0.4, 1.3), (0.8, 1.2), (1.2, 1.3), (1.6, 1.2)])])
    controller("People/BeachSleeper", "The man asleep on his towel: dozing, woken up grumpy.",
               ["trigger_idle"], "People/BeachDoze",
               [("sleep", "People/BeachDoze", True), ("trigger_upset", "People/PersonUpset", False)])
    controller("People/BeachReader", "The man reading under his umbrella: a start when scared.",
               ["trigger_idle"], "People/BeachRead", [("trigger_upset", "People/PersonUpset", False)])
    controller("People/BeachKid", "The kid by the sand pile: cheers at the finished castle.",
               ["trigger_idle"], "People/PersonIdle", [("trigger_excited", "People/BeachCheer", False)])


def beach():
    m = Mats("Beach")
    m.add("Sand", (0.93, 0.84, 0.58)).add("WetSand", (0.78, 0.68, 0.46)).add("Sea", (0.12, 0.48, 0.78, 0.85),
                                                                                "TransparentLit")
    m.add("DeepSea", (0.1, 0.38, 0.68)).add("Boardwalk", (0.62, 0.45, 0.3)).add("Wood", (0.5, 0.34, 0.2))
    m.add("Sparkle", (1, 0.95, 0.4), "Unlit").add("Red", (0.85, 0.12, 0.1)).add("White", (0.96, 0.96, 0.95))
    m.add("Blue", (0.15, 0.35, 0.9)).add("Yellow", (1, 0.82, 0.1)).add("Green", (0.2, 0.7, 0.3))
    m.add("Orange", (1, 0.55, 0.1)).add("Rock", (0.42, 0.4, 0.38)).add("Metal", (0.6, 0.62, 0.66))
    m.add("Beam", (1, 0.95, 0.6), "Unlit").add("Towel", (0.9, 0.3, 0.5)).add("TowelBlue", (0.25, 0.55, 0.9))
    m.add("Skin", (0.96, 0.8, 0.68)).add("Hair", (0.35, 0.22, 0.12)).add("HairBlond", (0.95, 0.8, 0.4))
    m.add("Shorts", (0.2, 0.3, 0.6)).add("ShirtYellow", (0.95, 0.8, 0.3)).add("ShirtStripe", (0.9, 0.2, 0.2))
    m.add("Whale", (0.3, 0.4, 0.55)).add("Shark", (0.55, 0.6, 0.68)).add("Pink", (0.95, 0.6, 0.65))
    m.add("Burger", (0.7, 0.4, 0.15)).add("Cone", (0.86, 0.62, 0.32)).add("IceCream", (0.95, 0.75, 0.9))
    m.add("Bubble", (0.7, 0.85, 1, 0.5), "TransparentLit").add("Seagull", (0.95, 0.95, 0.95))
    m.add("Glass", (0.55, 0.8, 0.95, 0.45), "TransparentLit").add("Black", (0.08, 0.08, 0.1))
    m.write()
    beach_people_controllers()
    sp = m("Sparkle")

    inter = []
    # 0 sand castle
    pile = P("SandPile")
    castle = [cube("CastlePiece%d" % (i + 1), p, s, m("WetSand"), active=False)
              for i, (p, s) in enumerate([((0, 0.3, 0), (1.6, 0.6, 1.6)), ((0, 0.8, 0), (1.1, 0.4, 1.1)),
                                           ((0, 1.15, 0), (0.7, 0.3, 0.7)), ((0, 1.45, 0), (0.25, 0.3, 0.25))])]
    inter.append(action(I, "SandPile", (0, 0, -4), "Sand pile", "沙堆", "achivementBuildSandCastle",
                        {"type": "BuildSandCastleInteraction",
                         "SandCastlePieces": refs([pile + "/CastlePiece%d" % i for i in range(1, 5)]),
                         "SandParticles": ref(pile + "/SandParticles"), "BuildPieceWaitTime": 2,
                         "PartnerAnimator": ref(P("BeachKid"), "Animator"), "AutoCamPoint": ref(pile + "/CastleCam"),
                         "InteractionAudio": "Sounds/Click"},
                        [cyl("Heap", (0, 0.08, 0), (2, 0.16, 2), m("Sand")),
                         cyl("Bucket", (0.9, 0.2, 0.6), (0.3, 0.2, 0.3), m("Red")),
                         obj("CastleCam", (0, 1, 0))] + castle +
                        [particles("SandParticles", (0, 0.3, 0), (0.93, 0.85, 0.6, 1), rate=20, speed=1.5, size=0.12,
                                   life=0.6), sparkle(sp, 1.2)],
                        tag="BuildObject", size=(2, 1.6, 2)))
    inter.append(person(I, "BeachKid", (2.4, 0, -4), "People/BeachKid", m("ShirtYellow"), m("HairBlond"),
                        m("Shorts"), rot=(0, -90, 0), scale=(0.7, 0.7, 0.7)))
    # 1 radio
    inter.append(action(I, "BeachRadio", (-6, 0, -2), "Radio", "收音机", "radioOnBeach",
                        effect(P("BeachRadio/MusicNotes"), "Sounds/RadioTune", loop=True),
                        [cube("Case", (0, 0.2, 0), (0.6, 0.4, 0.3), m("Blue"), solid=True),
                         cyl("Speaker", (0, 0.2, -0.16), (0.2, 0.02, 0.2), m("Black"), rot=(90, 0, 0)),
                         particles("MusicNotes", (0, 0.6, 0), (1, 0.35, 0.6, 1), rate=4, speed=0.5, size=0.08,
                                   life=2.2), sparkle(sp, 0.8)],
                        tag="SwitchOnObject", size=(0.6, 0.4, 0.3)))
    # 2 the sleeping man, woken from his towel
    inter.append(person(I, "SleepingMan", (-2.6, 0.15, 4.6), "People/BeachSleeper", m("ShirtStripe"), m("Hair"),
                        m("Shorts"), rot=(-90, 0, 0),
                        add=[{"type": "AnimationRandomStart", "AnimTriggerNames": ["sleep"]}, emotion_handler(),
                             handler("achievementWakeManBeach", "SleepingMan")]))
    inter.append(action(I, "Towel", (0, 0, 2), "Towel", "毛巾", None, emote([P("SleepingMan")]),
                        [cube("Cloth", (0, 0.01, 0), (1.2, 0.02, 2), m("Towel")),
                         cube("Stripe", (0, 0.025, 0.5), (1.2, 0.01, 0.3), m("White")), sparkle(sp, 0.6)],
                        tag="JumpAtObject", size=(1.2, 0.1, 2)))
    # 3 the jet ski at the waterline; the hull sits behind the origin, so the pet put 1.2 m in
    # front of it stands clear of it
    jet = P("JetSki")
    inter.append(obj("JetSki", (0, -0.05, 15.6), tag="DriveObject", comps=[
        {"type": "Rigidbody", "mass": 20, "isKinematic": True, "freezeRotationX": True, "freezeRotationZ": True},
        {"type": "BoxCollider", "size": V(1.2, 0.8, 2.1), "center": V(0, 0.4, 0.4)},
        volume((3.6, 2, 4.6), (0, 1, 0.3)), item("Jet ski", "水上摩托", "JetSki"),
        drive(jet, particles_name="Spray", extra={"InteractionAudio": "Sounds/Splash"}),
        handler("achivementJetSki", "JetSki")],
        kids=[cube("Hull", (0, 0.3, 0.4), (1.2, 0.5, 2.1), m("Yellow")),
              cube("Nose", (0, 0.35, 1.6), (0.8, 0.4, 0.5), m("Yellow"), rot=(20, 0, 0)),
              cube("SeatPad", (0, 0.6, -0.1), (0.5, 0.15, 1), m("Black")),
              cyl("Handlebar", (0, 0.9, 0.8), (0.06, 0.4, 0.06), m("Metal"), rot=(0, 0, 90)),
              obj("Seat", (0, 0.75, 0)), obj("Cam", (0, 1.5, 0.3)),
              particles("Spray", (0, 0.2, -1.0), (0.85, 0.95, 1, 0.9), rot=(-30, 180, 0), rate=16, speed=2)]))
    # 4 the lighthouse switch on its rock
    inter.append(action(I, "LighthouseSwitch", (-16, 0, 19), "Lighthouse switch", "灯塔开关",
                        "achivementTurnLightHouseOn", effect(P("LighthouseSwitch/LighthouseBeam"), "Sounds/Click"),
                        [cube("Box", (0, 0.5, 0), (0.5, 1, 0.4), m("Metal"), solid=True),
                         cube("Lever", (0, 0.9, -0.25), (0.1, 0.3, 0.1), m("Red")),
                         obj("LighthouseBeam", (0, 9.2, 3), active=False, kids=[
                             mesh("Lamp", "Sphere", (0, 0, 0), (1.4, 1.4, 1.4), m("Beam")),
                             cube("BeamLeft", (-5, 0, 0), (10, 0.5, 0.5), m("Beam")),
                             cube("BeamRight", (5, 0, 0), (10, 0.5, 0.5), m("Beam"))],
                             comps=[{"type": "RotateObject", "axisSpeed": [0, 45, 0]}]),
                         sparkle(sp, 1.4)],
                        tag="SwitchOnObject", size=(0.5, 1, 0.4)))
    # 5 bongos
    inter.append(action(I, "Bongos", (-9, 0, 1), "Bongos", "邦戈鼓", "jamminOnTheBeach", sound("Sounds/Button"),
                        [cyl("DrumLeft", (-0.22, 0.25, 0), (0.35, 0.25, 0.35), m("Wood"), solid=True),
                         cyl("DrumRight", (0.22, 0.2, 0), (0.3, 0.2, 0.3), m("Wood"), solid=True),
                         sparkle(sp, 0.8)], tag="HitWithPawObject", size=(0.8, 0.5, 0.4)))
    # 6 a hollow in the sand
    inter.append(action(I, "SandHollow", (-12, 0, -4), "Sand hollow", "沙坑", "achivementDozeSand",
                        sound("Sounds/Slurp"),
                        [cyl("Dip", (0, 0.01, 0), (1.6, 0.02, 1.6), m("WetSand")), sparkle(sp, 0.6)],
                        tag="SleepObject", size=(1.6, 0.1, 1.6)))
    # 7 sun lounger
    inter.append(action(I, "SunLounger", (-6, 0, 6), "Sun lounger", "日光躺椅", "achivementNapAtBeach",
                        sound("Sounds/Slurp"),
                        [cube("Bed", (0, 0.35, 0.4), (0.8, 0.1, 1.8), m("TowelBlue"), solid=True),
                         cube("Back", (0, 0.6, 1.2), (0.8, 0.5, 0.1), m("TowelBlue"), rot=(-20, 0, 0)),
                         cube("Legs", (0, 0.15, 0.4), (0.7, 0.3, 1.6), m("White")), sparkle(sp, 1.1)],
                        tag="SleepObject", vol=volume((3.8, 2, 4.8), (0, 1, 0.4))))
    # 8 skateboard along the boardwalk
    sk = P("Skateboard")
    inter.append(action(I, "Skateboard", (-14, 0, -15), "Skateboard", "滑板", "achivementSkateboardBeach",
                        path_ride(sk, [(-14, 0, -15), (-14, 0, -12.8), (12, 0, -12.8), (12, 0, -15)], speed=3),
                        [cube("Deck", (0, 0.1, 0), (0.4, 0.05, 1.0), m("Orange")),
                         cyl("WheelF", (0, 0.05, 0.35), (0.1, 0.2, 0.1), m("Black"), rot=(0, 0, 90)),
                         cyl("WheelB", (0, 0.05, -0.35), (0.1, 0.2, 0.1), m("Black"), rot=(0, 0, 90)),
                         obj("Seat", (0, 0.15, 0)), obj("Cam", (0, 1.2, 0)), sparkle(sp, 0.6)],
                        tag="RideObject", size=(0.4, 0.2, 1)))
    # 9 the reading man, scared by his umbrella
    inter.append(person(I, "ReadingMan", (10.5, 0, 4), "People/BeachReader", m("ShirtYellow"), m("Hair"),
                        m("Shorts"), rot=(0, -90, 0),
                        add=[emotion_handler(), handler("achivementScaredManOnBeach", "ReadingMan")]))
    inter.append(obj("BeachUmbrella", (9, 0, 3), comps=[
        {"type": "Rigidbody", "mass": 2, "isKinematic": True},
        {"type": "BoxCollider", "size": V(0.5, 2.4, 0.5), "center": V(0, 1.2, 0)},
        collision("Beach umbrella", "沙滩伞", 5), {"type": "EmotionTrigger", "CharactersToEmote": refs([P("ReadingMan")])}],
        kids=[cyl("Pole", (0, 1.2, 0), (0.08, 1.2, 0.08), m("White")),
              cyl("Canopy", (0, 2.4, 0), (2.6, 0.1, 2.6), m("Red")),
              cyl("CanopyTop", (0, 2.5, 0), (1.6, 0.1, 1.6), m("White"))]))
    # 10 fireworks, then the view of the sky
    fw = P("FireworksBox")
    inter.append(action(I, "FireworksBox", (14, 0, 15), "Fireworks", "烟花", "achivementFireworks",
                        dict(effect(fw + "/Burst", "Sounds/Crash"),
                             FollowOnInteraction=ref(fw + "/FireworksView", "MoveCameraInteraction")),
                        [cube("Crate", (0, 0.3, 0), (0.8, 0.6, 0.6), m("Red"), solid=True),
                         cyl("Rocket", (0, 0.8, 0), (0.1, 0.3, 0.1), m("Yellow")),
                         particles("Burst", (0, 8, 3), (1, 0.5, 0.8, 1), rate=60, speed=5, size=0.3, life=1.5,
                                   angle=80, maxp=120),
                         obj("FireworksView", comps=[{"type": "MoveCameraInteraction",
                                                      "AutoCamPoint": ref(fw + "/SkyCam"), "ResetTime": 4}]),
                         obj("SkyCam", (0, 4, -6)), sparkle(sp, 1.2)],
                        tag="SwitchOnObject", size=(0.8, 0.6, 0.6)))
    # 11 burger stand on the boardwalk
    inter.append(action(I, "BurgerStand", (-5, 0, -15), "Burger stand", "汉堡摊", "achievementEatHamburger",
                        hide(P("BurgerStand/Burger")),
                        [cube("Counter", (0, 0.5, 0.2), (1.8, 1, 0.8), m("Red"), solid=True),
                         cube("Roof", (0, 2.4, 0.2), (2.2, 0.1, 1.2), m("White")),
                         cyl("PostL", (-0.9, 1.7, 0.6), (0.06, 0.7, 0.06), m("White")),
                         cyl("PostR", (0.9, 1.7, 0.6), (0.06, 0.7, 0.06), m("White")),
                         obj("Burger", (0, 1.1, -0.05), kids=[
                             cyl("Bun", (0, 0, 0), (0.35, 0.06, 0.35), m("Burger")),
                             cyl("Patty", (0, 0.06, 0), (0.36, 0.03, 0.36), m("Black")),
                             cyl("Top", (0, 0.11, 0), (0.35, 0.06, 0.35), m("Burger"))]),
                         sparkle(sp, 1.5)],
                        tag="EatDrinkObject", size=(1.8, 1, 1.2)))
    # 12 an old sand castle to squash
    inter.append(action(I, "OldSandCastle", (-3, 0, 9), "Sand castle", "沙堡", "achievementSquashSandCastles",
                        {"type": "ScaleInteraction", "ScaleTo": [1, 0.15, 1], "Time": 0.5,
                         "InteractionAudio": "Sounds/Crash"},
                        [cube("Keep", (0, 0.4, 0), (1, 0.8, 1), m("Sand")),
                         cube("Tower", (0, 1.0, 0), (0.4, 0.5, 0.4), m("Sand")),
                         cube("FlagPole", (0, 1.45, 0), (0.03, 0.4, 0.03), m("Wood")),
                         cube("Flag", (0.12, 1.55, 0), (0.2, 0.12, 0.02), m("Red"))],
                        direct=True, size=(1, 1.2, 1)))
    # 13 bubble machine on the pier
    inter.append(action(I, "BubbleMachine", (14, 0, 20), "Bubble machine", "泡泡机", "achivementBubbles",
                        effect(P("BubbleMachine/Bubbles"), "Sounds/Button"),
                        [cube("Box", (0, 0.3, 0), (0.6, 0.6, 0.5), m("Pink"), solid=True),
                         cyl("Nozzle", (0, 0.7, 0), (0.15, 0.1, 0.15), m("Metal")),
                         particles("Bubbles", (0, 0.8, 0), (0.75, 0.9, 1, 0.8), rate=12, speed=1, size=0.25, life=3,
                                   angle=40), sparkle(sp, 1.0)],
                        tag="HitWithPawObject", size=(0.6, 0.6, 0.5)))
    # 14 the crab on the shore
    inter.append(action(I, "Crab", (6, 0, 12.5), "Crab", "螃蟹", "scaredCrabs",
                        move_to(["Points/SeaPoint"], InteractionAudio="Sounds/Squeak"),
                        [sphere("Shell", (0, 0.15, 0), (0.5, 0.25, 0.4), m("Red")),
                         sphere("ClawL", (-0.32, 0.12, -0.2), (0.15, 0.1, 0.12), m("Red")),
                         sphere("ClawR", (0.32, 0.12, -0.2), (0.15, 0.1, 0.12), m("Red"))],
                        tag="MoveAwayObject", size=(0.6, 0.3, 0.5)))
    # 15 telescope at the end of the pier
    inter.append(action(I, "Telescope", (14, 0, 26), "Telescope", "望远镜", "achivementTelescope",
                        {"type": "MoveCameraInteraction", "AutoCamPoint": ref(P("Telescope/SeaView")), "ResetTime": 8},
                        [cyl("Stand", (0, 0.5, 0), (0.1, 0.5, 0.1), m("Metal"), solid=True),
                         cyl("Tube", (0, 1.1, 0.1), (0.15, 0.35, 0.15), m("Blue"), rot=(70, 0, 0)),
                         obj("SeaView", (0, 2, 2), rot=(5, 0, 0)), sparkle(sp, 1.6)],
                        tag="WaitTimeObject", size=(0.4, 1.3, 0.6)))
    # 16, 17 heads: the whale on the sand bar, the shark by the pier
    inter.append(head(I, "Whale", (-6, 0.4, 30), "鲸鱼", "achievementCollectedAnimal16", m("Whale"), m("White"), sp,
                      ears=False))
    inter.append(head(I, "Shark", (18, 0.4, 22), "鲨鱼", "achievementCollectedAnimal17", m("Shark"), m("White"), sp,
                      ears=False))
    # 18 ice cream kiosk on the boardwalk
    inter.append(action(I, "IceCreamKiosk", (6, 0, -15.5), "Ice cream kiosk", "冰淇淋亭", "achivementIceCreamOnTheBeach",
                        hide(P("IceCreamKiosk/Cone")),
                        [cube("Counter", (0, 0.5, 0.2), (1.8, 1, 0.8), m("White"), solid=True),
                         cube("Roof", (0, 2.4, 0.2), (2.2, 0.1, 1.2), m("Pink")),
                         cyl("PostL", (-0.9, 1.7, 0.6), (0.06, 0.7, 0.06), m("White")),
                         cyl("PostR", (0.9, 1.7, 0.6), (0.06, 0.7, 0.06), m("White")),
                         obj("Cone", (0, 1.2, -0.05), kids=[
                             cyl("Wafer", (0, 0, 0), (0.12, 0.15, 0.12), m("Cone")),
                             sphere("Scoop", (0, 0.2, 0), (0.22, 0.22, 0.22), m("IceCream"))]),
                         sparkle(sp, 1.6)],
                        tag="EatDrinkObject", size=(1.8, 1, 1.2)))

    points = obj("Points", kids=[obj("SeaPoint", (6, -0.05, 20))])

    # the sea, the shore strip, the boardwalk and the fences
    splash = obj("SplashSound", comps=[{"type": "AudioSource", "clip": "Sounds/Splash", "loop": True,
                                        "playOnAwake": False, "enabled": False}])
    land = obj("Land", kids=[
        ground("Sand", m("Sand"), (0, -3), (60, 34)),
        ground("Shoreline", m("WetSand"), (0, 13), (60, 2), top=0.005),
        obj("Sea", (0, -0.15, 32), scale=(60, 0.2, 36), tag="Floor", layer="Ground",
            comps=[{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": [m("Sea")]},
                   {"type": "BoxCollider"}, {"type": "WaterSoundEffects"}]),
        cube("OpenSea", (0, -0.3, 120), (400, 0.1, 140), m("DeepSea")),
        ground("SandBar", m("Sand"), (-6, 30), (6, 4), top=0.0),
        ground("Pier", m("Boardwalk"), (14, 19), (4, 18), top=0.02),
        ground("Rock", m("Rock"), (-16, 20.5), (6, 6), top=0.02),
        ground("BoardwalkDeck", m("Boardwalk"), (0, -15.5), (58, 4), top=0.02),
        obj("DisembarkStrip", (0, 0, 11), comps=[volume((56, 2, 1), (0, 1, 0)), {"type": "DisembarkCollider"}]),
        splash])
    pier_posts = [cyl("PierPost%d" % i, (12 + 4 * (i % 2), -0.5, 11 + 4 * (i // 2)), (0.25, 0.6, 0.25), m("Wood"))
                  for i in range(10)]
    lighthouse = [cyl("Tower%d" % i, (-16, 1 + 2 * i, 22), (2.2 - 0.2 * i, 1, 2.2 - 0.2 * i),
                      m("Red") if i % 2 == 0 else m("White"), solid=(i == 0)) for i in range(4)]
    lighthouse += [cyl("LampRoom", (-16, 8.6, 22), (1.3, 0.6, 1.3), m("Glass")),
                   cyl("Cap", (-16, 9.5, 22), (1.5, 0.3, 1.5), m("Red"))]
    scenery = obj("Scenery", kids=pier_posts + lighthouse + [
        cyl("Umbrella%dPole" % i, (x, 1.2, z), (0.08, 1.2, 0.08), m("White"), solid=True)
        for i, (x, z) in enumerate([(-9, 9), (18, 2), (-18, 4)])] + [
        cyl("Umbrella%dCanopy" % i, (x, 2.4, z), (2.6, 0.1, 2.6), c)
        for i, (x, z, c) in enumerate([(-9, 9, m("Blue")), (18, 2, m("Yellow")), (-18, 4, m("Green"))])] + [
        cube("Hut%d" % i, (x, 1.2, -18.5), (4, 2.4, 2), c, solid=True)
        for i, (x, c) in enumerate([(-20, m("Blue")), (-12, m("Yellow")), (14, m("Green")), (22, m("Red"))])] + [
        sphere("Buoy%d" % i, (-28 + 8 * i, 0, 44), (0.5, 0.5, 0.5), m("Orange")) for i in range(8)])
    bounds = obj("Bounds", kids=fence_ring(m, m("Wood"), -30, 30, -20, 50, height=1.2, skip_north=True) +
                 [obj("SeaLimit", (0, 10, 45), scale=(60, 20, 0.5), comps=[{"type": "BoxCollider"}]),
                  obj("NorthLimit", (0, 1, 50), scale=(60, 2, 0.5), comps=[{"type": "BoxCollider"}])])
    free = obj("FreeRoam", kids=[
        obj("BeachBall%d" % i, (x, 0.4, z), comps=[
            {"type": "Rigidbody", "mass": 0.3}, {"type": "SphereCollider", "radius": 0.4},
            collision("Beach ball", "沙滩球", 5, 4)],
            kids=[sphere("Ball", (0, 0, 0), (0.8, 0.8, 0.8), c)])
        for i, (x, z, c) in enumerate([(-4, -8, m("Red")), (4, 6, m("Blue"))], 1)] + [
        obj("DeckChair%d" % i, (x, 0, z), comps=[
            {"type": "Rigidbody", "mass": 3}, {"type": "BoxCollider", "size": V(0.7, 0.6, 1.2), "center": V(0, 0.3, 0)},
            collision("Deck chair", "折叠躺椅", 5, 3)],
            kids=[cube("Frame", (0, 0.3, 0), (0.7, 0.1, 1.2), m("Wood")),
                  cube("Canvas", (0, 0.45, 0.45), (0.65, 0.5, 0.05), c, rot=(-25, 0, 0))])
        for i, (x, z, c) in enumerate([(-14, 6, m("ShirtStripe")), (22, 8, m("TowelBlue"))], 1)] + [
        obj("Seagull", (16, 0, -6), comps=[{"type": "AIFollow", "DistanceClose": 2, "MoveSpeed": 4}],
            kids=[sphere("Body", (0, 0.3, 0), (0.35, 0.3, 0.55), m("Seagull")),
                  cube("WingL", (-0.3, 0.4, 0), (0.4, 0.04, 0.25), m("Seagull")),
                  cube("WingR", (0.3, 0.4, 0), (0.4, 0.04, 0.25), m("Seagull")),
                  cube("Beak", (0, 0.35, 0.32), (0.06, 0.06, 0.15), m("Yellow"))]),
        obj("SeagullArea", (17, 2.1, -6), comps=[volume((8, 4, 6), (0, 0, 0)),
                                                 {"type": "AnimalChaseArea",
                                                  "FollowingObject": ref("FreeRoam/Seagull", "AIFollow")}])])
    objects = [kit((0, 0.05, -10), (0.55, 0.85, 1.0)), light((50, 30, 0), 1.3, (1, 0.97, 0.9)), land,
               obj(I, kids=inter), points, scenery, free, bounds, event_system(), scene_canvas()]
    write_scene("Beach", "The beach: a sand castle by the kid, a sleeper on his towel, the jet ski at the waterline, "
                "the pier with its fireworks and telescope, the lighthouse on its rock and the boardwalk with its "
                "food stands. Written by tools/gen_place_scenes.py.", objects)



# ----------------------------------------------------------------------------- props
def prop_animations():
    clip("Props/FlyRock", "A kiddie plane's body rocking and bobbing as it flies.", 2.0, True,
         [("Body", "localEulerAngles.z", [(0, -8), (1, 8), (2, -8)]),
          ("Body", "localPosition.y", [(0, 0.6), (0.5, 0.75), (1, 0.6), (1.5, 0.75), (2, 0.6)])])
    controller("Props/Fly", "A ride that flies: resting, then rocking while ridden (\"fly\").", [], "Props/FlyRest",
               [("fly", "Props/FlyRock", True)])
    clip("Props/FlyRest", "The plane at rest.", 1.0, True, [("Body", "localPosition.y", [(0, 0.6), (1, 0.6)])])
    clip("Props/BobOnce", "Apples bobbing up once in their tub.", 1.2, False,
         [("Apples", "localPosition.y", [(0, 0.5), (0.4, 0.8), (0.8, 0.45), (1.2, 0.5)])])
    clip("Props/BobRest", "Apples floating still.", 1.0, True, [("Apples", "localPosition.y", [(0, 0.5), (1, 0.5)])])
    controller("Props/Bob", "Apples in a tub: floating, bobbing once on \"bob\".", [], "Props/BobRest",
               [("bob", "Props/BobOnce", False)])


# ----------------------------------------------------------------------------- Supermarket
def supermarket():
    m = Mats("Supermarket")
    m.add("Tiles", (0.9, 0.9, 0.88)).add("Wall", (0.97, 0.97, 0.96)).add("Shelf", (0.75, 0.75, 0.78))
    m.add("Sparkle", (1, 0.95, 0.4), "Unlit").add("Red", (0.85, 0.12, 0.1)).add("Blue", (0.15, 0.35, 0.9))
    m.add("Yellow", (1, 0.82, 0.1)).add("Green", (0.2, 0.7, 0.3)).add("Orange", (1, 0.55, 0.1))
    m.add("Metal", (0.6, 0.62, 0.66)).add("Black", (0.08, 0.08, 0.1)).add("White", (0.98, 0.98, 0.98))
    m.add("Glass", (0.7, 0.85, 1, 0.4), "TransparentLit").add("Milk", (0.97, 0.97, 0.97))
    m.add("Note", (0.4, 0.75, 0.45)).add("Coin", (1, 0.85, 0.2)).add("Coffee", (0.35, 0.22, 0.12))
    m.add("Foam", (0.95, 0.95, 1)).add("Flour", (0.96, 0.94, 0.88)).add("Sack", (0.8, 0.7, 0.5))
    m.add("Pink", (0.95, 0.6, 0.65)).add("Screen", (0.1, 0.12, 0.2)).add("Fish", (0.55, 0.65, 0.75))
    m.add("Counter", (0.35, 0.45, 0.8)).add("Box", (0.75, 0.55, 0.35)).add("Purple", (0.55, 0.25, 0.8))
    m.add("Hippo", (0.6, 0.55, 0.65)).add("Skin", (0.96, 0.8, 0.68)).add("Hair", (0.35, 0.22, 0.12))
    m.add("Uniform", (0.2, 0.55, 0.35)).add("Trousers", (0.2, 0.2, 0.3)).add("Coat", (0.8, 0.3, 0.4))
    m.add("Door", (0.6, 0.8, 0.95, 0.5), "TransparentLit").add("Water", (0.5, 0.75, 1, 0.8))
    m.write()
    controller("People/CheckoutLady", "The checkout lady: at her till, startled by the bell.", ["trigger_idle"],
               "People/PersonIdle", [("trigger_upset", "People/PersonUpset", False)])
    controller("People/Shopper", "A shopper with her bag.", ["trigger_idle"], "People/PersonIdle", [])
    sp = m("Sparkle")
    inter = []
    cam = CAMERA
    # 0 trolley
    tr = P("Trolley")
    inter.append(obj("Trolley", (0, 0, -10), tag="DriveObject", comps=[
        {"type": "Rigidbody", "mass": 10, "isKinematic": True, "freezeRotationX": True, "freezeRotationZ": True},
        {"type": "BoxCollider", "size": V(0.9, 1.0, 1.3), "center": V(0, 0.5, 0)},
        volume((3.9, 2, 4.4), (0, 1, 0)), item("Trolley", "购物车", "Trolley"),
        drive(tr, limit=7, ret=True, extra={"InteractionAudio": "Sounds/Click"}),
        handler("achievementTrollyRide", "Trolley")],
        kids=[cube("Basket", (0, 0.7, 0), (0.9, 0.5, 1.3), m("Metal")),
              cube("Handle", (0, 1.1, -0.7), (0.9, 0.06, 0.06), m("Red")),
              cyl("Wheel1", (-0.4, 0.1, 0.5), (0.15, 0.05, 0.15), m("Black"), rot=(0, 0, 90)),
              cyl("Wheel2", (0.4, 0.1, 0.5), (0.15, 0.05, 0.15), m("Black"), rot=(0, 0, 90)),
              cyl("Wheel3", (-0.4, 0.1, -0.5), (0.15, 0.05, 0.15), m("Black"), rot=(0, 0, 90)),
              cyl("Wheel4", (0.4, 0.1, -0.5), (0.15, 0.05, 0.15), m("Black"), rot=(0, 0, 90)),
              obj("Seat", (0, 0.95, 0)), obj("Cam", (0, 1.6, 0))]))
    # 1 ATM
    notes = [cube("Banknote%d" % i, (-0.3 + 0.15 * i, 1.0, -0.3), (0.25, 0.02, 0.12), m("Note"),
                  extra=[{"type": "Rigidbody", "mass": 0.05, "isKinematic": True}]) for i in range(1, 6)]
    for n in notes:
        n["components"].insert(2, {"type": "BoxCollider"})
    inter.append(action(I, "ATM", (-9, 0, -1), "Cash machine", "取款机", "achievementATM",
                        {"type": "PopupItemInteraction", "ObjectsToPopup": refs([P("ATM/Banknote%d" % i) for i in range(1, 6)]),
                         "Force": 0.6, "InteractionAudio": "Sounds/Button"},
                        [cube("Cabinet", (0, 0.9, 0.1), (0.8, 1.8, 0.5), m("Blue"), solid=True),
                         cube("Screen", (0, 1.3, -0.16), (0.5, 0.3, 0.02), m("Screen"))] + notes + [sparkle(sp, 2.1)],
                        tag="HitWithPawObject", size=(0.8, 1.8, 0.7)))
    # 2 fire alarm on its pillar
    inter.append(action(I, "FireAlarm", (9, 0, -1), "Fire alarm", "火警警报", "achievementFireAlarm",
                        effect(P("FireAlarm/Sprinklers"), "Sounds/Button", loop=True),
                        [cube("Pillar", (0, 1.5, 0.3), (0.6, 3, 0.6), m("Wall"), solid=True),
                         cube("Alarm", (0, 1.2, -0.02), (0.3, 0.3, 0.1), m("Red")),
                         particles("Sprinklers", (0, 2.9, -1), (0.5, 0.75, 1, 0.9), rot=(90, 0, 0), rate=30,
                                   speed=2, size=0.08, angle=35), sparkle(sp, 1.8)],
                        tag="JumpAtObject", size=(0.6, 1.5, 0.6)))
    # 3 milk shelf
    cartons = [cube("MilkCarton%d" % i, (-0.4 + 0.4 * (i - 1), 1.0, 0.0), (0.2, 0.35, 0.2), m("Milk"),
                    extra=[{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.3, "isKinematic": True,
                                                     "useGravity": False}]) for i in range(1, 4)]
    inter.append(action(I, "MilkShelf", (-5, 0, 4), "Milk shelf", "牛奶货架", "achievementMilkPuddle",
                        {"type": "DropItemInteraction", "Items": refs([P("MilkShelf/MilkCarton%d" % i) for i in range(1, 4)]),
                         "InteractionAudio": "Sounds/Splash"},
                        [cube("Unit", (0, 0.4, 0.25), (1.6, 0.8, 0.5), m("Shelf"), solid=True),
                         cube("Back", (0, 1.0, 0.45), (1.6, 1.2, 0.1), m("Shelf"))] + cartons + [sparkle(sp, 1.8)],
                        tag="HitWithPawObject", size=(1.6, 1.8, 0.9)))
    # 4 sample tray in the cafe
    inter.append(action(I, "SampleTray", (-10, 0, -5), "Free samples", "免费试吃", "achievementFreeLunchSupermarket",
                        eat_away(),
                        [cube("Table", (0, 0.35, 0), (0.8, 0.7, 0.6), m("White"), solid=True),
                         cyl("Tray", (0, 0.75, 0), (0.6, 0.03, 0.6), m("Metal")),
                         sphere("Bite1", (-0.12, 0.8, 0), (0.1, 0.08, 0.1), m("Orange")),
                         sphere("Bite2", (0.12, 0.8, 0.05), (0.1, 0.08, 0.1), m("Yellow")), sparkle(sp, 1.2)],
                        tag="EatDrinkObject", size=(0.8, 0.8, 0.6)))
    # 5 soap bottle
    inter.append(action(I, "SoapBottle", (2, 0, 4), "Soap bottle", "洗洁精", "achievementFoamPartySupermarket",
                        effect(P("SoapBottle/Foam"), "Sounds/Splash"),
                        [cube("Stand", (0, 0.3, 0), (0.6, 0.6, 0.5), m("Shelf"), solid=True),
                         cyl("Bottle", (0, 0.8, 0), (0.2, 0.2, 0.2), m("Green")),
                         particles("Foam", (0, 0.9, 0), (0.95, 0.95, 1, 1), rate=30, speed=1.2, size=0.3, life=2,
                                   angle=60), sparkle(sp, 1.3)],
                        tag="HitObject", size=(0.6, 1, 0.5)))
    # 6 flour sack
    inter.append(action(I, "FlourSack", (9, 0, 5), "Flour sack", "面粉袋", "achievementFlour",
                        effect(P("FlourSack/FlourCloud"), "Sounds/Button"),
                        [cyl("Sack", (0, 0.45, 0), (0.7, 0.45, 0.6), m("Sack"), solid=True),
                         particles("FlourCloud", (0, 0.8, 0), (0.96, 0.94, 0.88, 0.9), rate=30, speed=0.8, size=0.35,
                                   life=2, angle=70), sparkle(sp, 1.2)],
                        tag="HitWithPawObject", size=(0.7, 0.9, 0.6)))
    # 7 inflatable boat
    inter.append(action(I, "InflatableBoat", (0, 0, -1), "Inflatable boat", "充气船", "achievementBouncyBoat",
                        {"type": "JumpInteraction", "BounceOnStay": True},
                        [cube("Floor", (0, 0.1, 0), (1.8, 0.2, 1.2), m("Orange"), solid=True),
                         cyl("SideL", (-0.9, 0.25, 0), (0.3, 0.6, 0.3), m("Yellow"), rot=(90, 0, 0)),
                         cyl("SideR", (0.9, 0.25, 0), (0.3, 0.6, 0.3), m("Yellow"), rot=(90, 0, 0))],
                        direct=True, size=(2, 0.5, 1.4)))
    # 8 the till
    coins = [cyl("Coin%d" % i, (-0.3 + 0.12 * i, 1.1, 0), (0.12, 0.02, 0.12), m("Coin"), active=False,
                 extra=[{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.05, "isKinematic": True}])
             for i in range(1, 7)]
    inter.append(action(I, "Till", (10, 0, -5), "Till", "收银机", "achievementCashout",
                        {"type": "DropItemInteraction", "Items": refs([P("Till/Coin%d" % i) for i in range(1, 7)]),
                         "DropAll": True, "InteractionAudio": "Sounds/Button"},
                        [cube("Counter", (0, 0.45, 0.2), (1.6, 0.9, 0.8), m("Counter"), solid=True),
                         cube("Register", (0, 1.05, 0.2), (0.5, 0.3, 0.4), m("Black"))] + coins + [sparkle(sp, 1.6)],
                        tag="HitWithPawObject", size=(1.6, 1.2, 1.2)))
    # 9 the mouse
    inter.append(action(I, "StoreMouse", (-4, 0, -7), "Mouse", "老鼠", "achievementMouse",
                        move_to(["Points/StoreMouseHole"], InteractionAudio="Sounds/Squeak"),
                        [sphere("Body", (0, 0.12, 0), (0.25, 0.2, 0.4), m("Metal")),
                         sphere("Ear", (0, 0.25, 0.15), (0.12, 0.12, 0.04), m("Pink"))],
                        tag="MoveAwayObject", size=(0.4, 0.3, 0.5)))
    # 10 kiddie plane
    pl = P("KiddiePlane")
    inter.append(action(I, "KiddiePlane", (4, 0, -6), "Kiddie plane", "儿童飞机", "achievementPlaneRide",
                        ride(pl, shake=True, trigger="fly"),
                        [cyl("Base", (0, 0.15, 0), (1, 0.15, 1), m("Metal"), solid=True),
                         obj("Body", (0, 0.6, 0), kids=[
                             cube("Fuselage", (0, 0, 0), (0.6, 0.5, 1.6), m("Red")),
                             cube("Wings", (0, 0.1, 0.1), (2, 0.08, 0.4), m("Yellow")),
                             cube("Tail", (0, 0.35, -0.7), (0.08, 0.4, 0.3), m("Yellow"))]),
                         obj("Seat", (0, 0.9, 0)), obj("Cam", (0, 2, 0)), sparkle(sp, 1.6)],
                        tag="RideObject", size=(2, 1.2, 1.6),
                        pre=[{"type": "Animator", "controller": "Props/Fly"}]))
    # 11 hippo head in the stockroom
    inter.append(head(I, "Hippo", (4, 0.4, 18), "河马", "achievementCollectedAnimal9", m("Hippo"), m("Pink"), sp))
    # 12 coffee machine
    inter.append(action(I, "CoffeeMachine", (-10, 0, -11.5), "Coffee machine", "咖啡机", "achievementCoffeeSpill",
                        {"type": "CoffeeInteraction", "CameraFilter": ref(cam, "DistortionEffect"), "StartDelay": 1,
                         "EndDelay": 5, "InteractionAudio": "Sounds/Slurp"},
                        [cube("Counter", (0, 0.45, 0.1), (1.2, 0.9, 0.6), m("White"), solid=True),
                         cube("Machine", (0, 1.2, 0.15), (0.5, 0.6, 0.4), m("Black")),
                         cyl("Cup", (0, 0.98, -0.1), (0.12, 0.08, 0.12), m("Coffee")), sparkle(sp, 1.8)],
                        tag="EatDrinkObject", size=(1.2, 1.5, 0.8)))
    # 13 stack of boxes
    inter.append(obj("BoxStack", (-12.5, 0.75, 1), comps=[
        {"type": "Rigidbody", "mass": 3}, {"type": "BoxCollider", "size": V(1, 1.5, 1)},
        collision("Big box", "大箱子", 10, 6), handler("achievementBigBoxBash", "BoxStack")],
        kids=[cube("Lower", (0, -0.375, 0), (1, 0.75, 1), m("Box")), cube("Upper", (0, 0.375, 0), (0.9, 0.75, 0.9), m("Box"))]))
    # 14 the checkout lady and her bell
    inter.append(person(I, "CheckoutLady", (12.6, 0, -10), "People/CheckoutLady", m("Uniform"), m("Hair"),
                        m("Trousers"), rot=(0, -90, 0), add=[emotion_handler(),
                                                             handler("achievementScareCheckoutLady", "CheckoutLady")]))
    inter.append(action(I, "ServiceBell", (10, 0, -10), "Service bell", "服务铃", None, emote([P("CheckoutLady")]),
                        [cube("Counter", (0, 0.45, 0.2), (1.6, 0.9, 0.8), m("Counter"), solid=True),
                         cyl("Bell", (0, 0.95, 0), (0.2, 0.06, 0.2), m("Coin")), sparkle(sp, 1.4)],
                        tag="JumpAtObject", size=(1.6, 1, 1.2)))
    # 15 display TV on its stand
    inter.append(obj("DisplayTV", (2, 0.95, 12), tag="HitObject", comps=[
        {"type": "Rigidbody", "mass": 4}, volume((3.4, 2.2, 3.6), (0, 0.1, 0)), item("TV", "电视", "DisplayTV"),
        {"type": "PushInteraction", "PushDirection": [0, 0, 400], "FreezeAfterSeconds": 4},
        {"type": "ExplodeCollide", "CollisionTag": "Floor"}, {"type": "AudioSource", "clip": "Sounds/Crash", "playOnAwake": False},
        handler("achievementBreakTheTv", "DisplayTV")],
        kids=[cube("Screen", (0, 0.35, 0), (1.4, 0.8, 0.12), m("Screen"), solid=True),
              cube("Foot", (0, -0.1, 0), (0.5, 0.1, 0.3), m("Metal"), solid=True), sparkle(sp, 1.0)]))
    # 16 pet bed display
    inter.append(action(I, "PetBedDisplay", (2, 0, 8), "Pet bed", "宠物床", "achievementTakeANap", sound("Sounds/Slurp"),
                        [cyl("Cushion", (0, 0.08, 0), (1.3, 0.08, 1.3), m("Purple")),
                         cyl("Rim", (0, 0.15, 0), (1.45, 0.05, 1.45), m("Pink")), sparkle(sp, 0.7)],
                        tag="SleepObject", size=(1.4, 0.3, 1.4)))
    # 17 fish counter
    inter.append(action(I, "FishCounter", (-5, 0, 12), "Fish counter", "鱼柜台", "achievementFindTheFish",
                        hide(P("FishCounter/Fish")),
                        [cube("Counter", (0, 0.45, 0.1), (1.6, 0.9, 0.6), m("Glass"), solid=True),
                         cube("Ice", (0, 0.9, 0.1), (1.5, 0.05, 0.5), m("White")),
                         sphere("Fish", (0, 1.0, 0.05), (0.6, 0.15, 0.2), m("Fish")), sparkle(sp, 1.5)],
                        tag="EatDrinkObject", size=(1.6, 1.1, 0.8)))
    # 18 the freezer aisle
    inter.append(action(I, "FreezerAisle", (-5, 0, 8), "Freezer aisle", "冷冻区", "achievementIceShelf",
                        {"type": "DrunkInteraction", "CameraFilter": ref(cam, "WobbleEffect"), "StartDelay": 0.5,
                         "EndDelay": 4, "InteractionAudio": "Sounds/Click"},
                        [cube("FrostL", (-2.4, 0.01, 0), (0.8, 0.02, 2.6), m("White")),
                         cube("FrostR", (2.4, 0.01, 0), (0.8, 0.02, 2.6), m("White"))],
                        direct=True, vol=volume((5.2, 2, 2.6), (0, 1, 0))))

    points = obj("Points", kids=[obj("StoreMouseHole", (-14.6, 0, -7))])
    # the building: floor, walls, doors, shelves
    wall = m("Wall")
    walls = []
    for n, p_, s_ in [("WallWest", (-15, 1.75, 0.75), (0.3, 3.5, 38.5)), ("WallEast", (15, 1.75, 0.75), (0.3, 3.5, 38.5)),
                      ("WallNorth", (0, 1.75, 20), (30.3, 3.5, 0.3)),
                      ("WallSouthLeft", (-8.5, 1.75, -18.5), (13, 3.5, 0.3)),
                      ("WallSouthRight", (8.5, 1.75, -18.5), (13, 3.5, 0.3)),
                      ("StockWallLeft", (-7, 1.75, 15), (16, 3.5, 0.3)),
                      ("StockWallRight", (9.5, 1.75, 15), (11, 3.5, 0.3))]:
        walls.append(cube(n, p_, s_, wall, solid=True))
    walls.append(obj("DoorwayLimit", (0, 1.25, -19), scale=(4, 2.5, 0.3), comps=[{"type": "BoxCollider"}]))
    for n, p_, s_ in [("WestLimit", (-15, 13.5, 0.75), (0.3, 20, 38.5)), ("EastLimit", (15, 13.5, 0.75), (0.3, 20, 38.5)),
                      ("NorthLimit", (0, 13.5, 20), (30.3, 20, 0.3)), ("SouthLimit", (0, 13.5, -18.5), (30.3, 20, 0.3))]:
        walls.append(obj(n, p_, scale=s_, comps=[{"type": "BoxCollider"}]))
    shelving = []
    boxes = [m("Red"), m("Blue"), m("Yellow"), m("Green"), m("Orange"), m("Purple")]
    for k, x in enumerate([-8.6, -1.2, 5.6, 13.0]):
        shelving.append(cube("ShelfUnit%d" % k, (x, 1.0, 8.5), (0.9, 2.0, 11), m("Shelf"), solid=True))
        for row in range(3):
            for j in range(5):
                shelving.append(cube("Goods%d_%d_%d" % (k, row, j), (x, 0.45 + 0.6 * row, 3.8 + 2.2 * j),
                                     (1.0, 0.35, 1.4), boxes[(k + row + j) % len(boxes)]))
    freezers = [cube("GlassFreezer%d" % i, (-14.2, 0.9, 4 + 3 * i), (1.2, 1.8, 2.8), m("Glass"), solid=True)
                for i in range(4)]
    pillars = [cube("Pillar%d" % i, (x, 1.75, -1), (0.6, 3.5, 0.6), wall, solid=True) for i, x in enumerate([-13, -4.5, 4.5, 13])]
    building = obj("Building", kids=[ground("StoreFloor", m("Tiles"), (0, 0.75), (30, 38.5))] + walls + shelving + freezers +
                   pillars + [cube("CheckoutBelt", (10, 0.45, -13.5), (1.4, 0.9, 3), m("Black"), solid=True),
                              cube("DisplayStand", (2, 0.4, 12), (1.6, 0.8, 0.8), m("Shelf"), solid=True)])
    doors = obj("AutomaticDoors", (0, 0, -18.5), comps=[
        volume((4, 2.5, 3), (0, 1.25, 0)),
        {"type": "TriggerEnable", "TriggerTag": "Player", "TriggerOut": ref("FreeRoam/AutomaticDoors/ClosedDoors"),
         "TriggerIn": ref("FreeRoam/AutomaticDoors/OpenDoors")}],
        kids=[obj("ClosedDoors", kids=[cube("Left", (-1, 1.25, 0), (2, 2.5, 0.08), m("Door")),
                                       cube("Right", (1, 1.25, 0), (2, 2.5, 0.08), m("Door"))]),
              obj("OpenDoors", active=False, kids=[cube("Left", (-2.6, 1.25, 0.1), (1.2, 2.5, 0.08), m("Door")),
                                                    cube("Right", (2.6, 1.25, 0.1), (1.2, 2.5, 0.08), m("Door"))])])
    cans = []
    k = 0
    for row, n in enumerate([3, 2, 1]):
        for j in range(n):
            k += 1
            cans.append(obj("Can%d" % k, (5 + (j - (n - 1) / 2.0) * 0.34, 0.2 + 0.4 * row, -14), comps=[
                {"type": "Rigidbody", "mass": 0.2}, {"type": "BoxCollider", "size": V(0.3, 0.4, 0.3)},
                dict(collision("Can", "罐头", 5, 3), IsTin=True)],
                kids=[cyl("Tin", (0, 0, 0), (0.3, 0.2, 0.3), boxes[k % len(boxes)])]))
    shelf_props = obj("ShelfProps", (9, 0, 12), comps=[{"type": "EnableProps", "Props": refs(
        ["FreeRoam/ShelfProps/Prop%d" % i for i in range(1, 5)])}],
        kids=[cube("Board", (0, 1.6, 0.4), (2.4, 0.08, 0.5), m("Shelf"), solid=True)] + [
            obj("Prop%d" % i, (-0.9 + 0.6 * (i - 1), 1.85, 0.4), comps=[
                {"type": "BoxCollider", "size": V(0.35, 0.35, 0.35)},
                {"type": "Rigidbody", "useGravity": False, "mass": 0.5}],
                kids=[cube("Look", (0, 0, 0), (0.35, 0.35, 0.35), boxes[i])]) for i in range(1, 5)])
    aisle = obj("AisleVolume", (9, 0, 10), comps=[
        volume((5, 2, 3), (0, 1, 0)),
        {"type": "TriggerEvents", "Once": True,
         "OnEnter": [{"target": ref("FreeRoam/ShelfProps"), "type": "EnableProps", "operation": "ActivateProps"}]}])
    basket = obj("Basket", (-12, 0, -9), tag="HitObject", comps=[
        {"type": "Rigidbody", "mass": 1}, volume((2.8, 2, 2.8), (0, 1, 0)),
        {"type": "BoxCollider", "size": V(0.7, 0.4, 0.5), "center": V(0, 0.2, 0)},
        item("Basket", "购物篮", "Basket"), {"type": "PushInteraction", "PushDirection": [0, 0, 200], "FreezeAfterSeconds": 3}],
        kids=[cube("Body", (0, 0.2, 0), (0.7, 0.4, 0.5), m("Red"))])
    shopper = person("FreeRoam", "Shopper", (-12, 0, 12), "People/Shopper", m("Coat"), m("Hair"), m("Trousers"),
                     rot=(0, 90, 0),
                     add=[{"type": "RemoveItemBehavior", "ItemToRemove": ref("FreeRoam/Shopper/Bag")}],
                     kids=[cube("Bag", (0.45, 0.6, 0), (0.3, 0.4, 0.2), m("Yellow")),
                           obj("ShopperVolume", (0, 1, 0), comps=[
                               volume((2.4, 2, 2.4), (0, 0, 0)),
                               {"type": "TriggerEvents", "Once": True, "OnEnter": [
                                   {"target": ref("FreeRoam/Shopper"), "type": "RemoveItemBehavior",
                                    "operation": "HandleInteraction"}]}])])
    free = obj("FreeRoam", kids=[doors] + cans + [shelf_props, aisle, basket, shopper])
    objects = [kit((0, 0.05, -14), (0.92, 0.94, 0.96)), light((55, 20, 0), 1.0), building, obj(I, kids=inter), points,
               free, event_system(), scene_canvas()]
    write_scene("Supermarket", "The supermarket: the trolley and the kiddie plane inside the doors, the checkout and the "
                "cafe at the front, dairy, household and bakery aisles, the pillars and the stockroom. Written by "
                "tools/gen_place_scenes.py.", objects)


# ----------------------------------------------------------------------------- Halloween
def halloween():
    m = Mats("Menu")
    m.add("Ground", (0.16, 0.14, 0.12)).add("Path", (0.3, 0.27, 0.24)).add("Grass", (0.12, 0.2, 0.1))
    m.add("Sparkle", (1, 0.95, 0.4), "Unlit").add("Pumpkin", (1, 0.5, 0.05)).add("PumpkinGlow", (1, 0.6, 0.1), "Unlit")
    m.add("Stem", (0.25, 0.4, 0.1)).add("Stone", (0.45, 0.45, 0.5)).add("Wood", (0.35, 0.22, 0.12))
    m.add("DarkWood", (0.2, 0.13, 0.08)).add("House", (0.3, 0.25, 0.35)).add("Window", (1, 0.8, 0.35), "Unlit")
    m.add("Roof", (0.12, 0.1, 0.14)).add("Moon", (0.98, 0.97, 0.85), "Unlit").add("Bone", (0.92, 0.9, 0.82))
    m.add("Black", (0.06, 0.06, 0.08)).add("Purple", (0.5, 0.2, 0.6)).add("Green", (0.3, 0.8, 0.3))
    m.add("Potion", (0.4, 1, 0.5), "Unlit").add("Red", (0.75, 0.1, 0.1)).add("Candy", (1, 0.4, 0.7))
    m.add("Water", (0.15, 0.3, 0.5)).add("Apple", (0.85, 0.1, 0.1)).add("Paper", (0.96, 0.96, 0.94))
    m.add("Bat", (0.05, 0.05, 0.06)).add("Wolf", (0.45, 0.45, 0.5)).add("Skin", (0.96, 0.8, 0.68))
    m.add("Hair", (0.8, 0.8, 0.8)).add("Cardigan", (0.45, 0.3, 0.25)).add("Trousers", (0.2, 0.2, 0.25))
    m.add("Witch", (0.15, 0.1, 0.25)).add("Ghost", (0.95, 0.95, 0.98)).add("Bouncy", (0.55, 0.2, 0.7))
    m.add("Metal", (0.5, 0.5, 0.55)).add("Tree", (0.18, 0.12, 0.1)).add("Fence", (0.1, 0.1, 0.1))
    m.write()
    clip("People/GrandpaDoze", "Asleep in the rocking chair: head fallen forward, a slow breath.", 3.0, True,
         [("Head", "localEulerAngles.x", [(0, 25), (1.5, 30), (3, 25)])])
    controller("People/SleepingGrandpa", "Grandpa asleep on the porch: dozing, woken grumpy.", ["trigger_idle"],
               "People/GrandpaDoze", [("sleep", "People/GrandpaDoze", True),
                                      ("trigger_upset", "People/PersonUpset", False)])
    controller("People/TrickOrTreater", "A trick-or-treater on the porch: a start when scared.", ["trigger_idle"],
               "People/PersonIdle", [("trigger_upset", "People/PersonUpset", False)])
    sp = m("Sparkle")
    inter = []

    def pumpkin(n, pos):
        return obj("Pumpkin%02d" % n, pos, comps=[
            {"type": "Rigidbody", "mass": 2, "isKinematic": True}, {"type": "SphereCollider", "radius": 0.45},
            collision("Pumpkin", "南瓜", 5, 3), handler("achievementKnockOver10Pumpkins", "Pumpkins")],
            kids=[sphere("Body", (0, 0, 0), (1, 0.8, 1), m("Pumpkin")),
                  cyl("Stem", (0, 0.45, 0), (0.1, 0.1, 0.1), m("Stem")),
                  cube("Face", (0, 0.05, -0.46), (0.4, 0.15, 0.04), m("PumpkinGlow"))])

    patch = [(7 + 3.0 * (i % 4), 0.4, -10 + 3.0 * (i // 4)) for i in range(12)]
    # 0 the first pumpkin; the rest come after the nineteen missions
    inter.append(pumpkin(1, patch[0]))
    # 1 cauldron
    inter.append(action(I, "Cauldron", (-3, 0, 0), "Cauldron", "大锅", "achivementBubbles",
                        effect(P("Cauldron/CauldronBubbles"), "Sounds/Splash"),
                        [cyl("Pot", (0, 0.45, 0), (1.1, 0.45, 1.1), m("Black"), solid=True),
                         cyl("Brew", (0, 0.91, 0), (0.95, 0.02, 0.95), m("Potion")),
                         particles("CauldronBubbles", (0, 1, 0), (0.4, 1, 0.5, 0.9), rate=14, speed=0.6, size=0.2,
                                   life=1.5), sparkle(sp, 1.5)],
                        tag="HitWithPawObject", size=(1.1, 0.9, 1.1)))
    # 2 coffin in the graveyard
    inter.append(action(I, "Coffin", (-10, 0, -2), "Coffin", "棺材", "achievementTakeANap", sound("Sounds/DoorCreak"),
                        [cube("Box", (0, 0.25, 0.3), (0.9, 0.5, 1.8), m("DarkWood"), solid=True),
                         cube("Lid", (0.5, 0.55, 0.3), (0.9, 0.08, 1.8), m("Wood"), rot=(0, 0, 20)), sparkle(sp, 1.0)],
                        tag="SleepObject", size=(0.9, 0.6, 2.4)))
    # 3 candy bowl on the porch
    inter.append(action(I, "CandyBowl", (0, 0, 10), "Candy bowl", "糖果碗", "achievementMmmmmCandy",
                        hide(P("CandyBowl/Candy")),
                        [cube("Table", (0, 0.4, 0), (0.6, 0.8, 0.6), m("DarkWood"), solid=True),
                         cyl("Bowl", (0, 0.85, 0), (0.5, 0.08, 0.5), m("Pumpkin")),
                         obj("Candy", (0, 0.95, 0), kids=[sphere("Sweet%d" % i, (0.12 * (i - 1), 0, 0.05 * i),
                                                                 (0.1, 0.1, 0.1), m("Candy")) for i in range(3)]),
                         sparkle(sp, 1.4)],
                        tag="EatDrinkObject", size=(0.6, 1, 0.6)))
    # 4 firework crate by the gate
    fw = P("FireworkCrate")
    inter.append(action(I, "FireworkCrate", (-5, 0, -9), "Fireworks", "烟花", "achivementFireworks",
                        dict(effect(fw + "/Burst", "Sounds/Crash"),
                             FollowOnInteraction=ref(fw + "/FireworksView", "MoveCameraInteraction")),
                        [cube("Crate", (0, 0.3, 0), (0.8, 0.6, 0.6), m("Red"), solid=True),
                         particles("Burst", (0, 8, 4), (1, 0.6, 0.1, 1), rate=60, speed=5, size=0.3, life=1.5,
                                   angle=80, maxp=120),
                         obj("FireworksView", comps=[{"type": "MoveCameraInteraction",
                                                      "AutoCamPoint": ref(fw + "/SkyCam"), "ResetTime": 4}]),
                         obj("SkyCam", (0, 4, -6)), sparkle(sp, 1.0)],
                        tag="SwitchOnObject", size=(0.8, 0.6, 0.6)))
    # 5 the mouse in the graveyard
    inter.append(action(I, "HauntedMouse", (-9, 0, -7), "Mouse", "老鼠", "achievementFindTheMouse",
                        move_to(["Points/CryptPoint"], InteractionAudio="Sounds/Squeak"),
                        [sphere("Body", (0, 0.12, 0), (0.25, 0.2, 0.4), m("Stone")),
                         sphere("Ear", (0, 0.25, 0.15), (0.12, 0.12, 0.04), m("Candy"))],
                        tag="MoveAwayObject", size=(0.4, 0.3, 0.5)))
    # 6 decoration crate
    inter.append(obj("DecorationCrate", (5, 0.5, -9), comps=[
        {"type": "Rigidbody", "mass": 3}, {"type": "BoxCollider", "size": V(1, 1, 1)},
        collision("Decoration crate", "装饰箱", 10, 6), handler("achievementBigBoxBash", "DecorationCrate")],
        kids=[cube("Box", (0, 0, 0), (1, 1, 1), m("Wood")), cube("Web", (0, 0, -0.51), (0.8, 0.8, 0.01), m("Paper"))]))
    # 7 grandpa asleep in his rocking chair
    inter.append(person(I, "SleepingGrandpa", (-3, 0, 13.2), "People/SleepingGrandpa", m("Cardigan"), m("Hair"),
                        m("Trousers"), rot=(0, 180, 0),
                        add=[{"type": "AnimationRandomStart", "AnimTriggerNames": ["sleep"]}, emotion_handler(),
                             handler("achievementWakeUpSleepyHead", "SleepingGrandpa")]))
    inter.append(action(I, "RockingChair", (-3, 0, 11.4), "Rocking chair", "摇椅", None, emote([P("SleepingGrandpa")]),
                        [cube("Seat", (0, 0.4, 0), (0.8, 0.08, 0.7), m("Wood"), solid=True),
                         cube("Rocker", (0, 0.05, 0), (0.1, 0.1, 0.9), m("Wood")), sparkle(sp, 1.0)],
                        tag="JumpAtObject", size=(0.8, 0.5, 0.8)))
    # 8 old organ
    inter.append(action(I, "OldOrgan", (9.5, 0, 12.5), "Old organ", "老风琴", "achievementTwinkleTwinkleLittleStar",
                        sound("Sounds/RadioTune"),
                        [cube("Case", (0, 0.6, 0.15), (1.4, 1.2, 0.5), m("DarkWood"), solid=True),
                         cube("Keys", (0, 0.9, -0.15), (1.2, 0.05, 0.2), m("Bone")),
                         cyl("Pipe1", (-0.4, 1.6, 0.3), (0.1, 0.5, 0.1), m("Metal")),
                         cyl("Pipe2", (0, 1.7, 0.3), (0.1, 0.6, 0.1), m("Metal")),
                         cyl("Pipe3", (0.4, 1.6, 0.3), (0.1, 0.5, 0.1), m("Metal")), sparkle(sp, 2.4)],
                        tag="JumpAtObject", size=(1.4, 1.2, 0.8)))
    # 9 spooky bouncy castle in the yard
    inter.append(action(I, "SpookyBouncyCastle", (4, 0, 2), "Bouncy castle", "充气城堡", "achievementBounceBounceBounce",
                        {"type": "JumpInteraction", "BounceOnStay": True},
                        [cube("Floor", (0, 0.15, 0.2), (2.4, 0.3, 2.0), m("Bouncy"), solid=True),
                         cube("WallBack", (0, 0.9, 1.2), (2.4, 1.2, 0.3), m("Purple")),
                         cyl("TowerL", (-1.2, 1.2, 1.2), (0.5, 1.2, 0.5), m("Black")),
                         cyl("TowerR", (1.2, 1.2, 1.2), (0.5, 1.2, 0.5), m("Black"))],
                        direct=True, size=(2.4, 0.6, 2.4)))
    # 10 tree swing
    sw = P("TreeSwing")
    inter.append(action(I, "TreeSwing", (12, 0, 5), "Tree swing", "树秋千", "achievementSwingSet",
                        ride(sw, trigger="swing", seat="Pivot/Seat"),
                        [cyl("Branch", (0, 3.2, 0), (0.2, 1.2, 0.2), m("Tree"), rot=(0, 0, 90)),
                         obj("Pivot", (0, 3.2, 0), kids=[
                             cyl("RopeL", (-0.35, -1.25, 0), (0.03, 1.25, 0.03), m("Paper")),
                             cyl("RopeR", (0.35, -1.25, 0), (0.03, 1.25, 0.03), m("Paper")),
                             cube("Plank", (0, -2.5, 0), (0.9, 0.06, 0.4), m("Wood")),
                             obj("Seat", (0, -2.4, 0))]),
                         obj("Cam", (0, 2, -4)), sparkle(sp, 1.2)],
                        tag="RideObject", size=(1, 0.8, 0.6), pre=[{"type": "Animator", "controller": "Props/Swing"}]))
    # 11 toilet-papered tree
    rolls = [cyl("TPRoll%d" % i, (-0.6 + 0.25 * i, 1.6 + 0.2 * (i % 2), -0.3), (0.15, 0.12, 0.15), m("Paper"),
                 extra=[{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.1, "isKinematic": True}])
             for i in range(1, 7)]
    inter.append(action(I, "TPTree", (12, 0, -1), "Toilet paper tree", "挂满厕纸的树", "achievementKnockOverTheToiletRolls",
                        {"type": "PopupItemInteraction", "ObjectsToPopup": refs([P("TPTree/TPRoll%d" % i) for i in range(1, 7)]),
                         "Force": 0.6, "InteractionAudio": "Sounds/Button"},
                        [cyl("Trunk", (0, 1.2, 0.2), (0.4, 1.2, 0.4), m("Tree"), solid=True),
                         cube("Streamer1", (0, 2.0, 0), (1.6, 0.05, 0.05), m("Paper"), rot=(0, 0, 20)),
                         cube("Streamer2", (0, 2.3, 0), (1.4, 0.05, 0.05), m("Paper"), rot=(0, 0, -25))] + rolls +
                        [sparkle(sp, 2.8)],
                        tag="PopupObject", size=(0.4, 2.4, 0.8)))
    # 12 broomstick over the graveyard
    br = P("Broomstick")
    inter.append(action(I, "Broomstick", (-10, 0, 9), "Broomstick", "扫帚", "achievementFlyAway",
                        path_ride(br, [(-10, 0, 9), (-14, 4, 4), (-10, 6, -4), (-6, 4, 2)], speed=3),
                        [cyl("Handle", (0, 0.6, 0), (0.06, 0.9, 0.06), m("Wood"), rot=(0, 0, 90)),
                         cyl("Bristles", (1.0, 0.6, 0), (0.3, 0.25, 0.3), m("Pumpkin"),
                             rot=(0, 0, 90)),
                         obj("Seat", (0, 0.75, 0)), obj("Cam", (0, 2, -3)), sparkle(sp, 1.3)],
                        tag="RideObject", size=(2, 0.8, 0.4)))
    # 13 potion bottle on its table
    inter.append(action(I, "PotionBottle", (-3, 0, 5), "Potion", "药水", "achievementRehydrate",
                        {"type": "DrunkInteraction", "CameraFilter": ref(CAMERA, "WobbleEffect"), "StartDelay": 0.5,
                         "EndDelay": 4, "InteractionAudio": "Sounds/Slurp"},
                        [cube("Table", (0, 0.4, 0), (0.8, 0.8, 0.6), m("DarkWood"), solid=True),
                         cyl("Bottle", (0, 0.95, 0), (0.18, 0.15, 0.18), m("Potion")),
                         sphere("Flask", (0, 1.1, 0), (0.2, 0.2, 0.2), m("Potion")), sparkle(sp, 1.5)],
                        tag="EatDrinkObject", size=(0.8, 1.2, 0.6)))
    # 14 the trick-or-treaters and their jack-o'-lantern
    inter.append(person(I, "TrickOrTreater1", (6.2, 0, 12), "People/TrickOrTreater", m("Witch"), m("Black"),
                        m("Witch"), rot=(0, 180, 0), scale=(0.75, 0.75, 0.75),
                        add=[emotion_handler(), handler("achievementScareGirls", "TrickOrTreater1")]))
    inter.append(person(I, "TrickOrTreater2", (7.4, 0, 12.2), "People/TrickOrTreater", m("Ghost"), m("Ghost"),
                        m("Ghost"), rot=(0, 180, 0), scale=(0.7, 0.7, 0.7), add=[emotion_handler()]))
    inter.append(action(I, "JackOLantern", (5, 0, 9.6), "Jack-o'-lantern", "南瓜灯", None,
                        emote([P("TrickOrTreater1"), P("TrickOrTreater2")]),
                        [sphere("Pumpkin", (0, 0.4, 0), (0.9, 0.75, 0.9), m("Pumpkin"), solid=True),
                         cube("Eyes", (0, 0.5, -0.44), (0.45, 0.12, 0.04), m("PumpkinGlow")),
                         cube("Mouth", (0, 0.3, -0.44), (0.35, 0.08, 0.04), m("PumpkinGlow")), sparkle(sp, 1.1)],
                        tag="JumpAtObject", size=(0.9, 0.8, 0.9)))
    # 15 the costume puppy
    inter.append(obj("CostumePuppy", (13, 0, 12), rot=(0, 180, 0), comps=[
        {"type": "SphereCollider", "isTrigger": True, "radius": 1.6, "center": V(0, 0.5, 0)},
        {"type": "ColliderInteractionTrigger"}, item("Puppy", "小狗", "CostumePuppy"), {"type": "PuppyFriend"},
        {"type": "SimpleInteraction"}, {"type": "AudioSource", "clip": "Sounds/Grumble", "playOnAwake": False},
        handler("achievementAnnoyTheDog", "CostumePuppy")],
        kids=[cyl("Basket", (0, 0.08, 0), (1.0, 0.08, 1.0), m("Wood")),
              {"template": "Pets/Daisy", "name": "PuppyModel", "transform": {"position": [0, 0.1, 0],
                                                                            "scale": [0.55, 0.55, 0.55]},
               "addComponents": [{"type": "Animator", "controller": "Pets/Puppy"}]},
              cube("Cape", (0, 0.45, 0.1), (0.4, 0.02, 0.5), m("Purple"))]))
    # 16 the talking skull
    inter.append(action(I, "TalkingSkull", (-13, 0, 2), "Skull", "骷髅头", "achievementWafflingAway",
                        {"type": "SpeechInteraction", "MessageText": "Boo! Who goes there?", "MessageTextCh": "呜！谁在那儿？"},
                        [cube("Plinth", (0, 0.3, 0), (0.6, 0.6, 0.6), m("Stone"), solid=True),
                         sphere("Skull", (0, 0.8, 0), (0.4, 0.4, 0.4), m("Bone")),
                         cube("EyeL", (-0.08, 0.85, -0.19), (0.08, 0.08, 0.02), m("Black")),
                         cube("EyeR", (0.08, 0.85, -0.19), (0.08, 0.08, 0.02), m("Black")), sparkle(sp, 1.3)],
                        tag="HitWithPawObject", size=(0.6, 1, 0.6)))
    # 17 apple tub
    inter.append(action(I, "AppleTub", (2, 0, -4), "Apple tub", "苹果桶", "achievementHereFishyFishy",
                        {"type": "AnimationInteraction", "AnimationTarget": ref(P("AppleTub")), "TriggerName": "bob",
                         "AutoCamPoint": ref(P("AppleTub/AppleCam")), "TimeCam": 4},
                        [cyl("Tub", (0, 0.3, 0), (1.1, 0.3, 1.1), m("Wood"), solid=True),
                         cyl("Water", (0, 0.58, 0), (1.0, 0.02, 1.0), m("Water")),
                         obj("Apples", (0, 0.5, 0), kids=[sphere("Apple%d" % i, (0.25 * (i - 1), 0.1, 0.15 * (i % 2)),
                                                                 (0.2, 0.2, 0.2), m("Apple")) for i in range(3)]),
                         obj("AppleCam", (0, 2, -2.5), rot=(30, 0, 0)), sparkle(sp, 1.1)],
                        tag="WaitTimeObject", size=(1.1, 0.6, 1.1),
                        pre=[{"type": "Animator", "controller": "Props/Bob"}]))
    # 18 wolf head in the graveyard
    inter.append(head(I, "Wolf", (-14, 0.4, -5), "狼", "achievementCollectedAnimal18", m("Wolf"), m("Black"), sp))
    # the other eleven pumpkins carry the same mission at 19-29
    for n in range(2, 13):
        inter.append(pumpkin(n, patch[n - 1]))

    points = obj("Points", kids=[obj("CryptPoint", (-14, 0, -10))])
    house = obj("HouseFront", kids=[
        cube("Porch", (2, 0.1, 12.5), (16, 0.2, 4), m("DarkWood")),
        cube("Facade", (2, 3, 15), (18, 6, 0.4), m("House"), solid=True),
        cube("Roof", (2, 6.6, 15.5), (19, 1.2, 2.5), m("Roof"), rot=(-20, 0, 0)),
        cube("Door", (0, 1.3, 14.78), (1.4, 2.6, 0.05), m("DarkWood"))] + [
        cube("Window%d" % i, (x, y, 14.78), (1.4, 1.2, 0.05), m("Window"))
        for i, (x, y) in enumerate([(-5, 1.8), (5, 1.8), (-5, 4.3), (0, 4.3), (5, 4.3), (9, 1.8)])])
    graves = [obj("Gravestone%d" % i, (x, 0.5, z), comps=[
        {"type": "Rigidbody", "mass": 5, "isKinematic": True}, {"type": "BoxCollider", "size": V(0.8, 1, 0.25)},
        collision("Gravestone", "墓碑", 5, 2)], kids=[cube("Stone", (0, 0, 0), (0.8, 1, 0.25), m("Stone")),
                                                     cyl("Top", (0, 0.5, 0), (0.8, 0.12, 0.8), m("Stone"), rot=(90, 0, 0))])
              for i, (x, z) in enumerate([(-7, 3), (-12, 6), (-7, -4)], 1)]
    trees = []
    for i, (x, z) in enumerate([(15, 9), (16, -5), (-16, 12), (-4, -14), (15, 15)]):
        trees += [cyl("TreeTrunk%d" % i, (x, 2, z), (0.5, 2, 0.5), m("Tree"), solid=True),
                  cube("TreeBranchA%d" % i, (x + 0.8, 3.6, z), (1.8, 0.15, 0.15), m("Tree"), rot=(0, 0, 35)),
                  cube("TreeBranchB%d" % i, (x - 0.7, 3.2, z), (1.5, 0.15, 0.15), m("Tree"), rot=(0, 0, -40))]
    glow = [sphere("GlowPumpkin%d" % i, (x, 0.3, z), (0.6, 0.5, 0.6), m("PumpkinGlow"))
            for i, (x, z) in enumerate([(-2, 11.4), (2, 11.4), (-1.5, -11), (1.5, -11), (-8, 10), (10, -2)])]
    scenery = obj("Scenery", kids=[sphere("Moon", (-10, 3.3, 14), (2.4, 2.4, 2.4), m("Moon"))] + trees + glow + [
        cube("GatePostL", (-1.8, 0.9, -13), (0.3, 1.8, 0.3), m("Fence"), solid=True),
        cube("GatePostR", (1.8, 0.9, -13), (0.3, 1.8, 0.3), m("Fence"), solid=True)])
    bats = obj("Bats", (0, 7, 2), comps=[{"type": "RotateObject", "axisSpeed": [0, 40, 0]}],
               kids=[cube("Bat%d" % i, (6 * (1 if i % 2 else -1), 0.5 * i, 3 * (i - 2)), (0.6, 0.05, 0.25), m("Bat"))
                     for i in range(5)])
    fence = obj("Bounds", kids=fence_ring(m, m("Fence"), -18, 18, -14, 17, height=1.4, skip_north=False))
    # the gate gap in the south fence
    fence["children"][0] = cube("SouthLeft", (-10, 0.7, -14), (16.4, 1.4, 0.3), m("Fence"), solid=True)
    fence["children"].append(cube("SouthRight", (10, 0.7, -14), (16.4, 1.4, 0.3), m("Fence"), solid=True))
    fence["children"].append(obj("GateLimit", (0, 0.7, -14.5), scale=(4, 1.4, 0.3), comps=[{"type": "BoxCollider"}]))
    land = obj("Land", kids=[ground("Yard", m("Ground"), (0, 1.5), (36, 31)),
                             ground("GatePath", m("Path"), (0, -5), (3, 18), top=0.01),
                             ground("Graveyard", m("Grass"), (-11, 1), (12, 20), top=0.005)])
    render = obj("Render Settings", comps=[{"type": "RenderSettingsComponent", "ambientLight": [0.18, 0.16, 0.24, 1],
                                            "fog": True, "fogColor": [0.95, 0.55, 0.2, 1], "fogMode": "Linear",
                                            "fogStartDistance": 8, "fogEndDistance": 60}])
    objects = [render, kit((0, 0.05, -12), (0.10, 0.08, 0.18)), light((40, -30, 0), 0.35, (0.6, 0.7, 1.0)), land,
               obj(I, kids=inter), points, house, graves and obj("Graves", kids=graves), scenery, bats, fence,
               event_system(), scene_canvas()]
    write_scene("Menu", "Halloween: the garden gate, a yard of pumpkins, a cauldron and a bouncy castle, the porch "
                "with its trick-or-treaters, the graveyard to the west and bare trees to the east, under a bright "
                "moon in orange fog. Written by tools/gen_place_scenes.py.", objects)


# ----------------------------------------------------------------------------- Easter
def easter():
    m = Mats("mainGame")
    m.add("Meadow", (0.45, 0.78, 0.35)).add("Hedge", (0.18, 0.48, 0.2)).add("Sparkle", (1, 0.95, 0.4), "Unlit")
    m.add("Pond", (0.35, 0.6, 0.9, 0.85), "TransparentLit").add("PondBed", (0.25, 0.45, 0.6))
    m.add("Wood", (0.6, 0.42, 0.26)).add("White", (0.98, 0.98, 0.96)).add("Pink", (0.97, 0.7, 0.8))
    m.add("Lilac", (0.78, 0.66, 0.95)).add("Mint", (0.6, 0.92, 0.78)).add("Lemon", (1, 0.95, 0.55))
    m.add("Sky", (0.6, 0.8, 1.0)).add("Chocolate", (0.4, 0.22, 0.1)).add("Foil", (0.95, 0.75, 0.25))
    m.add("Red", (0.9, 0.25, 0.25)).add("Blue", (0.3, 0.5, 0.95)).add("Stone", (0.7, 0.7, 0.72))
    m.add("Yellow", (1, 0.85, 0.2)).add("Orange", (1, 0.6, 0.2)).add("Black", (0.08, 0.08, 0.1))
    m.add("Bark", (0.4, 0.28, 0.18)).add("Leaves", (0.35, 0.7, 0.35)).add("Blossom", (1, 0.8, 0.88))
    m.add("Fur", (0.92, 0.9, 0.88)).add("Squirrel", (0.7, 0.4, 0.2)).add("Eagle", (0.45, 0.32, 0.2))
    m.add("Skin", (0.96, 0.8, 0.68)).add("Hair", (0.55, 0.3, 0.15)).add("Dress", (0.95, 0.5, 0.7))
    m.add("Leggings", (0.5, 0.4, 0.8)).add("Crumb", (0.85, 0.7, 0.45)).add("Fish", (1, 0.55, 0.2))
    m.add("Metal", (0.6, 0.62, 0.66))
    m.write()
    controller("People/ParadeGirl", "The girl at the Easter parade: dancing or playing, upset when disturbed.",
               ["trigger_idle"], "People/PersonIdle",
               [("dance_trigger", "People/GirlDance", True), ("guitar_trigger", "People/GirlGuitar", True),
                ("trigger_upset", "People/PersonUpset", False)])
    sp = m("Sparkle")
    eggs = [m("Pink"), m("Lilac"), m("Mint"), m("Lemon"), m("Sky"), m("Orange")]
    inter = []
    # 0 bunny hutch
    inter.append(action(I, "BunnyHutch", (6, 0, -6.8), "Bunny hutch", "兔笼", "achievementBunnies",
                        {"type": "EnableObjectInteraction", "Object": ref(P("BunnyHutch/Bunnies")), "Enable": True,
                         "DisableOnStart": True, "InteractionAudio": "Sounds/Squeak"},
                        [cube("Hutch", (0, 0.5, 0.2), (1.4, 1, 0.8), m("Wood"), solid=True),
                         cube("Roof", (0, 1.05, 0.2), (1.6, 0.1, 1.0), m("Red")),
                         cube("Mesh", (0, 0.5, -0.21), (1.0, 0.6, 0.02), m("Metal")),
                         obj("Bunnies", (0, 0, -1.6), active=False, kids=[
                             sphere("Bunny%d" % i, (x, 0.2, 0), (0.3, 0.3, 0.4), m("Fur"))
                             for i, x in enumerate([-0.8, 0, 0.8])]),
                         sparkle(sp, 1.4)],
                        tag="HitWithPawObject", size=(1.4, 1.1, 1.2)))
    # 1 bird table
    crumbs = [sphere("Crumb%d" % i, (-0.25 + 0.1 * i, 1.25, 0), (0.06, 0.06, 0.06), m("Crumb"), active=False,
                     extra=[{"type": "SphereCollider"}, {"type": "Rigidbody", "mass": 0.02, "isKinematic": True}])
              for i in range(1, 7)]
    inter.append(action(I, "BirdTable", (12, 0, -10), "Bird table", "喂鸟台", "achievementFeedTheBirds",
                        {"type": "DropItemInteraction", "Items": refs([P("BirdTable/Crumb%d" % i) for i in range(1, 7)]),
                         "DropAll": True, "InteractionAudio": "Sounds/Click"},
                        [cyl("Post", (0, 0.6, 0), (0.12, 0.6, 0.12), m("Wood"), solid=True),
                         cube("Table", (0, 1.2, 0), (0.8, 0.06, 0.8), m("Wood")),
                         cube("Roof", (0, 1.6, 0), (0.9, 0.06, 0.9), m("Red"), rot=(0, 45, 0))] + crumbs +
                        [sparkle(sp, 1.9)], tag="HitWithPawObject", size=(0.8, 1.6, 0.8)))
    # 2 birdbath
    inter.append(action(I, "Birdbath", (-6, 0, 0), "Birdbath", "鸟浴盆", "achievementRehydrate", sound("Sounds/Slurp"),
                        [cyl("Stem", (0, 0.4, 0), (0.15, 0.4, 0.15), m("Stone"), solid=True),
                         cyl("Bowl", (0, 0.85, 0), (0.8, 0.08, 0.8), m("Stone")),
                         cyl("Water", (0, 0.92, 0), (0.7, 0.02, 0.7), m("Pond")), sparkle(sp, 1.3)],
                        tag="EatDrinkObject", size=(0.8, 1, 0.8)))
    # 3 chocolate egg
    inter.append(action(I, "ChocolateEgg", (0, 0, -6), "Chocolate egg", "巧克力蛋", "achievementEatCandy", eat_away(),
                        [sphere("Egg", (0, 0.5, 0), (0.7, 1.0, 0.7), m("Chocolate")),
                         cyl("Ribbon", (0, 0.5, 0), (0.72, 0.05, 0.72), m("Foil")), sparkle(sp, 1.3)],
                        tag="EatDrinkObject", size=(0.8, 1, 0.8)))
    # 4 picnic blanket
    inter.append(action(I, "PicnicBlanket", (13, 0, -1), "Picnic blanket", "野餐毯", "achievementTakeANap",
                        sound("Sounds/Slurp"),
                        [cube("Blanket", (0, 0.01, 0), (2, 0.02, 2), m("Red")),
                         cube("Check", (0, 0.02, 0), (1, 0.01, 1), m("White")),
                         cube("Hamper", (0.7, 0.2, 0.7), (0.5, 0.4, 0.35), m("Wood")), sparkle(sp, 0.8)],
                        tag="SleepObject", size=(2, 0.4, 2)))
    # 5 trampoline
    inter.append(action(I, "EasterTrampoline", (-3, 0, 2), "Trampoline", "蹦床", "achievementBounceBounceBounce",
                        {"type": "JumpInteraction", "BounceOnStay": True},
                        [cyl("Mat", (0, 0.3, 0.4), (2, 0.05, 2), m("Blue"), solid=True),
                         cyl("Rim", (0, 0.28, 0.4), (2.2, 0.04, 2.2), m("Lemon"))],
                        direct=True, vol=volume((5.2, 2, 5.2), (0, 1, 0.4))))
    # 6 swing
    sw = P("EasterSwing")
    inter.append(action(I, "EasterSwing", (3, 0, 2.5), "Swing", "秋千", "achievementSwingSet",
                        ride(sw, trigger="swing", seat="Pivot/Seat"),
                        [cube("Bar", (0, 2.6, 0), (1.6, 0.1, 0.1), m("Wood")),
                         cube("LegL", (-0.8, 1.3, 0), (0.1, 2.6, 0.1), m("Wood"), solid=True),
                         cube("LegR", (0.8, 1.3, 0), (0.1, 2.6, 0.1), m("Wood"), solid=True),
                         obj("Pivot", (0, 2.6, 0), kids=[
                             cyl("RopeL", (-0.3, -1.0, 0), (0.03, 1.0, 0.03), m("White")),
                             cyl("RopeR", (0.3, -1.0, 0), (0.03, 1.0, 0.03), m("White")),
                             cube("Plank", (0, -2.0, 0), (0.8, 0.06, 0.4), m("Pink")),
                             obj("Seat", (0, -1.9, 0))]),
                         obj("Cam", (0, 2, -4)), sparkle(sp, 1.2)],
                        tag="RideObject", size=(1.7, 0.8, 0.4), pre=[{"type": "Animator", "controller": "Props/Swing"}]))
    # 7 egg crate
    inter.append(obj("EggCrate", (7.5, 0.5, 0), comps=[
        {"type": "Rigidbody", "mass": 3}, {"type": "BoxCollider", "size": V(1, 1, 1)},
        collision("Egg crate", "鸡蛋箱", 10, 6), handler("achievementBigBoxBash", "EggCrate")],
        kids=[cube("Box", (0, 0, 0), (1, 1, 1), m("Wood")), sphere("EggTop", (0, 0.55, 0), (0.3, 0.4, 0.3), m("Lilac"))]))
    # 8 balloons
    inter.append(action(I, "EasterBalloons", (-3.5, 0, -2), "Balloons", "气球", "achievementFlyAway",
                        move_to(["Points/SkyPoint"], UseMovePointHeight=True),
                        [cube("Weight", (0, 0.1, 0), (0.3, 0.2, 0.3), m("Metal"), solid=True)] +
                        [sphere("Balloon%d" % i, (0.3 * (i - 1), 2 + 0.2 * i, 0), (0.5, 0.6, 0.5), eggs[i])
                         for i in range(3)] + [cyl("String", (0, 1.1, 0), (0.02, 1.0, 0.02), m("White"))],
                        tag="HitWithPawObject", size=(0.4, 0.4, 0.4)))
    # 9 card postbox
    inter.append(action(I, "CardPostbox", (13, 0, 5), "Postbox", "邮筒", "achievementYouGotMail",
                        {"type": "GiveItemInteraction", "Item": ref(P("CardPostbox/EasterCard")),
                         "MessageText": "Happy Easter!", "MessageTextch": "复活节快乐！"},
                        [cyl("Box", (0, 0.7, 0), (0.6, 0.7, 0.6), m("Red"), solid=True),
                         cube("Card", (0, 1.3, -0.2), (0.4, 0.05, 0.3), m("Pink")),
                         obj("EasterCard", (0, 1.5, -0.5), active=False,
                             kids=[cube("Look", (0, 0, 0), (0.35, 0.25, 0.02), m("Lemon"))]),
                         sparkle(sp, 1.8)],
                        tag="GiveItemObject", size=(0.6, 1.4, 0.6)))
    # 10 squirrel, led to its tree
    inter.append(obj("EasterSquirrel", (10, 0, 10), comps=[
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.8, "center": V(0, 0.4, 0)},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "ColliderInteractionTrigger", "GiveScore": False},
        {"type": "FollowYouInteraction", "MessageText": "Squeak! Take me home.", "MessageText_CN": "吱！带我回家。",
         "FollowDistance": 3, "MoveSpeed": 6, "PenColliderName": "SquirrelTree"},
        item("Squirrel", "松鼠", "EasterSquirrel"), handler("achievementSquirrelFriend", "EasterSquirrel")],
        kids=[sphere("Body", (0, 0.25, 0), (0.3, 0.35, 0.45), m("Squirrel")),
              sphere("Tail", (0, 0.5, -0.3), (0.25, 0.5, 0.2), m("Squirrel"))]))
    # 11 lily pond with its fish
    inter.append(action(I, "LilyPond", (-10, 0, 5), "Lily pond", "荷花池", "achievementHereFishyFishy",
                        {"type": "AnimationInteraction", "AnimationTarget": ref(P("LilyPond/PondFish")),
                         "TriggerName": "jump", "AutoCamPoint": ref(P("LilyPond/FishCam")), "TimeCam": 4},
                        [cyl("LilyPad1", (0.5, 0.0, 1.5), (0.6, 0.02, 0.6), m("Leaves")),
                         cyl("LilyPad2", (-0.6, 0.0, 2.0), (0.5, 0.02, 0.5), m("Leaves")),
                         obj("PondFish", (0, 0, 1.5), comps=[{"type": "Animator", "controller": "Props/Hop"}],
                             kids=[sphere("Fish", (0, -0.3, -0.6), (0.2, 0.2, 0.45), m("Fish"))]),
                         obj("FishCam", (0, 2, -2), rot=(30, 0, 0)), sparkle(sp, 0.8)],
                        tag="WaitTimeObject", size=(1, 0.4, 1)))
    # 12 the first chick
    inter.append(action(I, "Chick1", (3, 0, -2), "Chick", "小鸡", "achievementAttackTheChickens",
                        move_to(["Points/ChickPoint"], InteractionAudio="Sounds/Squeak"),
                        [sphere("Body", (0, 0.2, 0), (0.35, 0.35, 0.4), m("Yellow")),
                         sphere("Head", (0, 0.42, 0.15), (0.22, 0.22, 0.22), m("Yellow")),
                         cube("Beak", (0, 0.42, 0.28), (0.06, 0.05, 0.08), m("Orange"))],
                        tag="HitObject", size=(0.4, 0.5, 0.5)))
    # 13 duck on the pond
    inter.append(action(I, "EasterDuck", (-14, -0.05, -1), "Duck", "鸭子", "achievementScareDuck",
                        move_to(["Points/PondPoint"], InteractionAudio="Sounds/Squeak"),
                        [sphere("Body", (0, 0.2, 0), (0.45, 0.35, 0.6), m("White")),
                         sphere("Head", (0, 0.5, 0.25), (0.25, 0.25, 0.25), m("White")),
                         cube("Beak", (0, 0.48, 0.42), (0.12, 0.05, 0.12), m("Orange"))],
                        tag="MoveAwayObject", size=(0.5, 0.6, 0.7)))
    # 14 eagle head at the centre of the maze
    inter.append(head(I, "Eagle", (0, 0.4, 15), "鹰", "achievementCollectedAnimal5", m("Eagle"), m("Yellow"), sp,
                      ears=False))
    # 15 the parade girl and the boombox that sets her off
    inter.append(person(I, "ParadeGirl", (-6, 0, 8.6), "People/ParadeGirl", m("Dress"), m("Hair"), m("Leggings"),
                        rot=(0, 180, 0), scale=(0.85, 0.85, 0.85),
                        add=[{"type": "GirlBehavior", "Guitar": ref(P("ParadeGirl/Guitar"))}, emotion_handler(),
                             handler("achievementDanceDanceDance", "ParadeGirl")],
                        kids=[obj("Guitar", (0.05, 0.95, 0.26), rot=(0, 0, 65), kids=[
                            cyl("Body", (0, -0.05, 0), (0.34, 0.4, 0.1), m("Wood"), rot=(90, 0, 0)),
                            cube("Neck", (0, 0.34, 0), (0.05, 0.42, 0.03), m("Wood"))])]))
    inter.append(action(I, "EasterBoombox", (-6, 0, 6), "Boombox", "收录机", None,
                        emote([P("ParadeGirl")]),
                        [cube("Case", (0, 0.25, 0), (0.8, 0.5, 0.3), m("Lilac"), solid=True),
                         cyl("SpeakerL", (-0.22, 0.25, -0.16), (0.25, 0.02, 0.25), m("Black"), rot=(90, 0, 0)),
                         cyl("SpeakerR", (0.22, 0.25, -0.16), (0.25, 0.02, 0.25), m("Black"), rot=(90, 0, 0)),
                         sparkle(sp, 0.9)],
                        tag="SwitchOnObject", size=(0.8, 0.5, 0.3),
                        post=[{"type": "TriggerEvents", "Once": True, "OnEnter": [
                            {"target": ref(P("ParadeGirl")), "type": "GirlBehavior", "operation": "HandleInteraction"}]}]))
    # 16 slide
    inter.append(action(I, "EasterSlide", (7, 0, 4.5), "Slide", "滑梯", "achievementSlipAndSlide",
                        {"type": "ClimbObjectInteraction", "MoveToPoints": refs([P("EasterSlide/SlideEnd")]), "Speed": 2,
                         "FaceArrivalPoint": True},
                        [cube("Ladder", (0, 1, 0.4), (0.8, 2, 0.1), m("Metal"), solid=True),
                         cube("Chute", (0, 1, 1.8), (0.8, 0.1, 3), m("Mint"), rot=(-35, 0, 0)),
                         obj("SlideEnd", (0, 0.05, 3.8)), sparkle(sp, 2.3)],
                        tag="ClimbObject", size=(0.8, 2, 0.6)))
    # 17 candy basket
    inter.append(action(I, "CandyBasket", (16.5, 0, -10), "Candy basket", "糖果篮", "achievementMmmmmCandy",
                        hide(P("CandyBasket/Candy")),
                        [cyl("Basket", (0, 0.25, 0), (0.7, 0.25, 0.7), m("Wood"), solid=True),
                         obj("Candy", (0, 0.55, 0), kids=[sphere("Sweet%d" % i, (0.15 * (i - 1), 0, 0), (0.18, 0.22, 0.18),
                                                                eggs[i]) for i in range(3)]),
                         sparkle(sp, 1.0)],
                        tag="EatDrinkObject", size=(0.7, 0.7, 0.7)))
    # 18 duck boat round the pond
    bt = P("DuckBoat")
    inter.append(action(I, "DuckBoat", (-10, -0.05, -6.8), "Duck boat", "鸭子船", "achievementBoatCruise",
                        path_ride(bt, [(-10, -0.05, -6.8), (-16, -0.05, -8), (-17, -0.05, 1), (-11, -0.05, 2)],
                                  speed=2),
                        [cube("Hull", (0, 0.25, 0), (1.2, 0.5, 2), m("Lemon")),
                         sphere("DuckHead", (0, 0.8, 0.9), (0.5, 0.5, 0.5), m("Lemon")),
                         cube("Bill", (0, 0.75, 1.2), (0.25, 0.08, 0.2), m("Orange")),
                         obj("Seat", (0, 0.55, -0.3)), obj("Cam", (0, 1.5, 0)), sparkle(sp, 1.3)],
                        tag="RideObject", size=(1.4, 0.8, 2)))

    points = obj("Points", kids=[obj("SkyPoint", (-3.5, 12, -2)), obj("ChickPoint", (4, 0, -13)),
                                 obj("ChickPoint2", (-4, 0, -13)), obj("PondPoint", (-17, -0.05, -9))])
    splash = obj("SplashSound", comps=[{"type": "AudioSource", "clip": "Sounds/Splash", "loop": True,
                                        "playOnAwake": False, "enabled": False}])
    hedge = m("Hedge")

    def h(n, x0, x1, z0, z1, height=2.2):
        return cube(n, ((x0 + x1) / 2.0, height / 2, (z0 + z1) / 2.0), (x1 - x0, height, z1 - z0), hedge, solid=True)

    maze = obj("HedgeMaze", kids=[
        h("SouthLeft", -6.75, -1.25, 8.8, 9.2), h("SouthRight", 1.25, 6.75, 8.8, 9.2),
        h("West", -7.15, -6.75, 8.8, 21.2), h("East", 6.75, 7.15, 8.8, 21.2), h("North", -7.15, 7.15, 20.8, 21.2),
        h("InnerSouth", -4.25, 4.25, 11.5, 11.9), h("InnerWest", -4.25, -3.85, 11.5, 18.5),
        h("InnerEast", 3.85, 4.25, 11.5, 18.5), h("InnerNorthLeft", -4.25, -1.25, 18.1, 18.5),
        h("InnerNorthRight", 1.25, 4.25, 18.1, 18.5), h("Plug", 4.25, 6.75, 11.5, 11.9)])
    stops = obj("StopFollowing", kids=[
        obj(n, p, comps=[volume(sz, (0, 1, 0)), {"type": "StopFollowingCollider"}])
        for n, p, sz in [("StripWest", (-19, 0, 3.5), (1, 2, 36)), ("StripEast", (19, 0, 3.5), (1, 2, 36)),
                         ("StripSouth", (0, 0, -14), (38, 2, 1)), ("StripNorth", (0, 0, 22), (38, 2, 1))]])
    trees = []
    for i, (x, z) in enumerate([(16, 16), (12, 19), (17, 9), (-16, 16), (-17, 10)]):
        trees += [cyl("Trunk%d" % i, (x, 1.5, z), (0.6, 1.5, 0.6), m("Bark"), solid=True),
                  sphere("Crown%d" % i, (x, 3.8, z), (3, 2.6, 3), m("Blossom") if i % 2 else m("Leaves"))]
    giant = [sphere("GiantEgg%d" % i, (x, 1.2, z), (1.6, 2.4, 1.6), eggs[i % len(eggs)], solid=True)
             for i, (x, z) in enumerate([(-12, -12), (10, -13.5), (9, 8), (-9.5, 9)])]
    scenery = obj("Scenery", kids=trees + giant)
    tree_pen = obj("SquirrelTree", (16, 1, 16), tag="SquirrelTree",
                   comps=[{"type": "SphereCollider", "isTrigger": True, "radius": 5}])
    land = obj("Land", kids=[
        ground("Meadow", m("Meadow"), (0, 4), (40, 38)),
        obj("Pond", (-14.5, -0.15, -3), scale=(11, 0.2, 12), tag="Floor", layer="Ground",
            comps=[{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "materials": [m("Pond")]},
                   {"type": "BoxCollider"}, {"type": "WaterSoundEffects"}]),
        splash])
    # the meadow is cut away where the pond lies: the pond slab sits just below it; both reach
    # the west hedge, so there is ground under the pet up to the hedge
    land["children"][0] = ground("Meadow", m("Meadow"), (4.5, 4), (31, 38))
    land["children"].insert(1, ground("MeadowWest", m("Meadow"), (-14.5, 12.5), (11, 21)))
    land["children"].insert(2, ground("MeadowSouthWest", m("Meadow"), (-14.5, -12), (11, 6)))
    bounds = obj("Bounds", kids=fence_ring(m, hedge, -20, 20, -15, 23, height=1.6))
    free = obj("FreeRoam", kids=[
        obj("EasterEgg%d" % i, (x, 0.3, z), comps=[
            {"type": "Rigidbody", "mass": 0.3}, {"type": "SphereCollider", "radius": 0.3},
            collision("Easter egg", "复活节彩蛋", 10, 3)],
            kids=[sphere("Shell", (0, 0, 0), (0.45, 0.6, 0.45), eggs[i % len(eggs)])])
        for i, (x, z) in enumerate([(-8, -10), (-2, -9.5), (9, -8.5), (4, 6.5), (-1, 6.5), (10, 2), (-7, -3.5),
                                    (15, 10), (-15, 14), (5, -12)], 1)] + [
        obj("Chick%d" % n, (x, 0, z), tag="HitObject", comps=[
            volume((2.4, 2, 2.4), (0, 1, 0)), item("Chick", "小鸡", "Chicks"),
            move_to(["Points/ChickPoint2"], InteractionAudio="Sounds/Squeak")],
            kids=[sphere("Body", (0, 0.2, 0), (0.35, 0.35, 0.4), m("Yellow")),
                  sphere("Head", (0, 0.42, 0.15), (0.22, 0.22, 0.22), m("Yellow"))])
        for n, x, z in [(2, -8, -12.5), (3, 9, -3)]] + [
        obj("FlowerBed%d" % i, (x, 0.15, z), comps=[
            {"type": "Rigidbody", "mass": 2, "isKinematic": True}, {"type": "BoxCollider", "size": V(2, 0.3, 1)},
            collision("Flower bed", "花坛", 5, 2)],
            kids=[cube("Soil", (0, 0, 0), (2, 0.3, 1), m("Bark"))] + [
                sphere("Flower%d" % j, (-0.75 + 0.5 * j, 0.3, 0), (0.3, 0.3, 0.3), eggs[j]) for j in range(4)])
        for i, (x, z) in enumerate([(-3, -12.5), (2.5, -10)], 1)] + [tree_pen])
    objects = [kit((0, 0.05, -12), (0.80, 0.90, 1.0)), light((50, 30, 0), 0.9, (1, 0.98, 0.95)), land,
               obj(I, kids=inter), points, maze, scenery, stops, free, bounds, event_system(), scene_canvas()]
    write_scene("mainGame", "Easter: a spring meadow with a chocolate egg, a trampoline and a swing, the hedge maze "
                "to the north with the eagle at its heart, the pond with its duck boat to the west and the picnic "
                "corner to the east. Written by tools/gen_place_scenes.py.", objects)


PLACES = {"Beach": beach, "Supermarket": supermarket, "Menu": halloween, "mainGame": easter, "Props": prop_animations}

if __name__ == "__main__":
    for name in sys.argv[1:] or list(PLACES):
        PLACES[name]()
