#!/usr/bin/env python3
# Lays out the level scene's courses and writes content/data/levels/free.json,
# career.json and mega.json (vehicles.json is edited by hand).
#
# The course files are the designer data the game reads; this script is how
# they were laid out: a turtle that drives along a course placing road pieces,
# ramps, gaps, checkpoints and the racing line. Either edit the JSON directly,
# or change a design here and re-run the script, which overwrites the three
# files. The level tests drive every course with the autopilot, so a design
# that cannot be completed shows up there.
import json, math, os

R = lambda v: round(v, 2)

class T:
    """A turtle that lays a course: road pieces, ramps, checkpoints and the racing line."""
    def __init__(self, name, mission, time, x, y, z, h, briefing="", width=12):
        self.c = {"name": name, "briefing": briefing, "mission": mission, "time": time,
                  "start": {"pos": [x, y, z], "heading": h}, "blocks": [], "ramps": [], "checkpoints": [],
                  "route": []}
        self.x, self.y, self.z, self.h, self.w = x, y, z, h, width
        self.ys = [y]
        if y > 0:  # a pad to stand on behind the start
            x0, z0 = self.fwd(-20)
            self.block(x0, z0, y, x, z, y)
    def fwd(self, d, h=None):
        h = self.h if h is None else h
        a = math.radians(h)
        return (self.x + d * math.sin(a), self.z + d * math.cos(a))
    def at(self, d=0, side=0, dy=0):
        a = math.radians(self.h)
        return [R(self.x + d * math.sin(a) + side * math.cos(a)), R(self.y + dy), R(self.z + d * math.cos(a) - side * math.sin(a))]
    def block(self, x0, z0, y0, x1, z1, y1, width=None, look="road", thick=None, extend=0.6):
        width = width or self.w
        ground = y0 == 0 and y1 == 0
        thick = thick or (0.1 if ground else 2.0)
        dx, dz, dy = x1 - x0, z1 - z0, y1 - y0
        hl = math.hypot(dx, dz)
        L = math.hypot(hl, dy)
        heading = math.degrees(math.atan2(dx, dz))
        pitch = math.degrees(math.atan2(-dy, hl))
        # centre: midpoint of the top surface, lowered by half the thickness along the surface normal
        cy = (y0 + y1) / 2 - thick / 2 * math.cos(math.radians(pitch))
        off = thick / 2 * math.sin(math.radians(pitch))  # the normal leans back along the heading
        cx = (x0 + x1) / 2 - off * math.sin(math.radians(heading))
        cz = (z0 + z1) / 2 - off * math.cos(math.radians(heading))
        b = {"pos": [R(cx), R(cy if not ground else 0), R(cz)], "size": [R(width), R(thick), R(L + (extend if not ground and abs(pitch) < 0.01 else 0))],
             "heading": R(heading), "look": look}
        if abs(pitch) > 0.01: b["pitch"] = R(pitch)
        self.c["blocks"].append(b)
    def route(self, speed, d=0, side=0):
        self.c["route"].append({"pos": self.at(d, side), "speed": speed})
    def straight(self, L, speed=22, look="road", route=True):
        x1, z1 = self.fwd(L)
        self.block(self.x, self.z, self.y, x1, z1, self.y, look=look)
        self.x, self.z = x1, z1
        if route: self.route(speed)
        return self
    def incline(self, L, dy, speed=22, look="road"):
        x1, z1 = self.fwd(L)
        self.block(self.x, self.z, self.y, x1, z1, self.y + dy, look=look)
        self.x, self.z, self.y = x1, z1, self.y + dy
        self.ys.append(self.y)
        self.route(speed)
        return self
    def turn(self, angle, radius, speed=14, steps=None, look="road"):
        steps = steps or max(2, int(abs(angle) / 22.5))
        da = angle / steps
        chord = 2 * radius * math.sin(math.radians(abs(da)) / 2)
        for _ in range(steps):
            self.h += da / 2
            x1, z1 = self.fwd(chord)
            self.block(self.x, self.z, self.y, x1, z1, self.y, width=self.w + 2, look=look, extend=1.5)
            self.x, self.z = x1, z1
            self.h += da / 2
            self.route(speed)
        self.h = (self.h + 180) % 360 - 180
        return self
    def kicker(self, L=12, height=2.5, speed=26, stunt=True, **extra):
        r = {"pos": self.at(), "heading": R(self.h), "width": self.w - 1, "length": L, "height": height}
        if stunt: r["stunt"] = True
        r.update(extra)
        self.c["ramps"].append(r)
        self.straight(L, speed, route=False)
        self.route(speed)
        self.last = r
        return self
    def gap(self, G, dy=0):
        self.x, self.z = self.fwd(G)
        self.y += dy
        self.ys.append(self.y)
        return self
    def landing(self, L=14, height=2.5, speed=22, look="ramp"):
        # a wedge that falls away from the gap: its high edge here, low edge L further on
        x1, z1 = self.fwd(L)
        self.c["ramps"].append({"pos": [R(x1), R(self.y), R(z1)], "heading": R((self.h + 180 + 180) % 360 - 180),
                                "width": self.w - 1, "length": L, "height": height, "look": look})
        self.block(self.x, self.z, self.y, x1, z1, self.y)
        self.x, self.z = x1, z1
        self.route(speed)
        return self
    def cp(self, width=None, d=0):
        self.c["checkpoints"].append({"pos": self.at(d), "heading": R(self.h), "width": width or self.w})
        return self
    def kit(self, d=0, side=0):
        self.c.setdefault("healthKits", []).append(self.at(d, side))
        return self
    def wall(self, d, height=1.4, look="wall"):
        p = self.at(d, 0, height / 2)
        self.c["blocks"].append({"pos": p, "size": [self.w, height, 1], "heading": R(self.h), "look": look})
        return self
    def deco(self, d, side, size, look="deco"):
        p = self.at(d, side, size[1] / 2)
        self.c["blocks"].append({"pos": p, "size": size, "heading": R(self.h), "look": look})
        return self
    def gate(self):
        self.c["startGate"] = {"pos": self.at(6, 0, 3), "size": [self.w, 6, 2], "heading": R(self.h)}
        return self
    def story(self, pos, look):
        self.c["storyCamera"] = {"pos": pos, "lookAt": look}
        return self
    def intro(self, pos, look):
        self.c.setdefault("introCameras", []).append({"pos": pos, "lookAt": look})
        return self
    def zone(self, d=0, length=20):
        self.c.setdefault("cameraZones", []).append({"pos": self.at(d, 0, 4), "size": [self.w + 4, 8, length], "heading": R(self.h)})
        return self
    def switcher(self, vehicle, ahead=18):
        vol = {"pos": self.at(0, 0, 2), "size": [self.w, 4, 3], "heading": R(self.h)}
        park = {"pos": self.at(ahead), "heading": R(self.h)}
        self.c.setdefault("switchers", []).append({"volume": vol, "vehicle": {"vehicle": vehicle, "at": park}})
        return self
    def finish_volume(self, d=0):
        self.c.setdefault("finishVolumes", []).append({"pos": self.at(d, 0, 3), "size": [self.w + 2, 6, 4], "heading": R(self.h)})
        return self
    def done(self, finish="checkpoint", fall=None):
        self.c["finish"] = finish
        lowest = min(self.ys)
        self.c["fallBelow"] = fall if fall is not None else (-3 if lowest <= 0.01 else R(lowest - 5))
        return self.c

