#!/usr/bin/env python3
"""Writes the large meshes the memory scenarios read into FOLDER, each in its faces' built order
and with its face lines shuffled (a fixed seed, so every run reads the same file):

    sphere-ordered.obj, sphere-shuffled.obj  cube-sphere of radius 1, 256 quads along a cube edge
                                             (6 * 256^2 = 393,216 quads), built as minihost builds
                                             its "sphere" shape
    torus-ordered.obj, torus-shuffled.obj    torus round the y axis, radius 1, tube 0.3, 1024 x 384
                                             quads (393,216), built as minihost's "torus" shape
    cubes-100000.obj, cubes-20000.obj        closed cubes 0.05 wide, their centres 1 apart on a
                                             lattice of 100 x 100 x 10 and 50 x 40 x 10 centred on
                                             the origin: pieces far smaller than the library's leaves
    rods-50.obj                              50 closed rods 0.05 thick and 200 long along x, 1 apart
                                             in y, centred on the origin, each side in 200 quads 1
                                             long

The scenarios scale them. Usage: make_meshes.py FOLDER
"""

import math
import os
import sys

SEED = 20261213


def cube_sphere(n):
    """Positions and quads of the n x n x n lattice cube's surface pushed onto the unit sphere."""
    positions, faces, ids = [], [], {}

    def vertex(p):
        key = tuple(p)
        if key not in ids:
            x, y, z = (c / n - 0.5 for c in p)
            length = math.sqrt(x * x + y * y + z * z)
            ids[key] = len(positions)
            positions.append((x / length, y / length, z / length))
        return ids[key]

    # axis, side, u axis, v axis with u x v pointing outward
    sides = [(0, 1, 1, 2), (0, 0, 2, 1), (1, 1, 2, 0), (1, 0, 0, 2), (2, 1, 0, 1), (2, 0, 1, 0)]
    for axis, side, u, v in sides:
        for i in range(n):
            for j in range(n):
                corners = []
                for du, dv in ((0, 0), (1, 0), (1, 1), (0, 1)):
                    p = [0, 0, 0]
                    p[axis] = n if side else 0
                    p[u] = i + du
                    p[v] = j + dv
                    corners.append(vertex(p))
                faces.append(corners)
    return positions, faces


def torus(radius, tube, nu, nv):
    positions, faces = [], []
    for i in range(nu):
        for j in range(nv):
            u, v = 2 * math.pi * i / nu, 2 * math.pi * j / nv
            ring = radius + tube * math.cos(v)
            positions.append((ring * math.cos(u), tube * math.sin(v), ring * math.sin(u)))

    def at(i, j):
        return (i % nu) * nv + (j % nv)

    for i in range(nu):
        for j in range(nv):
            faces.append([at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)])
    return positions, faces


def boxes(centres, size):
    """Positions and quads of a closed axis-aligned box of the given size round each centre,
    faces winding outward."""
    positions, faces = [], []
    corner_faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    for cx, cy, cz in centres:
        base = len(positions)
        for k in range(8):
            positions.append(tuple(c + (0.5 if k >> a & 1 else -0.5) * s
                                   for a, (c, s) in enumerate(zip((cx, cy, cz), size))))
        faces += [[base + c for c in f] for f in corner_faces]
    return positions, faces


def rods(centres, thickness, length):
    """Positions and quads of a closed square rod along x round each centre, its sides in quads 1
    long, faces winding outward."""
    positions, faces = [], []
    half, steps = thickness / 2, int(length)
    square = [(-half, -half), (half, -half), (half, half), (-half, half)]
    for cx, cy, cz in centres:
        base = len(positions)
        for s in range(steps + 1):
            x = cx - length / 2 + length * s / steps
            positions += [(x, cy + y, cz + z) for y, z in square]
        for s in range(steps):
            ring, ahead = base + 4 * s, base + 4 * (s + 1)
            faces += [[ring + c, ring + (c + 1) % 4, ahead + (c + 1) % 4, ahead + c] for c in range(4)]
        last = base + 4 * steps
        faces += [[base + 3, base + 2, base + 1, base], [last, last + 1, last + 2, last + 3]]
    return positions, faces


def lattice(nx, ny, nz):
    """Points 1 apart, nx x ny x nz of them, centred on the origin."""
    return [(i - (nx - 1) / 2, j - (ny - 1) / 2, k - (nz - 1) / 2)
            for i in range(nx) for j in range(ny) for k in range(nz)]


def shuffled(items):
    """Fisher-Yates driven by splitmix64: the same order on every machine and Python."""
    items = list(items)
    state = SEED
    for i in range(len(items) - 1, 0, -1):
        state = (state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        z ^= z >> 31
        k = z % (i + 1)
        items[i], items[k] = items[k], items[i]
    return items


def write(path, positions, face_lines):
    with open(path, "w") as out:
        out.write("".join("v %.8g %.8g %.8g\n" % p for p in positions))
        out.write("".join(face_lines))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_meshes.py FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (positions, faces) in (("sphere", cube_sphere(256)), ("torus", torus(1.0, 0.3, 1024, 384))):
        lines = ["f %d %d %d %d\n" % tuple(c + 1 for c in f) for f in faces]
        write(os.path.join(folder, name + "-ordered.obj"), positions, lines)
        write(os.path.join(folder, name + "-shuffled.obj"), positions, shuffled(lines))
    for name, (positions, faces) in (("cubes-100000", boxes(lattice(100, 100, 10), (0.05, 0.05, 0.05))),
                                     ("cubes-20000", boxes(lattice(50, 40, 10), (0.05, 0.05, 0.05))),
                                     ("rods-50", rods(lattice(1, 50, 1), 0.05, 200))):
        write(os.path.join(folder, name + ".obj"), positions,
              ["f %d %d %d %d\n" % tuple(c + 1 for c in f) for f in faces])


if __name__ == "__main__":
    main()
