// The cutter prism of DynaCut: the view curve's screen polygon, triangulated and extruded along
// the view direction through the object, and its mirror images.
#include "dynatools/DynaTools.h"

#include "dynatools/cutter/CutterClipping.h"
#include "dynatools/cutter/PolygonTriangulator.h"

#include <utility>
#include <vector>

namespace {

/// A new triangle mesh outside the scene with the given vertices and faces (three corners each).
mudbox::Mesh* NewTriangleMesh(const std::vector<mudbox::Vector>& vertices,
                              const std::vector<FaceIndices>& faces)
{
    // Both totals are set before any position or index is written, and derived data is rebuilt
    // only once every corner is in place.
    mudbox::Mesh* const mesh = HostScene()->CreateMesh(0);
    MeshSetVertexTotal(mesh, static_cast<std::uint32_t>(vertices.size()));
    MeshSetFaceTotal(mesh, static_cast<std::uint32_t>(faces.size()));
    for (std::uint32_t i = 0; i < vertices.size(); ++i)
        mesh->SetVertexPosition(i, vertices[i]);
    for (std::uint32_t f = 0; f < faces.size(); ++f)
        for (std::uint32_t corner = 0; corner < 3; ++corner)
            mesh->SetTriangleIndex(f, corner, faces[f].v[corner]);
    MeshRebuildDerived(mesh, true, true);
    MeshFinishEdit(mesh, false);
    return mesh;
}

// The fourth index is filled with 0; NewTriangleMesh copies only the first three corners of each
// face.
FaceIndices Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { return FaceIndices{{a, b, c, 0}}; }

} // namespace

mudbox::AxisAlignedBoundingBox ObjectWorldBox(const mudbox::Geometry* geometry)
{
    mudbox::AxisAlignedBoundingBox box = MeshBoundingBox(GeometryCurrentLevel(geometry), 0);
    box.Transform(TransformMatrix(TransformOfGeometry(geometry)));
    return box;
}

std::vector<RingPoint> ScreenRing(const QList<mudbox::Vector>& points)
{
    std::vector<RingPoint> ring;
    ring.reserve(static_cast<std::size_t>(points.size()));
    for (const mudbox::Vector& p : points)
        ring.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    return ring;
}

CurveTriangulation DynaTools::TriangulateCurvePolygon(QList<mudbox::Vector> points)
{
    CurveTriangulation polygon;
    for (const mudbox::Vector& p : points)
        polygon.points.Add(p);
    // Counted before the crossings are appended, so indices below curvePoints are curve points and
    // the rest are crossings in the triangulator's order. For example, 5 curve points and 2
    // crossings give the crossings indices 5 and 6, and the triangles may use all seven.
    polygon.curvePoints = polygon.points.Count();
    const RingTriangulation triangulation = TriangulateRingWithCrossings(ScreenRing(points));
    for (const RingPoint& crossing : triangulation.crossings)
        polygon.points.Add(mudbox::Vector(static_cast<float>(crossing[0]), static_cast<float>(crossing[1]), 0.0f));
    const std::vector<std::uint32_t>& indices = triangulation.triangles;
    // The k + 2 bound stops at the last whole triple, so a trailing partial one is never read.
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3)
        polygon.triangles.Add(Triangle(indices[k], indices[k + 1], indices[k + 2]));
    return polygon;
}