# ---------------------------------------------------------------- career
# Rules the designs keep: a checkpoint just after each landing (a reset puts
# the car there), at least 60 m of run-up from a checkpoint to the next kicker,
# a run-out after the finish, and no checkpoint where a take-over moves the car.
def career():
    L = []
    # 1: a gentle first drive: a slalom, one hop.
    t = T("First Gear", "timed", 60, 0, 0, 5, 0, "Drive through every gate before the clock runs out.")
    t.gate().straight(45, 22).cp().turn(30, 60, 20).straight(30, 22).cp().turn(-30, 60, 20).straight(30, 24)
    t.kicker(8, 1.2, 24).straight(40, 22).cp().turn(90, 30, 14).straight(50, 22).cp().straight(30, route=False)
    L.append(t.done())
    # 2: two walls to jump, a health kit between them.
    t = T("Hop Skip", "timed", 60, 0, 0, 5, 0, "Jump the walls. A wall hit head on will hurt.")
    t.gate().straight(70, 25).kicker(10, 2.2, 26).wall(8).straight(30, 22).cp().kit(-10).straight(20, 20)
    t.turn(-90, 35, 14).straight(70, 26).kicker(10, 2.2, 26).wall(8).straight(30, 22).cp()
    t.turn(-90, 35, 14).straight(60, 24).cp().straight(30, route=False)
    L.append(t.done())
    # 3: rooftops with gaps between them; a look round first.
    t = T("Rooftop Run", "timed", 55, 0, 10, 5, 0, "Leap from roof to roof. Falling sends you back to the last gate.")
    t.story([30, 25, -20], [0, 10, 60]).straight(70, 26).kicker(10, 2, 27).gap(16, -1).straight(15, 24).cp()
    t.straight(30, 22).turn(90, 30, 14).straight(60, 27).kicker(10, 2, 27).gap(16, 1).straight(15, 24).cp()
    t.straight(30, 22).turn(-90, 30, 14).straight(40, 22).cp().straight(30, route=False)
    L.append(t.done())
    # 4: hairpins and a ramp with a side volume.
    t = T("Switchback", "timed", 70, 0, 0, 5, 0, "Tight turns. Brake before the hairpins.")
    t.gate().straight(60, 24).cp().turn(180, 22, 12).straight(60, 24).zone(-30).cp()
    t.turn(-180, 22, 12).straight(60, 26).kicker(10, 1.8, 26)
    t.last["secondaryVolumes"] = [{"pos": t.at(-5, 0, 2), "size": [12, 4, 6], "heading": t.h}]
    t.straight(40, 24).cp().turn(180, 22, 12).straight(60, 24).cp().straight(30, route=False)
    L.append(t.done())
    # 5: take over the monster pickup, then a bumpy field.
    t = T("Truck Stop", "timed", 45, 0, 0, 5, 0, "Swap into the monster pickup waiting on the road.")
    t.gate().straight(60, 24).cp().straight(20, 18).switcher(4, 20).straight(40, 22).cp()
    for k in range(6): t.deco(12 + 10 * k, 0, [12, 0.35, 1.5], "wall")
    t.straight(70, 18).cp().turn(90, 30, 14).straight(70, 26).kicker(12, 2.5, 27)
    for k in range(4): t.deco(8, -4.5 + 3 * k, [2, 1.4, 4], "deco")
    t.straight(45, 22).cp().straight(30, route=False)
    L.append(t.done())
    # 6: survive the arena.
    t = T("Hold Out", "survival", 45, -60, 0, -35, 90, "Keep driving until the clock runs out. Crashes cost health.")
    t.gate()
    for _ in range(2):
        t.straight(90, 22).cp().turn(180, 30, 14).straight(90, 22).cp().turn(180, 30, 14)
    for x in (-100, 100):
        t.c["blocks"].append({"pos": [x, 1.5, 0], "size": [2, 3, 120], "look": "wall"})
    for z in (-75, 75):
        t.c["blocks"].append({"pos": [0, 1.5, z], "size": [204, 3, 2], "look": "wall"})
    t.c["healthKits"] = [[0, 0, 25], [0, 0, -25]]
    # rated by the health left when the clock runs out (percent for three and for two stars)
    t.c["healthStars"] = {"three": 70, "two": 40}
    c = t.done("none")
    c["route"] = c["route"][:8]
    L.append(c)
    # 7: a canyon road with two big gaps.
    t = T("Canyon Leap", "timed", 38, 0, 15, 5, 0, "Two big gaps over the canyon. Hit the ramps at full speed.")
    t.story([-40, 35, 60], [0, 15, 120]).straight(80, 30).kicker(12, 2.8, 30).gap(22, -2).landing(14, 2, 26).cp()
    t.kit(10).straight(20, 24).turn(-60, 50, 16).straight(70, 30).kicker(12, 2.8, 30).gap(24, -2).landing(14, 2, 26).cp()
    t.straight(30, 22).turn(60, 50, 16).straight(40, 22).cp().straight(30, route=False)
    L.append(t.done())
    # 8: the level ends at a big ramp and the flags after it.
    t = T("Finish Ramp", "timed", 28, 0, 0, 5, 0, "Clear the final ramp and reach the flags.")
    t.gate().straight(60, 24).cp().turn(-45, 60, 18).straight(40, 24).cp().turn(45, 60, 18).straight(50, 28)
    t.kicker(14, 3, 28, finishPoint=True).wall(10, 2).straight(50, 22).finish_volume().straight(30, route=False)
    L.append(t.done("volume"))
    # 9: the ramp puts you in another car mid-air.
    t = T("Take Over", "timed", 40, 0, 0, 5, 0, "The big ramp swaps your car for one of two waiting below.")
    t.gate().straight(60, 24).cp().turn(90, 35, 14).straight(70, 28).kicker(14, 3, 28)
    r = t.last
    t.straight(25, 26)
    r["takeOver"] = [{"vehicle": 3, "at": {"pos": t.at(), "heading": t.h}}, {"vehicle": 5, "at": {"pos": t.at(), "heading": t.h}}]
    t.straight(40, 24).cp().turn(-90, 35, 14).straight(60, 26).cp().turn(-90, 35, 14).straight(40, 24).cp()
    t.straight(30, route=False)
    L.append(t.done())
    # 10: a two-lap ring race.
    L.append(ring_race())
    # 11: narrow planks high up.
    t = T("High Wire", "timed", 52, 0, 20, 5, 0, "Narrow planks high above the ground. Stay in the middle.", width=9)
    t.straight(50, 22).cp().incline(40, 6, 20).straight(30, 22).cp().kit().turn(90, 30, 12)
    t.straight(60, 26).kicker(10, 2, 27).gap(14, -2).straight(15, 22).cp().straight(25, 22).incline(40, -6, 20)
    t.turn(-90, 30, 12).straight(60, 26).kicker(10, 2, 27).gap(15, -1).straight(15, 22).cp().straight(20, 22)
    t.incline(40, 8, 20).turn(-90, 30, 12).straight(60, 26).kicker(10, 2, 27).gap(16, -2).straight(15, 22).cp()
    t.straight(35, 22).cp().straight(30, route=False)
    L.append(t.done())
    # 12: climb a spiral, then jump down.
    t = T("Spiral Climb", "timed", 35, 0, 0, 5, 0, "Climb the spiral and jump off the top.")
    t.gate().straight(30, 22).cp()
    t.incline(60, 7, 20).turn(90, 22, 12).cp().incline(60, 7, 20).kit().turn(90, 22, 12).cp().incline(60, 7, 20)
    t.straight(40, 30).kicker(12, 2.5, 30).gap(24, -3).landing(16, 2.5, 26).straight(10, 24).cp()
    t.incline(70, -18, 24).straight(30, 22).cp().straight(30, route=False)
    L.append(t.done())
    # 13: drop off a tower, jump, and stop in the finish flags.
    t = T("Tower Drop", "timed", 17, 0, 40, 5, 0, "Roll off the tower, clear the gap, stop in the flags.")
    t.story([50, 60, 20], [0, 30, 120]).straight(30, 20).cp().incline(90, -30, 45).straight(40, 40).cp()
    t.kicker(14, 3, 40, finishPoint=True).gap(30, -2).landing(18, 2.5, 28).cp().straight(40, 24).cp()
    t.straight(30, 20).finish_volume().straight(30, route=False)
    L.append(t.done("volume"))
    # 14: islands, a switcher and a take-over ramp.
    t = T("Island Hopper", "timed", 42, 0, 12, 5, 0, "Hop the islands. Two cars are waiting on the way.")
    t.straight(70, 28).kicker(12, 2.5, 28).gap(18, 0).landing(12, 2, 24).cp().straight(20, 22).kit()
    t.switcher(2, 18).straight(30, 24).cp().straight(10, 24).turn(90, 30, 14).straight(60, 28).kicker(12, 2.5, 28)
    r = t.last
    t.gap(18, 0).landing(12, 2, 24)
    r["takeOver"] = [{"vehicle": 1, "at": {"pos": t.at(5), "heading": t.h}}, {"vehicle": 4, "at": {"pos": t.at(5), "heading": t.h}}]
    t.straight(20, 22).cp().kit().straight(10, 22).turn(-90, 30, 14).straight(70, 28).kicker(12, 2.5, 28)
    t.gap(20, -2).landing(12, 2, 24).cp().straight(20, 22).turn(90, 30, 14).straight(70, 28).kicker(12, 2.5, 28)
    t.gap(22, -2).landing(12, 2, 24).cp().kit(5).straight(40, 22).cp().straight(30, route=False)
    L.append(t.done())
    # 15: everything at once.
    t = T("Grand Finale", "timed", 50, 0, 0, 5, 0, "The whole show: climb, leap, swap cars, and finish in style.")
    t.gate().story([40, 30, -30], [0, 5, 80]).intro([-30, 12, 40], [0, 0, 80]).intro([30, 20, 150], [0, 8, 200])
    t.straight(50, 24).cp().zone(-20).incline(60, 10, 20).straight(60, 28).kicker(12, 2.5, 28).gap(20, -1)
    t.landing(12, 2, 24).cp().kit(5).straight(30, 22).turn(90, 30, 14).switcher(5, 18).straight(30, 26).cp()
    t.straight(50, 30).kicker(14, 3, 30).gap(26, -3).landing(16, 2.5, 26).cp().straight(20, 22).turn(-90, 30, 14)
    t.incline(60, -6, 20).straight(70, 28).kicker(12, 2.5, 28, stunt=True).gap(22, -1).landing(12, 2, 24).cp()
    t.straight(20, 22).turn(-90, 30, 14).zone(10).straight(40, 24).cp().turn(-90, 30, 14).incline(50, -2, 22)
    t.straight(30, 22).cp().straight(30, route=False)
    L.append(t.done())
    return L

