#!/usr/bin/env python3
"""Writes the memory scenarios of this folder (run them with bench/memory-table):

    jagged-T.json     DynaCut of a sphere of radius 10 (24 segments) at density 10, seen by an
                      orthographic view 30 high, with a closed square-wave view curve of T teeth
                      across it: walls close together, a perimeter long for the area it covers
    shaky-lasso.json  the same cut with a circle drawn with a shaky hand (a fixed pseudo-random
                      jitter on every point)
    SHAPE-ORDER-ACTION.json
                      DynaSkin, DynaBool (union with a moved copy) and DynaCut (a smooth lasso) at
                      density 8 of the sphere and torus of make_meshes.py (393,216 quads each),
                      their faces in built order or shuffled
    cubes-skin.json   DynaSkin at density 10 of one mesh of 100,000 closed cubes 0.05 wide, 1 apart
    cubes-bool.json   DynaBool union at density 10 of 20,000 such cubes with a sphere of radius 5
    rods-skin.json    DynaSkin at density 10 of one mesh of 50 rods 0.05 thick and 200 long
    comb-400.json     DynaCut at density 10 of a sphere of radius 12 with a comb of 400 teeth, each
                      far narrower than a leaf of the library (8 voxels)
    zigzag-xy.json    DynaCut at density 8 of a sphere of radius 25 with a 200-point zigzag closed
                      across its teeth, Mirror XY
    spiral-xy-split.json
                      the same sphere with a 12-turn spiral closed by a chord, Mirror XY, Split Only

Usage: make_scenarios.py [FOLDER]   (default: this script's folder)
"""

import json
import math
import os
import sys

SEED = 20261213


def view_curve(points):
    return {"kind": "view", "closed": True, "points": [[round(x, 5), round(y, 5), 0] for x, y in points]}


def square_wave(teeth, left=-0.8, right=0.8, low=-0.3, high=0.3):
    """A bottom edge below the sphere, then teeth from right to left, between y low and high
    (view units: 1 is half the view's height), over x from left to right (the sphere spans
    about +-0.67)."""
    width = (right - left) / teeth
    points = [(left, -0.9), (right, -0.9)]
    for i in range(teeth, 0, -1):
        x = left + i * width
        points += [(x, high), (x - width / 2, high), (x - width / 2, low), (x - width, low)]
    return points


def zigzag(count=200, left=-0.5, right=0.5, low=-0.3, high=0.3):
    """A zigzag of count points across the view's centre, from left to right between two heights,
    closed by the chord back to its start across every tooth."""
    return [(left + (right - left) * i / (count - 1), high if i % 2 == 0 else low) for i in range(count)]


def spiral(turns=12, per_turn=48, inner=0.04, outer=0.5):
    """A spiral off the view's centre from radius inner out to outer, closed by the chord back
    to its start across every turn."""
    count = turns * per_turn
    points = []
    for i in range(count + 1):
        a = 2 * math.pi * i / per_turn
        r = inner + (outer - inner) * i / count
        points.append((0.15 + r * math.cos(a), 0.1 + r * math.sin(a)))
    return points


def shaky_circle(count=720, radius=0.45, jitter=0.02):
    """A circle whose every point is off by up to jitter in x and y (a linear congruential
    sequence of a fixed seed)."""
    state, points = SEED, []

    def uniform():
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return (state >> 11) / float(1 << 53) * 2.0 - 1.0

    for i in range(count):
        a = 2 * math.pi * i / count
        points.append((0.1 + radius * math.cos(a) + jitter * uniform(), 0.05 + radius * math.sin(a) + jitter * uniform()))
    return points


def smooth_lasso():
    """A hand-drawn-like lasso off the view's centre, as bench_memory's table draws it."""
    points = []
    for i in range(64):
        a = 2 * math.pi * i / 64
        r = 0.3 * (1 + 0.05 * math.sin(7 * a))
        points.append((0.25 + r * math.cos(a), 0.15 + r * math.sin(a)))
    return points


def density(value):
    return {"set": "spin_density", "value": value}


def small_sphere_cut(points):
    return {
        "objects": [{"name": "Ball", "shape": "sphere", "radius": 10, "segments": 24}],
        "camera": {"projection": "orthographic", "height": 30, "aspect": 4 / 3, "position": [0, 0, 50]},
        "curves": [view_curve(points)],
        "active": "Ball",
        "steps": [{"menu": "DynaTools"}, density(10), {"click": "btn_dynacut"}],
    }


