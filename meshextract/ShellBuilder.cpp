#include "meshextract/MeshExtract.h"

#include "meshextract/DirectedEdgeIndex.h"
#include "plugin/GeometryHelpers.h"
#include "plugin/ReportError.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint32_t Unused = 0xFFFFFFFFu; // the fourth place of a triangle, never read

FaceIndices Corners(const mudbox::Mesh* mesh, bool quads, std::uint32_t face)
{
    if (quads)
        return {{mesh->QuadIndex(face, 0), mesh->QuadIndex(face, 1), mesh->QuadIndex(face, 2),
                 mesh->QuadIndex(face, 3)}};
    return {{mesh->TriangleIndex(face, 0), mesh->TriangleIndex(face, 1), mesh->TriangleIndex(face, 2), Unused}};
}

/// Whether every position, and the mean the shell's pivot is set to, are finite. The mean is
/// summed in float as the pivot's is, so a sum that overflows there is caught here.
bool AllFinite(const BlockArray<mudbox::Vector>& positions)
{
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (std::uint32_t k = 0; k < positions.Count(); ++k) {
        const mudbox::Vector& p = positions[k];
        if (!IsFinite(p)) return false;
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(sz);
}

} // namespace

mudbox::Mesh* MeshExtract::BuildShell(mudbox::Mesh* source, float thickness)
{
    const std::uint32_t V = VertexTotal(source);
    const std::uint32_t F = FaceTotal(source);
    const int K = FaceKind(source);
    const bool quads = K == 1;
    const std::uint32_t sides = quads ? 4 : 3;

    // A side of a triangle source is interior when another face walks it the other way; the
    // host's triangle adjacency would also call a side interior whose neighbour walks it the same
    // way, and such a side needs its wall.
    BlockArray<FaceEdge> edges;
    if (!quads) edges = CollectEdges(source);

    BlockArray<mudbox::Vector> positions;
    BlockArray<FaceIndices> faces;

    for (std::uint32_t k = 0; k < V; ++k) positions.Add(source->VertexPosition(k));
    for (std::uint32_t f = 0; f < F; ++f) faces.Add(Corners(source, quads, f));
    for (std::uint32_t k = 0; k < V; ++k) positions.Add(source->VertexPosition(k));

    if (F > 0) {
        for (std::uint32_t f = 0; f < F; ++f) {
            const FaceIndices c = Corners(source, quads, f);
            if (quads)
                faces.Add({{c.v[0] + V, c.v[3] + V, c.v[2] + V, c.v[1] + V}});
            else
                faces.Add({{c.v[0] + V, c.v[2] + V, c.v[1] + V, Unused}});
        }

        const DirectedEdgeIndex walked(edges);

        for (std::uint32_t f = 0; f < F; ++f) {
            const FaceIndices c = Corners(source, quads, f);
            for (std::uint32_t k = 0; k < sides; ++k) {
                const std::uint32_t a = c.v[k];
                const std::uint32_t b = c.v[(k + 1) % sides];
                if (quads) {
                    if (!source->HasAdjacentQuad(f, k)) faces.Add({{b, a, a + V, b + V}});
                } else if (!walked.Contains(b, a)) {
                    faces.Add({{b, a, b + V, Unused}});
                    faces.Add({{a, a + V, b + V, Unused}});
                }
            }
        }
    }

    for (std::uint32_t k = 0; k < V; ++k)
        positions[k] = positions[k] + mudbox::Vector(source->VertexNormal(k)) * thickness;
    // Finite sources can still give an unusable shell: the host's normals of faces this large
    // overflow to NaN, and a pivot summed over faces this far out overflows.
    if (!AllFinite(positions)) {
        ReportError(QStringLiteral("The selected faces are too large or too far from the origin to extract."));
        return nullptr;
    }

    mudbox::Mesh* shell = HostScene()->CreateMesh(K);
    MeshSetVertexTotal(shell, positions.Count());
    MeshSetFaceTotal(shell, faces.Count());
    for (std::uint32_t k = 0; k < positions.Count(); ++k) shell->SetVertexPosition(k, positions[k]);
    for (std::uint32_t f = 0; f < faces.Count(); ++f)
        for (std::uint32_t c = 0; c < sides; ++c) {
            if (quads)
                shell->SetQuadIndex(f, c, faces[f].v[c]);
            else
                shell->SetTriangleIndex(f, c, faces[f].v[c]);
        }
    MeshRebuildDerived(shell, true, true);
    MeshFinishEdit(shell, false);
    return shell;
}