def ring_race():
    # An oval: the start straight runs along +z at x = 0; the finish line sits on it.
    t = T("Ring Race", "timed", 90, 0, 0, -40, 0, "Two laps round the ring. Cross the line the right way only!", width=14)
    t.story([60, 30, -60], [0, 0, 40]).intro([-25, 6, 10], [0, 1, 30]).intro([20, 10, 90], [0, 0, 40])
    # one lap of racing line
    t.straight(80, 24)
    t.turn(180, 45, 14, steps=8)
    t.straight(80, 26)
    t.kicker(10, 1.5, 26, finishPoint=True)  # the lap's finish ramp makes a completed race a win
    t.straight(40, 24)
    t.turn(180, 45, 14, steps=8)
    t.straight(50, 24)
    one = t.c["route"][:]
    # the line at z = 0 on the start straight; checker before it, counter after
    t.c["lapRace"] = {
        "laps": 2,
        "line": {"pos": [0, 3, 0], "size": [14, 6, 2]},
        "counter": {"pos": [0, 3, 10], "size": [14, 6, 2]},
        "checker": {"pos": [0, 3, -20], "size": [14, 6, 2]},
        # gates round the lap in driving order: the top bend, the far straight,
        # the bottom bend and the start straight before the checker
        "sectors": [{"pos": [45, 3, 85], "size": [20, 6, 2], "heading": 90},
                    {"pos": [90, 3, 0], "size": [18, 6, 2], "heading": 180},
                    {"pos": [45, 3, -135], "size": [20, 6, 2], "heading": 270},
                    {"pos": [0, 3, -70], "size": [18, 6, 2], "heading": 0}],
        "hurdle": {"pos": [0, 5.5, -10], "size": [14, 0.6, 0.6], "look": "wall"},
        "cylinder": [8, 0, 0],
        "explosion": [10, 0, 4],
        "opponents": [{"vehicle": 2, "start": {"pos": [-4, 0, -48], "heading": 0}},
                      {"vehicle": 3, "start": {"pos": [4, 0, -48], "heading": 0}},
                      {"vehicle": 5, "start": {"pos": [0, 0, -56], "heading": 0}}],
        "opponentPath": [p["pos"] for p in one],
    }
    # the racing line: the start, then two laps and a last run through the line
    t.c["route"] = one + one + [{"pos": [0, 0, 30], "speed": 20}]
    return t.done("laps")