def union_steps():
    return [{"select": ["A"]}, {"click": "btn_add_obj_A"}, {"select": ["B"]}, {"click": "btn_add_obj_B"},
            {"click": "btn_bool_union"}]


def small_pieces(action):
    """DynaSkin of the 100,000 cubes, or DynaBool union of the 20,000 with a sphere, at density 10;
    or DynaSkin of the rods."""
    steps = [{"menu": "DynaTools"}, density(10)]
    if action == "rods":
        return {"objects": [{"name": "A", "obj": "meshes/rods-50.obj"}], "active": "A",
                "steps": steps + [{"click": "btn_dynaskin"}]}
    if action == "skin":
        return {"objects": [{"name": "A", "obj": "meshes/cubes-100000.obj"}], "active": "A",
                "steps": steps + [{"click": "btn_dynaskin"}]}
    return {"objects": [{"name": "A", "obj": "meshes/cubes-20000.obj"},
                        {"name": "B", "shape": "sphere", "radius": 5, "segments": 32}],
            "steps": steps + union_steps()}


def large_sphere_cut(points, mirror, split):
    """DynaCut at density 8 of a sphere of radius 25 framed as bench_memory's table frames it."""
    steps = [{"menu": "DynaTools"}, density(8), {"set": "cbo_dynacut_mirror", "value": mirror}]
    if split:
        steps.append({"set": "chk_dynacut_split", "value": True})
    return {
        "objects": [{"name": "Ball", "shape": "sphere", "radius": 25, "segments": 48}],
        "camera": {"projection": "orthographic", "height": 200 / 3, "aspect": 4 / 3, "position": [0, 0, 100]},
        "curves": [view_curve(points)],
        "active": "Ball",
        "steps": steps + [{"click": "btn_dynacut"}],
    }


# Each shape: its scale, where the bool's copy goes (a third and a seventh of its extent), and
# a camera framing it for the cut (the torus seen from above, so the lasso crosses its ring).
SHAPES = {
    "sphere": {"scale": 30, "offset": [20, 60 / 7, 0],
               "camera": {"height": 80, "aspect": 4 / 3, "position": [0, 0, 100]}},
    "torus": {"scale": 30, "offset": [26, 78 / 7, 0],
              "camera": {"height": 104, "aspect": 4 / 3, "position": [0, 100, 0], "up": [0, 0, -1]}},
}


def mesh_scenario(shape, order, action):
    spec = SHAPES[shape]
    obj = "meshes/%s-%s.obj" % (shape, order)
    # The skin at the largest size of the three, as the faces' order shows most there.
    scale = 40 if action == "skin" and shape == "sphere" else spec["scale"]
    objects = [{"name": "A", "obj": obj, "scale": scale}]
    steps = [{"menu": "DynaTools"}, density(8)]
    scenario = {"objects": objects}
    if action == "skin":
        scenario["active"] = "A"
        steps.append({"click": "btn_dynaskin"})
    elif action == "bool":
        objects.append({"name": "B", "obj": obj, "scale": scale, "position": spec["offset"]})
        steps += union_steps()
    else:
        scenario["camera"] = dict(spec["camera"], projection="orthographic")
        scenario["curves"] = [view_curve(smooth_lasso())]
        scenario["active"] = "A"
        steps.append({"click": "btn_dynacut"})
    scenario["steps"] = steps
    return scenario


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    scenarios = {"jagged-%d" % t: small_sphere_cut(square_wave(t)) for t in (20, 40, 100, 500)}
    scenarios["shaky-lasso"] = small_sphere_cut(shaky_circle())
    comb = small_sphere_cut(square_wave(400, -0.75, 0.75, -0.5, 0.5))
    comb["objects"][0].update(radius=12, segments=32)
    comb["camera"]["height"] = 36
    scenarios["comb-400"] = comb
    scenarios["cubes-skin"] = small_pieces("skin")
    scenarios["cubes-bool"] = small_pieces("bool")
    scenarios["rods-skin"] = small_pieces("rods")
    scenarios["zigzag-xy"] = large_sphere_cut(zigzag(), "XY", False)
    scenarios["spiral-xy-split"] = large_sphere_cut(spiral(), "XY", True)
    for shape in SHAPES:
        for order in ("ordered", "shuffled"):
            for action in ("skin", "bool", "cut"):
                scenarios["%s-%s-%s" % (shape, order, action)] = mesh_scenario(shape, order, action)
    for name, scenario in scenarios.items():
        with open(os.path.join(folder, name + ".json"), "w") as out:
            json.dump(scenario, out, separators=(", ", ": "))
            out.write("\n")


if __name__ == "__main__":
    main()
