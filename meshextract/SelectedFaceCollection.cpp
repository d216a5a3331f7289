#include "meshextract/MeshExtract.h"

#include "meshextract/SelectedVertexRef.h"
#include "plugin/GeometryHelpers.h"
#include "plugin/ReportError.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t NoIndex = 0xFFFFFFFFu;

mudbox::Vector WorldPosition(mudbox::Geometry* geometry, const mudbox::Mesh* mesh, std::uint32_t vertex)
{
    return TransformPointToWorld(TransformOfGeometry(geometry), mesh->VertexPosition(vertex), 1.0f);
}


/// Whether the geometry's transformation turns it inside out (a negative determinant, as from a
/// scale of -1 on one axis): its faces then wind the other way in the world, and the host's
/// normals of the collected mesh would point into the object.
bool IsMirrored(const mudbox::Geometry* geometry)
{
    const mudbox::Matrix world = TransformMatrix(TransformOfGeometry(geometry));
    // The images of the axes are the matrix's columns; their triple product is its determinant,
    // in double so that large scales neither overflow nor lose the sign.
    const mudbox::Vector x = world.Transform(mudbox::Vector(1, 0, 0), 0.0f);
    const mudbox::Vector y = world.Transform(mudbox::Vector(0, 1, 0), 0.0f);
    const mudbox::Vector z = world.Transform(mudbox::Vector(0, 0, 1), 0.0f);
    const double determinant = double(x.x) * (double(y.y) * z.z - double(y.z) * z.y) -
                               double(x.y) * (double(y.x) * z.z - double(y.z) * z.x) +
                               double(x.z) * (double(y.x) * z.y - double(y.y) * z.x);
    return determinant < 0.0;
}

} // namespace

mudbox::Mesh* MeshExtract::CollectSelectedFaces()
{
    const int total = static_cast<int>(SceneGeometryTotal());
    if (total <= 0) {
        ReportError(QStringLiteral("There are no objects in the scene."));
        return nullptr;
    }

    BlockArray<std::uint32_t> geometries;
    std::int32_t quadMeshes = 0;
    std::int32_t triangleMeshes = 0;
    for (int j = 0; j < total; ++j) {
        const mudbox::Mesh* mesh = GeometryCurrentLevel(SceneGeometryAt(static_cast<std::uint32_t>(j)));
        if (!mesh || !MeshHasSelectedFaces(mesh)) continue;
        geometries.Add(static_cast<std::uint32_t>(j));
        if (FaceKind(mesh) == 1)
            ++quadMeshes;
        else
            ++triangleMeshes;
    }
    if (geometries.IsEmpty()) {
        ReportError(QStringLiteral("Please select some faces to extract."));
        return nullptr;
    }
    if (quadMeshes > 0 && triangleMeshes > 0) {
        ReportError(QStringLiteral("Selection must be all quads or all triangles."));
        return nullptr;
    }
    const bool quads = quadMeshes > 0;
    const std::uint32_t corners = quads ? 4 : 3;

    BlockArray<SelectedVertexRef> vertices;
    BlockArray<mudbox::Vector> positions;
    // For each qualifying geometry, its vertex index -> index in the new mesh (NoIndex while the
    // vertex is not taken). Finding a corner this way gives the same index as searching the
    // vertex list for its record, in constant time.
    std::vector<std::vector<std::uint32_t>> newIndex(geometries.Count());

    for (std::uint32_t n = 0; n < geometries.Count(); ++n) {
        const std::uint32_t g = geometries[n];
        mudbox::Geometry* geometry = SceneGeometryAt(g);
        const mudbox::Mesh* mesh = GeometryCurrentLevel(geometry);
        const std::uint32_t vertexCount = VertexTotal(mesh);
        newIndex[n].assign(vertexCount, NoIndex);
        for (std::uint32_t i = 0; i < vertexCount; ++i) {
            if (!VertexSelectedFlag(mesh->VertexData(i))) continue;
            newIndex[n][i] = vertices.Count();
            vertices.Add({g, i});
            positions.Add(WorldPosition(geometry, mesh, i));
        }
    }

    BlockArray<FaceIndices> faces;
    for (std::uint32_t n = 0; n < geometries.Count(); ++n) {
        const std::uint32_t g = geometries[n];
        mudbox::Geometry* geometry = SceneGeometryAt(g);
        const mudbox::Mesh* mesh = GeometryCurrentLevel(geometry);
        const std::uint32_t faceCount = FaceTotal(mesh);
        const bool mirrored = IsMirrored(geometry);
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            if (!mesh->IsFaceSelected(f)) continue;
            FaceIndices face{{NoIndex, NoIndex, NoIndex, NoIndex}};
            for (std::uint32_t c = 0; c < corners; ++c) {
                // A mirrored face is read backwards from its first corner, so it winds in the
                // world as the object's outside does.
                const std::uint32_t from = mirrored && c > 0 ? corners - c : c;
                const std::uint32_t v = quads ? mesh->QuadIndex(f, from) : mesh->TriangleIndex(f, from);
                std::uint32_t& k = newIndex[n][v];
                // A corner the host left unflagged joins the new mesh here, so the face keeps all
                // its corners and no index points outside the new mesh.
                if (k == NoIndex) {
                    k = vertices.Count();
                    vertices.Add({g, v});
                    positions.Add(WorldPosition(geometry, mesh, v));
                }
                face.v[c] = k;
            }
            faces.Add(face);
        }
    }
    for (std::uint32_t k = 0; k < positions.Count(); ++k)
        if (!IsFinite(positions[k])) {
            ReportError(QStringLiteral("Geometry has invalid vertex positions (not finite numbers)."));
            return nullptr;
        }

    mudbox::Mesh* collected = HostScene()->CreateMesh(quads ? 1 : 0);
    MeshSetVertexTotal(collected, vertices.Count());
    MeshSetFaceTotal(collected, faces.Count());
    for (std::uint32_t k = 0; k < positions.Count(); ++k) collected->SetVertexPosition(k, positions[k]);
    for (std::uint32_t f = 0; f < faces.Count(); ++f)
        for (std::uint32_t c = 0; c < corners; ++c) {
            if (quads)
                collected->SetQuadIndex(f, c, faces[f].v[c]);
            else
                collected->SetTriangleIndex(f, c, faces[f].v[c]);
        }
    MeshRebuildDerived(collected, true, true);
    MeshFinishEdit(collected, false);
    return collected;
}