mudbox::Mesh* DynaTools::BuildCurveCutterMesh(QList<mudbox::Vector> points, mudbox::Geometry* object,
                                              double margin)
{
    const ViewCamera* const camera = SceneViewCamera();
    const CutterReach reach = CutterReachOf(camera, ObjectWorldBox(object), margin);
    const float aheadDepth = reach.aheadDepth;
    const float behindDepth = reach.behindDepth;

    // An empty reach clips the curve to no points, so m, n and t are all 0 and the mesh has no
    // vertices or faces.
    const CurveTriangulation polygon = TriangulateCurvePolygon(ClipCurveToReach(std::move(points), reach));
    // The caps use every point, crossings too; the walls follow the curve's own points only.
    const std::uint32_t m = polygon.points.Count();
    const std::uint32_t n = polygon.curvePoints;
    const std::uint32_t t = polygon.triangles.Count();

    std::vector<mudbox::Vector> vertices;
    // Vertices 0 to m - 1 lie at aheadDepth and m to 2m - 1 at behindDepth, so vertex i + m is
    // vertex i's screen point on the other cap.
    vertices.reserve(2 * std::size_t(m));
    for (const float depth : {aheadDepth, behindDepth})
        for (std::uint32_t i = 0; i < m; ++i) {
            const mudbox::Vector& p = polygon.points[i];
            vertices.push_back(
                UnprojectFromView(camera, mudbox::Vector(p.x / ViewAspect(camera), p.y, depth)));
        }

    std::vector<FaceIndices> faces;
    faces.reserve(2 * std::size_t(t) + 2 * std::size_t(n));
    for (std::uint32_t k = 0; k < t; ++k) {
        const std::uint32_t* c = polygon.triangles[k].v;
        faces.push_back(Triangle(c[0], c[1], c[2]));
    }
    // The second cap swaps its second and third corners, so its faces wind opposite to the first
    // cap's, matching the opposite way the two caps face.
    for (std::uint32_t k = 0; k < t; ++k) {
        const std::uint32_t* c = polygon.triangles[k].v;
        faces.push_back(Triangle(c[0] + m, c[2] + m, c[1] + m));
    }
    // The wall from the last point back to the first closes the ring, closed curve or not.
    for (std::uint32_t i = 0; i < n; ++i) {
        // The last wall wraps around; with n = 4, i = 3 gives j = 0.
        const std::uint32_t j = i + 1 == n ? 0 : i + 1;
        // Each wall quad (i, j, m + j, m + i) is split into two triangles along its diagonal from
        // j to m + i.
        faces.push_back(Triangle(i, j, m + i));
        faces.push_back(Triangle(j, m + j, m + i));
    }
    return NewTriangleMesh(vertices, faces);
}

mudbox::Mesh* DynaTools::MirrorCutterMesh(const mudbox::Mesh* cutter, const ViewCamera* camera,
                                          mudbox::Vector centre, std::int32_t mode)
{
    // Mode 0 mirrors across the side axis, 1 across the up axis, and 2 across both; any other mode
    // copies the positions unchanged.
    const bool acrossSide = mode == 0 || mode == 2;
    const bool acrossUp = mode == 1 || mode == 2;

    const std::uint32_t vertexTotal = VertexTotal(cutter);
    std::vector<mudbox::Vector> vertices;
    vertices.reserve(vertexTotal);
    for (std::uint32_t i = 0; i < vertexTotal; ++i) {
        const mudbox::Vector p = cutter->VertexPosition(i);
        // Adding twice d's component along an axis moves p to the other side of the plane through
        // centre across that axis. For example, with a unit side axis, a side offset of -3 from
        // the centre becomes +3.
        const mudbox::Vector d = centre - p;
        const mudbox::Vector side = ViewSideAxis(camera);
        const mudbox::Vector up = ViewUpAxis(camera);
        mudbox::Vector image = p;
        if (acrossSide)
            image += side * (2.0f * d.Dot(side));
        if (acrossUp)
            image += up * (2.0f * d.Dot(up));
        vertices.push_back(image);
    }

    const std::uint32_t faceTotal = FaceTotal(cutter);
    std::vector<FaceIndices> faces;
    faces.reserve(faceTotal);
    // Faces keep the cutter's indices unchanged, since each image vertex keeps its source vertex's
    // number.
    for (std::uint32_t f = 0; f < faceTotal; ++f)
        faces.push_back(
            Triangle(cutter->TriangleIndex(f, 0), cutter->TriangleIndex(f, 1), cutter->TriangleIndex(f, 2)));
    return NewTriangleMesh(vertices, faces);
}
