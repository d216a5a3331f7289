#pragma once
// Wavefront OBJ files in and out of the host: positions and faces only.

#include "minihost/Host.h"

#include <QByteArray>
#include <QString>

namespace minihost {

/// The largest OBJ file read: room for meshes of some millions of faces, and a bound on what a
/// file handed to the host can make it allocate.
constexpr qint64 MaxObjFileBytes = qint64(256) << 20;

/// Reads the vertices and faces of an OBJ file into one mesh (every object and group of the
/// file together; texture coordinates, normals, lines, points and materials are ignored).
/// Corners name vertices from 1, or count back from the latest vertex with negative numbers.
/// A byte-order mark at the very start of the file is skipped. With quads every face must have
/// four corners; otherwise every face is split into triangles as FaceTriangulator::Split does
/// (a convex one into the fan from its first corner). Throws std::runtime_error naming the
/// file, and the line for what it holds, when the file cannot be read (only regular files of at
/// most MaxObjFileBytes are), holds no faces, has a face of fewer than three corners or of the
/// wrong kind, a corner that names no vertex of the file, or a coordinate that is not a number
/// or not finite as a 32-bit float (numbers too small for one read as zero).
MeshData ReadObj(const QString& file, bool quads);

/// As ReadObj: quads when every face of the file has four corners, triangles otherwise.
MeshData ReadObjAnyFaces(const QString& file);

/// The geometry's current level in world space (its transformation applied) as OBJ text: an
/// "o" line with its name, every vertex with full float precision, every face (1-based). A
/// geometry without a level gives the "o" line alone. The name is written so that it cannot
/// change the file's structure: line breaks and other control characters become spaces, and
/// trailing spaces and backslashes (a line continuation to some readers) are left off.
QByteArray WriteObj(const mudbox::Geometry* g);

} // namespace minihost
