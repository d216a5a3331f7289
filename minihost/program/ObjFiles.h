#pragma once
// Wavefront OBJ files in and out of the host: positions and faces only.

#include "minihost/Host.h"

#include <QByteArray>
#include <QString>

namespace minihost {

/// Reads the vertices and faces of an OBJ file into one mesh (every object and group of the
/// file together; texture coordinates, normals and materials are ignored). With quads every
/// face must have four corners; otherwise faces of more than three corners are split into a
/// fan of triangles. Throws std::runtime_error with the reason when the file cannot be read,
/// does not parse, holds no faces, refers to a missing vertex, or has a face of the wrong kind.
MeshData ReadObj(const QString& file, bool quads);

/// The geometry's current level in world space (its transformation applied) as OBJ text: an
/// "o" line with its name, every vertex with full float precision, every face (1-based). A
/// geometry without a level gives the "o" line alone.
QByteArray WriteObj(const mudbox::Geometry* g);

} // namespace minihost