# ---------------------------------------------------------------- mega
def mega():
    L = []
    def tower(name, y, brief, story=None):
        t = T(name, "open", 60, 0, y, 5, 0, brief, width=14)
        if story: t.story(*story)
        return t
    # 1
    t = tower("Mega Drop", 40, "Roll off the tower and fly!", ([40, 55, -10], [0, 30, 90]))
    t.straight(25, 20).cp().incline(80, -28, 45).straight(30, 40).kicker(14, 3, 40).gap(30, -4).landing(20, 3, 30)
    t.straight(60, 24).cp()
    L.append(t.done())
    # 2
    t = tower("Sky Bridge", 45, "Two drops, two jumps.")
    t.straight(25, 20).cp().incline(70, -25, 45).straight(20, 40).kicker(14, 3, 40).gap(28, -3).landing(18, 3, 30)
    t.straight(30, 28).cp().incline(50, -10, 40).kicker(14, 3, 40).gap(26, -3).landing(18, 3, 30).straight(40, 24).cp()
    L.append(t.done())
    # 3
    t = tower("Health Hop", 50, "Grab the health on the way down.")
    t.straight(25, 20).cp().incline(80, -30, 45).straight(20, 40).kit().kicker(14, 3, 40).gap(32, -4).landing(20, 3, 30)
    t.straight(40, 26).cp().kit().turn(90, 40, 16).straight(40, 30).kicker(12, 2.5, 30).gap(20, -2).landing(14, 2, 26)
    t.straight(40, 22).cp()
    L.append(t.done())
    # 4: a finish ramp and the flags.
    t = tower("Flag Jump", 50, "The last ramp counts as the win. Land in the flags.")
    t.straight(25, 20).cp().incline(80, -30, 45).straight(30, 40).cp().kicker(14, 3.5, 40, finishPoint=True)
    t.gap(34, -5).landing(20, 3, 28).straight(40, 20).finish_volume()
    L.append(t.done("volume"))
    # 5
    t = tower("City Flyer", 60, "A long way down into the city.", ([60, 80, 0], [0, 40, 120]))
    t.straight(25, 20).cp().incline(110, -38, 45).straight(30, 42).kicker(16, 3.5, 42).gap(36, -6).landing(22, 3, 30)
    t.straight(40, 26).cp().turn(-90, 40, 16).straight(40, 30).kicker(12, 2.5, 30).gap(22, -2).landing(14, 2, 26).straight(30, 22).cp()
    L.append(t.done())
    # 6: a take-over ramp mid-way.
    t = tower("Swap Shop", 55, "The big ramp hands you a new ride.")
    t.straight(25, 20).cp().incline(90, -32, 45).straight(30, 40)
    t.kicker(14, 3, 40)
    r = t.last
    t.gap(32, -4).landing(20, 3, 30)
    r["takeOver"] = [{"vehicle": 4, "at": {"pos": t.at(10), "heading": t.h}}, {"vehicle": 5, "at": {"pos": t.at(10), "heading": t.h}}]
    t.straight(50, 24).cp().turn(90, 40, 16).straight(50, 24).cp()
    L.append(t.done())
    # 7
    t = tower("Triple Threat", 60, "Three jumps in a row.")
    t.straight(25, 20).cp().incline(90, -30, 45).straight(20, 40).kicker(14, 3, 40).gap(28, -3).landing(18, 3, 30)
    t.straight(20, 30).kit().incline(40, -8, 40).kicker(14, 3, 40).gap(26, -3).landing(18, 3, 30).cp()
    t.straight(20, 30).incline(40, -8, 40).kicker(14, 3, 40).gap(26, -3).landing(18, 3, 30).straight(40, 22).cp()
    L.append(t.done())
    # 8: finish ramp after a turn.
    t = tower("Corner Launch", 60, "Carry your speed through the turn to the final ramp.")
    t.straight(25, 20).cp().incline(90, -30, 45).straight(30, 30).turn(90, 50, 22).straight(40, 32).cp()
    t.incline(40, -10, 40).kicker(14, 3.5, 40, finishPoint=True).gap(34, -5).landing(20, 3, 28).straight(40, 20).finish_volume()
    L.append(t.done("volume"))
    # 9
    t = tower("Long Haul", 70, "The longest drop yet, and a finish gate far below.")
    t.straight(25, 20).cp().incline(120, -42, 45).straight(30, 42).kicker(16, 3.5, 42).gap(38, -6).landing(22, 3, 30)
    t.straight(30, 26).cp().kit().turn(-90, 40, 16).straight(20, 26).incline(50, -10, 40).kicker(14, 3, 40)
    t.gap(28, -3).landing(18, 3, 30).straight(40, 22).cp()
    L.append(t.done())
    # 10
    t = tower("Mega Finale", 80, "The tallest tower. Everything you have learned.", ([70, 100, -20], [0, 60, 140]))
    t.intro([-40, 70, 60], [0, 50, 120]).intro([40, 40, 220], [0, 30, 280])
    t.straight(25, 20).cp().incline(120, -40, 45).straight(30, 42).kicker(16, 3.5, 42).gap(36, -6).landing(22, 3, 30)
    t.straight(30, 26).cp().kit().incline(50, -12, 40).kicker(14, 3, 40).gap(30, -4).landing(20, 3, 30)
    t.straight(30, 26).cp().turn(90, 40, 16).straight(20, 26).incline(40, -8, 40).kicker(14, 3, 40)
    t.gap(26, -3).landing(18, 3, 30).straight(40, 22).cp()
    L.append(t.done())
    return L

def free():
    t = T("Free Drive", "open", 300, 0, 0, 5, 0, "Drive where you like. Try the cars in the yard.", width=14)
    t.straight(40, 24).cp().kit().turn(90, 40, 16).straight(40, 26).kicker(12, 2.5, 26).straight(40, 24).cp()
    t.switcher(5, 18).straight(40, 24).turn(90, 40, 16).straight(60, 28).kicker(14, 3, 28, finishPoint=True)
    t.straight(40, 22).cp().straight(20, 20).finish_volume()
    c = t.done("volume")
    # the yard: cars to take over, off the racing line
    c["switchers"].append({"volume": {"pos": [-60, 2, 30], "size": [6, 4, 6]},
                           "vehicle": {"vehicle": 4, "at": {"pos": [-60, 0, 45], "heading": 0}}})
    c["switchers"].append({"volume": {"pos": [-80, 2, 30], "size": [6, 4, 6]},
                           "vehicle": {"vehicle": 3, "at": {"pos": [-80, 0, 45], "heading": 0}}})
    return c

d = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data', 'levels') + os.sep
def compact(v):
    return json.dumps(v, separators=(", ", ": "))

def course_text(c, ind):
    pad = " " * ind
    lines = []
    for k, v in c.items():
        if isinstance(v, list) and v and isinstance(v[0], dict):
            items = (",\n" + pad + "    ").join(compact(x) for x in v)
            lines.append('%s  "%s": [\n%s    %s\n%s  ]' % (pad, k, pad, items, pad))
        elif isinstance(v, dict) and k == "lapRace":
            inner = ",\n".join('%s    "%s": %s' % (pad, kk, compact(vv)) for kk, vv in v.items())
            lines.append('%s  "%s": {\n%s\n%s  }' % (pad, k, inner, pad))
        else:
            lines.append('%s  "%s": %s' % (pad, k, compact(v)))
    return pad + "{\n" + ",\n".join(lines) + "\n" + pad + "}"

def dump(obj, path):
    with open(path, 'w') as f:
        if "course" in obj:
            f.write('{\n "course":\n' + course_text(obj["course"], 1) + "\n}\n")
        else:
            f.write('{\n "levels": [\n' + ",\n".join(course_text(c, 2) for c in obj["levels"]) + "\n ]\n}\n")
dump({"course": free()}, d + 'free.json')
dump({"levels": career()}, d + 'career.json')
dump({"levels": mega()}, d + 'mega.json')
