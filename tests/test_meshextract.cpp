// Mesh Extract through its window: the selected faces of the scene become one closed shell,
// "ExtractedMesh", in world coordinates, as one undo step; bad selections give one message and
// change nothing.

#include "FixtureMeshes.h"
#include "HostFixture.h"

#include <QDoubleSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

// Names both the menu item that is picked and the window that is then looked up, so the two must
// match for ExtractThroughWindow to find its window.
const QString Title = QStringLiteral("Mesh Extract");
// Results are found by this exact name. Repeated extractions reuse it, so callers count matching
// objects instead of looking one up.
const QString ShellName = QStringLiteral("ExtractedMesh");

// Holds everything about a source object that an extraction must leave alone: each vertex with its
// flags, the selection state of each face, and the four transform vectors. Tests take one before
// and one after and compare them.
struct SourceState {
    std::vector<mudbox::Vertex> vertices;
    std::vector<bool> faceSelected;
    mudbox::Vector position, rotation, scale, pivot;
};

// The four-iterator std::equal returns false when the vertex lists differ in length. Transform
// vectors use Vector's own comparison; only vertex positions are compared as raw bytes.
bool operator==(const SourceState& a, const SourceState& b)
{
    // Bit for bit, so that a NaN position left alone compares as unchanged.
    auto sameVertex = [](const mudbox::Vertex& x, const mudbox::Vertex& y) {
        return std::memcmp(&x.position, &y.position, sizeof x.position) == 0 && x.flags == y.flags;
    };
    return std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), b.vertices.end(), sameVertex) &&
           a.faceSelected == b.faceSelected && a.position == b.position && a.rotation == b.rotation &&
           a.scale == b.scale && a.pivot == b.pivot;
}

// Reads only the current level, so the snapshot covers the mesh that face selection and extraction
// act on.
SourceState StateOf(const mudbox::Geometry* g)
{
    SourceState s;
    const mudbox::Mesh* mesh = g->CurrentLevel();
    for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i) s.vertices.push_back(mesh->VertexData(i));
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f) s.faceSelected.push_back(mesh->IsFaceSelected(f));
    s.position = g->Transform()->Position();
    s.rotation = g->Transform()->Rotation();
    s.scale = g->Transform()->Scale();
    s.pivot = g->Transform()->Pivot();
    return s;
}

// Maps a vertex of the current level through the object's transform. Base copies in the shell are
// checked against this with exact equality, so any rounding difference from it fails those checks.
mudbox::Vector World(const mudbox::Geometry* g, std::uint32_t vertex)
{
    return g->Transform()->PointToWorld(g->CurrentLevel()->VertexPosition(vertex));
}

// Right-handed cross product. For example, x = (1,0,0) crossed with z = (0,0,1) gives (0,-1,0).
mudbox::Vector Cross(const mudbox::Vector& a, const mudbox::Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// Unit normal of a face of g's current level from its first three corners, in its winding.
mudbox::Vector FaceNormal(const mudbox::Mesh* m, std::uint32_t f)
{
    // Only corners 0, 1 and 2 count, so the fourth corner of a quad has no effect. Corners running
    // counter-clockwise when seen from one side give a normal pointing toward that side.
    const mudbox::Vector p0 = m->VertexPosition(m->Index(f, 0));
    return Cross(m->VertexPosition(m->Index(f, 1)) - p0, m->VertexPosition(m->Index(f, 2)) - p0).Normalized();
}

// Returns the corners in stored order. Whole lists are compared, so the same cycle starting at a
// different corner counts as a mismatch.
std::vector<std::uint32_t> Corners(const mudbox::Mesh* m, std::uint32_t f)
{
    std::vector<std::uint32_t> c;
    for (int i = 0; i < m->CornersPerFace(); ++i) c.push_back(m->Index(f, std::uint32_t(i)));
    return c;
}

// Checks each component against an absolute tolerance. Offset vertices depend on normalised
// normals, so exact equality is not expected for them.
void ExpectNear(const mudbox::Vector& actual, const mudbox::Vector& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Adds helpers that drive the command the way a user would and find what it made. HostTest
// supplies the scene, the host and the widget lookups.
class MeshExtractTest : public HostTest {
protected:
    /// Opens the window from the menu, types the thickness and presses "Extract" as a user would.
    void ExtractThroughWindow(const QString& thickness = QStringLiteral("1"))
    {
        // The menu pick has to come first: the window is only looked up after it.
        PickMenu(Title);
        QWidget* window = Window(Title);
        ASSERT_NE(window, nullptr);
        // ASSERT in a void helper returns from the helper only; the calling test goes on, and
        // later checks such as OnlyShell then fail.
        auto* spin = Child<QDoubleSpinBox>(window, "dspin_thickness");
        ASSERT_NE(spin, nullptr);
        spin->setFocus();
        // Ctrl+A selects the spin box's current text, so the typed value replaces it instead of
        // being appended.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, thickness);
        // Return commits the typed value before the button is pressed, so the extraction uses the
        // new thickness.
        QTest::keyClick(spin, Qt::Key_Return);
        Click(window, "btn_extract");
    }

    /// The scene's objects named "ExtractedMesh", in scene order.
    std::vector<mudbox::Geometry*> Shells()
    {
        // Scans every object in the scene, so the result lists earlier shells too, in scene order.
        std::vector<mudbox::Geometry*> shells;
        for (std::uint32_t i = 0; i < scene()->GeometryCount(); ++i)
            if (scene()->GeometryAt(i)->Name() == ShellName) shells.push_back(scene()->GeometryAt(i));
        return shells;
    }

    /// The one shell the extraction made; fails the test when there is not exactly one.
    const mudbox::Mesh* OnlyShell()
    {
        // EXPECT rather than ASSERT, so a wrong count is reported and the test continues. Each
        // caller checks for the null result itself.
        const auto shells = Shells();
        EXPECT_EQ(shells.size(), 1u);
        return shells.size() == 1 ? shells[0]->CurrentLevel() : nullptr;
    }
};

// ---- counts: the shell's vertex and face counts are its contract ----

struct CountCase {
    const char* name;
    minihost::MeshData mesh;
    std::vector<std::uint32_t> faces; // empty: every face
    // vertices is the shell's total, twice the number of copied vertices. shellFaces is two caps
    // per selected face plus the wall faces.
    std::uint32_t vertices, shellFaces;
    // False only where inconsistent winding leaves walls on an inner edge.
    bool watertight;
};

TEST_F(MeshExtractTest, ShellCountsFollowTheSelection)
{
    // Worked counts. One quad: 4×2 = 8 vertices; 2 caps + 4 walls = 6 faces. One triangle: 3×2 =
    // 6; 2 + 3 sides × 2 = 8. Consistent pair: 8; 4 caps + 4 border sides × 2 = 12. Same-way pair:
    // the shared edge is walled from both faces, so 4 + 6 × 2 = 16. Grid: 9×2 = 18; 8 caps + 8
    // walls = 16. Closed meshes have no border, so their totals are exactly 2V and 2F.
    const CountCase cases[] = {
        {"one quad: a closed box", fixtures::QuadSheet(), {0}, 8, 6, true},
        {"one triangle: two caps and three walls of two", fixtures::SingleTriangle(), {0}, 6, 8, true},
        {"consistently wound pair: no wall on the shared edge", fixtures::TrianglePair(), {}, 8, 12, true},
        {"pair wound the same way: walls on the shared edge", fixtures::TrianglePairWoundSameWay(), {}, 8, 16, false},
        {"2 by 2 quad patch: 9 vertices, 8 border sides", minihost::MakeGrid(2, 2, 2, 2, true), {}, 18, 16, true},
        {"closed box of quads: 2V and 2F, no walls", minihost::MakeBox({1, 2, 3}, true), {}, 16, 12, true},
        {"closed sphere of triangles: 2V and 2F, no walls", minihost::MakeSphere(1, 2, false), {}, 52, 96, true},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty scene and history. That is what lets UndoDepth be
        // expected to be exactly 1.
        host().Reset();
        mudbox::Geometry* source = Add("source", c.mesh);
        // An empty face list stands for every face of the source.
        host().SelectFaces(source, c.faces.empty() ? AllFaces(source) : c.faces);

        ExtractThroughWindow("0.5");

        const mudbox::Mesh* shell = OnlyShell();
        ASSERT_NE(shell, nullptr);
        // The shell keeps the source's topology: quad sources give quads, triangle sources give
        // triangles.
        EXPECT_EQ(shell->Type(), c.mesh.quads ? mudbox::Topology::typeQuadric : mudbox::Topology::typeTriangular);
        EXPECT_EQ(shell->VertexCount(), c.vertices);
        EXPECT_EQ(shell->FaceCount(), c.shellFaces);
        const minihost::MeshStats stats = minihost::Measure(Shells()[0]);
        EXPECT_EQ(stats.watertight, c.watertight);
        // Volume and closedness are only checked on watertight shells; the doubled walls of the
        // same-way pair make its measures meaningless.
        if (c.watertight) {
            EXPECT_TRUE(stats.closed);
            EXPECT_GT(stats.volume, 0.0) << "faces wind outward";
        }
        EXPECT_TRUE(MessageTexts().isEmpty());
        EXPECT_EQ(host().UndoDepth(), 1);
    }
}

// ---- geometry of the shell ----

TEST_F(MeshExtractTest, FlatPatchBecomesASlabOfAreaTimesThickness)
{
    // area and perimeter are those of the flat patch. A slab of thickness t then has volume area×t
    // and surface two caps plus perimeter×t of walls.
    struct Case {
        const char* name;
        minihost::MeshData mesh;
        double area;
        double perimeter;
    } cases[] = {
        {"quads", minihost::MakeGrid(2, 2, 2, 2, true), 4.0, 8.0},
        {"triangles", minihost::MakeGrid(3, 2, 3, 2, false), 6.0, 10.0},
    };
    // Must equal the text typed below, since the expectations use t while the window receives the
    // string.
    const double t = 0.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        mudbox::Geometry* source = Add("patch", c.mesh);
        host().SelectFaces(source, AllFaces(source));

        ExtractThroughWindow("0.25");

        ASSERT_EQ(Shells().size(), 1u);
        const minihost::MeshStats stats = minihost::Measure(Shells()[0]);
        EXPECT_TRUE(stats.closed);
        EXPECT_TRUE(stats.watertight);
        // Worked: quads give 4×0.25 = 1.0 and surface 2×4 + 8×0.25 = 10.0; triangles give 1.5 and
        // 12 + 2.5 = 14.5.
        EXPECT_NEAR(stats.volume, c.area * t, 1e-5);
        EXPECT_NEAR(stats.area, 2 * c.area + c.perimeter * t, 1e-5);
        // The box bounds show the patch lies at y = 0 and the offset copy sits at y = t, so the
        // push goes toward +y.
        EXPECT_NEAR(stats.box.min.y, 0.0, 1e-6);
        EXPECT_NEAR(stats.box.max.y, t, 1e-6);
    }
}

// Shell vertices 0 to 3 are the offset copy and 4 to 7 the base copy of the sheet's four corners.
TEST_F(MeshExtractTest, OffsetCopyKeepsTheWindingAndBaseCopyIsReversedOnTheSource)
{
    mudbox::Geometry* source = Add("sheet", fixtures::QuadSheet());
    host().SelectFaces(source, {0});

    ExtractThroughWindow("0.5");

    const mudbox::Mesh* shell = OnlyShell();
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->VertexCount(), 8u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Base copies must equal the world positions exactly; only the offset copies carry
        // rounding from the normal.
        EXPECT_EQ(shell->VertexPosition(4 + k), World(source, k)) << "base copy on the source, vertex " << k;
        ExpectNear(shell->VertexPosition(k), World(source, k) + mudbox::Vector(0, 0.5f, 0));
    }
    // The offset cap keeps the source winding. The base cap lists the same cycle backwards from
    // the same first corner: 0,1,2,3 becomes 4,7,6,5.
    EXPECT_EQ(Corners(shell, 0), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Corners(shell, 1), (std::vector<std::uint32_t>{4, 7, 6, 5}));
    ExpectNear(FaceNormal(shell, 0), {0, 1, 0});
    ExpectNear(FaceNormal(shell, 1), {0, -1, 0});
    // Walls, one per side in side order, each facing away from the patch.
    EXPECT_EQ(Corners(shell, 2), (std::vector<std::uint32_t>{1, 0, 4, 5}));
    EXPECT_EQ(Corners(shell, 5), (std::vector<std::uint32_t>{0, 3, 7, 4}));
    // Walls follow side order, so their outward normals run round the sheet: -x, +z, +x, -z.
    ExpectNear(FaceNormal(shell, 2), {-1, 0, 0});
    ExpectNear(FaceNormal(shell, 3), {0, 0, 1});
    ExpectNear(FaceNormal(shell, 4), {1, 0, 0});
    ExpectNear(FaceNormal(shell, 5), {0, 0, -1});
}

TEST_F(MeshExtractTest, WholeClosedMeshGivesAnOuterSurfaceAndTheReversedSource)
{
    mudbox::Geometry* source = Add("sphere", minihost::MakeSphere(1, 3, true));
    host().SelectFaces(source, AllFaces(source));
    // Counts are read before extracting and are used to split the shell into its offset half and
    // its base half.
    const std::uint32_t V = source->CurrentLevel()->VertexCount();
    const std::uint32_t F = source->CurrentLevel()->FaceCount();

    ExtractThroughWindow("0.1");

    const mudbox::Mesh* shell = OnlyShell();
    ASSERT_NE(shell, nullptr);
    for (std::uint32_t k = 0; k < V; ++k) {
        const mudbox::Vector base = shell->VertexPosition(V + k);
        const mudbox::Vector push = shell->VertexPosition(k) - base;
        // Every base vertex must lie exactly on its source vertex.
        EXPECT_EQ(base, World(source, k));
        EXPECT_NEAR(push.Length(), 0.1f, 1e-5f) << "moved by a unit normal times the thickness";
        // With a push of length 0.1 and a base vertex at unit distance, a dot product above 0.09
        // keeps the push within about 26 degrees of the outward radial direction.
        EXPECT_GT(push.Dot(base), 0.09f) << "outward";
    }
    for (std::uint32_t f = 0; f < F; ++f) {
        const auto c = Corners(source->CurrentLevel(), f);
        EXPECT_EQ(Corners(shell, f), c);
        // Closed source, so there are no walls: faces F to 2F-1 are the base caps, each reversed
        // from its first corner and shifted by V.
        EXPECT_EQ(Corners(shell, F + f), (std::vector<std::uint32_t>{c[0] + V, c[3] + V, c[2] + V, c[1] + V}));
    }
    const minihost::MeshStats stats = minihost::Measure(Shells()[0]);
    const minihost::MeshStats sphere = minihost::Measure(source);
    EXPECT_TRUE(stats.watertight);
    EXPECT_GT(stats.volume, 0.0);
    // Worked: an outer surface pushed 0.1 out from radius 1 encloses about 1.1³ − 1 = 0.331 times
    // the source volume. The 5% tolerance allows for the faceted surface not scaling exactly.
    EXPECT_NEAR(stats.volume, sphere.volume * (1.1 * 1.1 * 1.1 - 1.0), 0.05 * stats.volume);
}

// ---- where the faces come from ----

TEST_F(MeshExtractTest, MovedRotatedScaledSourceContributesItsWorldPositions)
{
    mudbox::Geometry* source = Add("patch", minihost::MakeGrid(2, 2, 2, 2, true));
    source->Transform()->SetPosition({1, 2, 3});
    source->Transform()->SetRotation({30, 45, 60});
    source->Transform()->SetScale({2, 0.5f, 1.5f});
    host().SelectFaces(source, AllFaces(source));
    const std::uint32_t V = source->CurrentLevel()->VertexCount();

    ExtractThroughWindow("0.5");

    const mudbox::Mesh* shell = OnlyShell();
    ASSERT_NE(shell, nullptr);
    const mudbox::Geometry* result = Shells()[0];
    // The shell keeps an identity position because its vertices are already in world coordinates.
    EXPECT_EQ(result->Transform()->Position(), mudbox::Vector()) << "the shell is built in world coordinates";
    // The transformed grid is still flat, so three world corners give its normal. Their order
    // fixes which side counts as up.
    const mudbox::Vector normal =
        Cross(World(source, 1) - World(source, 0), World(source, 3) - World(source, 0)).Normalized();
    for (std::uint32_t k = 0; k < V; ++k) {
        EXPECT_EQ(shell->VertexPosition(V + k), World(source, k)) << "vertex " << k;
        ExpectNear(shell->VertexPosition(k), World(source, k) + normal * 0.5f);
    }
    // A flat slab's volume is its world area times the thickness, however the source was rotated
    // or scaled.
    EXPECT_NEAR(minihost::Measure(result).volume, minihost::Measure(source).area * 0.5, 1e-4);
}

TEST_F(MeshExtractTest, MirroredSourcesGetAShellOutsideThemWithTheirFacesReversed)
{
    struct Case {
        const char* name;
        mudbox::Vector scale, rotation;
        // True when an odd number of scale components are negative; two negative components amount
        // to a rotation.
        bool mirrored;
    };
    const Case cases[] = {
        {"scale -1 on x", {-1, 1, 1}, {}, true},
        {"scale -2 on y, turned", {1, -2, 1}, {30, 45, 60}, true},
        {"scale -1 on every axis", {-1, -1, -1}, {}, true},
        {"scale -1 on two axes is a turn", {-1, -1, 1}, {}, false},
    };
    // Each mirroring case runs on both topologies, because quads and triangles are built
    // separately.
    for (bool quads : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (quads ? ", quads" : ", triangles"));
            host().Reset();
            mudbox::Geometry* source = Add("sphere", minihost::MakeSphere(1, 4, quads));
            source->Transform()->SetPosition({2, -1, 3});
            source->Transform()->SetRotation(c.rotation);
            source->Transform()->SetScale(c.scale);
            host().SelectFaces(source, AllFaces(source));
            const mudbox::Mesh* mesh = source->CurrentLevel();
            const std::uint32_t V = mesh->VertexCount(), F = mesh->FaceCount();

            ExtractThroughWindow("0.1");

            EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
            const mudbox::Mesh* shell = OnlyShell();
            ASSERT_NE(shell, nullptr);
            // Matches the position set on the source below, so base − centre points outward from
            // the sphere.
            const mudbox::Vector centre(2, -1, 3);
            std::uint32_t moved = 0, inward = 0, reordered = 0;
            for (std::uint32_t k = 0; k < V; ++k) {
                const mudbox::Vector base = shell->VertexPosition(V + k);
                // Failures are counted rather than expected per vertex, so a wrong case reports
                // three numbers instead of hundreds of lines.
                moved += base != World(source, k);
                // Counts offset vertices whose push does not point away from the centre, including
                // zero pushes.
                inward += (shell->VertexPosition(k) - base).Dot(base - centre) <= 0.0f;
            }
            for (std::uint32_t f = 0; f < F; ++f) {
                std::vector<std::uint32_t> expected = Corners(mesh, f);
                // A mirror flips the winding in world space, so expected offset faces are reversed
                // from their first corner, as the base caps are.
                if (c.mirrored) std::reverse(expected.begin() + 1, expected.end());
                reordered += Corners(shell, f) != expected;
            }
            EXPECT_EQ(moved, 0u) << "base vertices off the source";
            EXPECT_EQ(inward, 0u) << "offset vertices pushed into the object";
            EXPECT_EQ(reordered, 0u) << "offset faces not in the source's order, reversed when mirrored";
            const minihost::MeshStats stats = minihost::Measure(Shells()[0]);
            EXPECT_TRUE(stats.watertight);
            EXPECT_GT(stats.volume, 0.0) << "faces wind inward";
        }

    // An open sheet facing +y stays facing +y when mirrored across x: its shell grows upward,
    // as the unmirrored sheet's does.
    host().Reset();
    // Mirroring across x leaves the +y facing of a flat sheet in the y = 0 plane unchanged, so the
    // offset is still straight up.
    mudbox::Geometry* sheet = Add("sheet", minihost::MakeGrid(2, 2, 2, 2, true));
    sheet->Transform()->SetScale({-1, 1, 1});
    host().SelectFaces(sheet, AllFaces(sheet));
    ExtractThroughWindow("0.5");
    const mudbox::Mesh* shell = OnlyShell();
    ASSERT_NE(shell, nullptr);
    const std::uint32_t V = sheet->CurrentLevel()->VertexCount();
    for (std::uint32_t k = 0; k < V; ++k)
        ExpectNear(shell->VertexPosition(k), World(sheet, k) + mudbox::Vector(0, 0.5f, 0));
    // Worked: a 2 by 2 sheet at thickness 0.5 gives 2 × 2 × 0.5 = 2.
    EXPECT_NEAR(minihost::Measure(Shells()[0]).volume, 2 * 2 * 0.5, 1e-4);
}

TEST_F(MeshExtractTest, TwoObjectsComeInSceneOrderAndShareNoVertex)
{
    // B touches A along a whole edge in space; merging there would leave 12 vertices.
    mudbox::Geometry* a = Add("A", fixtures::QuadSheet());
    mudbox::Geometry* b = Add("B", fixtures::QuadSheet());
    b->Transform()->SetPosition({1, 0, 0});
    // Faces are selected on B first, and the object selection lists B first too. The shell order
    // must still follow the scene, where A was added first.
    host().SelectFaces(b, {0});
    host().SelectFaces(a, {0});
    Select({b, a}); // the object selection plays no part

    ExtractThroughWindow("1");

    const mudbox::Mesh* shell = OnlyShell();
    ASSERT_NE(shell, nullptr);
    // No merging across objects: 2 objects × 4 corners × 2 copies = 16 vertices.
    ASSERT_EQ(shell->VertexCount(), 16u);
    EXPECT_EQ(shell->FaceCount(), 12u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Base copies start at 8. A's four come before B's four, and each group keeps its source
        // order.
        EXPECT_EQ(shell->VertexPosition(8 + k), World(a, k));
        EXPECT_EQ(shell->VertexPosition(12 + k), World(b, k));
    }
    EXPECT_EQ(Corners(shell, 0), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    // B's offset cap uses B's own numbering, 4 to 7, shifted past A's four vertices.
    EXPECT_EQ(Corners(shell, 1), (std::vector<std::uint32_t>{4, 5, 6, 7}));
    const minihost::MeshStats stats = minihost::Measure(Shells()[0]);
    EXPECT_TRUE(stats.watertight);
    // Each unit-thick sheet contributes 1, so two unconnected slabs give 2 and stay watertight.
    EXPECT_NEAR(stats.volume, 2.0, 1e-5);
}

TEST_F(MeshExtractTest, FlaggedVertexOnNoSelectedFaceIsCopiedTwiceAndUsedByNoFace)
{
    mudbox::Geometry* source = Add("strip", fixtures::QuadStrip());
    host().SelectFaces(source, {0}, {4}); // vertex 4 lies only on face 1

    ExtractThroughWindow("1");

    const mudbox::Mesh* shell = OnlyShell();
    ASSERT_NE(shell, nullptr);
    // Five copied vertices: face 0's four corners plus the extra flagged vertex 4, each copied
    // twice.
    ASSERT_EQ(shell->VertexCount(), 10u);
    EXPECT_EQ(shell->FaceCount(), 6u);
    // The copied vertices keep source order, so vertex 4 is the fifth. Its base copy sits at 5 + 4
    // = 9.
    EXPECT_EQ(shell->VertexPosition(9), World(source, 4));
    // Vertex 4 lies on no selected face, so it gets no normal and its offset copy equals its base
    // copy.
    EXPECT_EQ(shell->VertexPosition(4), World(source, 4)) << "an isolated vertex has no normal to move along";
    for (std::uint32_t f = 0; f < shell->FaceCount(); ++f)
        for (std::uint32_t c : Corners(shell, f)) {
            EXPECT_NE(c, 4u);
            EXPECT_NE(c, 9u);
        }
}

// The host flags the corners of selected faces; when a corner has lost its flag it still joins
// the new mesh, once, after the flagged vertices, so the face keeps its corners.
TEST_F(MeshExtractTest, UnflaggedCornerOfASelectedFaceJoinsOnceAfterTheFlaggedVertices)
{
    struct Case {
        const char* name;
        minihost::MeshData mesh;
        std::uint32_t unflagged;
        std::uint32_t vertices, faces;
    } cases[] = {
        {"quads sharing the unflagged vertex", fixtures::QuadStrip(), 2, 12, 10},
        {"triangles sharing the unflagged vertex", fixtures::TrianglePair(), 0, 8, 12},
        {"a single quad", fixtures::QuadSheet(), 1, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        mudbox::Geometry* source = Add("source", c.mesh);
        host().SelectFaces(source, AllFaces(source));
        // Clears the selection bit after SelectFaces has set it, leaving the face selected with
        // one corner unflagged.
        source->CurrentLevel()->VertexData(c.unflagged).flags &= std::uint8_t(~mudbox::Vertex::SelectedBit);

        ExtractThroughWindow("0.5");

        const mudbox::Mesh* shell = OnlyShell();
        ASSERT_NE(shell, nullptr);
        ASSERT_EQ(shell->VertexCount(), c.vertices);
        EXPECT_EQ(shell->FaceCount(), c.faces);
        // Every source vertex here lies on a selected face, so half the shell's vertex count
        // equals the source's vertex count.
        const std::uint32_t V = c.vertices / 2;
        // The unflagged corner is appended after all flagged ones, so its base copy is the last
        // vertex, 2V − 1.
        EXPECT_EQ(shell->VertexPosition(2 * V - 1), World(source, c.unflagged)) << "added last";
        // The other base copies keep source order with the unflagged index skipped.
        std::uint32_t k = V;
        for (std::uint32_t i = 0; i < V; ++i)
            if (i != c.unflagged) {
                EXPECT_EQ(shell->VertexPosition(k++), World(source, i));
            }
        for (std::uint32_t f = 0; f < shell->FaceCount(); ++f)
            for (std::uint32_t corner : Corners(shell, f)) EXPECT_LT(corner, shell->VertexCount());
        const minihost::MeshStats stats = minihost::Measure(Shells()[0]);
        EXPECT_TRUE(stats.watertight);
        EXPECT_GT(stats.volume, 0.0);
    }
}

// Scattered faces, some wound against their neighbours: the shell must be exactly the one that
// finds each corner by searching the vertex list and each triangle's neighbour by searching every
// face's edges.
TEST_F(MeshExtractTest, ShellMatchesTheOneFoundBySearchingTheWholeLists)
{
    const struct {
        const char* name;
        minihost::MeshData mesh;
    } cases[] = {
        {"sphere of triangles", minihost::MakeSphere(1, 4, false)},
        {"sphere of quads", minihost::MakeSphere(1, 4, true)},
        {"fan of 64 triangles round one vertex", fixtures::TriangleFan(64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        minihost::MeshData data = c.mesh;
        const bool quads = data.quads;
        const std::uint32_t n = quads ? 4 : 3;
        // Swapping corners 1 and n−1 reverses the face while keeping its first corner. Every
        // seventh face then runs against its neighbours.
        for (std::uint32_t f = 0; f < data.FaceCount(); f += 7) // wound against its neighbours
            std::swap(data.indices[f * n + 1], data.indices[f * n + n - 1]);
        mudbox::Geometry* source = Add("source", data);
        std::vector<std::uint32_t> selected;
        for (std::uint32_t f = 0; f < data.FaceCount(); ++f)
            if (f % 3 != 0 || f % 7 == 0) selected.push_back(f);
        host().SelectFaces(source, selected);

        ExtractThroughWindow("0.2");

        const mudbox::Mesh* shell = OnlyShell();
        ASSERT_NE(shell, nullptr);

        const mudbox::Mesh* mesh = source->CurrentLevel();
        std::vector<std::uint32_t> flagged;
        // The flagged vertices in index order form the shell's numbering; base copies follow them
        // at offset V.
        for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i)
            if (mesh->VertexData(i).flags & mudbox::Vertex::SelectedBit) flagged.push_back(i);
        const std::uint32_t V = std::uint32_t(flagged.size());
        const std::uint32_t F = std::uint32_t(selected.size());
        ASSERT_EQ(shell->VertexCount(), 2 * V);
        for (std::uint32_t k = 0; k < V; ++k) EXPECT_EQ(shell->VertexPosition(V + k), World(source, flagged[k]));

        std::vector<std::vector<std::uint32_t>> faces;
        for (std::uint32_t f : selected) {
            std::vector<std::uint32_t> corners;
            for (std::uint32_t v : Corners(mesh, f))
                corners.push_back(std::uint32_t(std::find(flagged.begin(), flagged.end(), v) - flagged.begin()));
            faces.push_back(corners);
        }
        std::vector<std::vector<std::uint32_t>> walls;
        // Walls come after the 2F caps, in face order, then side order. A side without an interior
        // partner gets walls.
        for (std::uint32_t f = 0; f < F; ++f)
            for (std::uint32_t s = 0; s < n; ++s) {
                const std::uint32_t a = faces[f][s], b = faces[f][(s + 1) % n];
                bool interior = false;
                for (std::uint32_t g = 0; g < F && !interior; ++g)
                    for (std::uint32_t t = 0; t < n && !interior; ++t) {
                        const std::uint32_t ga = faces[g][t], gb = faces[g][(t + 1) % n];
                        // Triangles: another face walks the side back. Quads: the host's
                        // adjacency, another face on the same edge either way round.
                        interior = quads ? g != f && std::minmax(a, b) == std::minmax(ga, gb) : ga == b && gb == a;
                    }
                if (interior) continue;
                if (quads) {
                    // A quad side a→b gives one wall {b, a, a+V, b+V}; the sheet's side 0→1 gave
                    // {1,0,4,5}.
                    walls.push_back({b, a, a + V, b + V});
                } else {
                    // A triangle side gives two triangles that together cover the same quad
                    // between the offset and base edges.
                    walls.push_back({b, a, b + V});
                    walls.push_back({a, a + V, b + V});
                }
            }

        // Base caps are counted here but their corners are checked elsewhere; only offset caps and
        // walls are compared below.
        ASSERT_EQ(shell->FaceCount(), 2 * F + std::uint32_t(walls.size()));
        for (std::uint32_t f = 0; f < F; ++f) EXPECT_EQ(Corners(shell, f), faces[f]) << "offset face " << f;
        for (std::uint32_t w = 0; w < walls.size(); ++w) EXPECT_EQ(Corners(shell, 2 * F + w), walls[w]) << "wall " << w;
    }
}

// ---- what cannot be extracted ----

TEST_F(MeshExtractTest, EachBadSelectionOrSourceGivesItsOneMessageAndChangesNothing)
{
    struct Case {
        const char* name;
        // Each build runs on a freshly reset host and sets up one kind of bad input.
        void (*build)(minihost::Host&);
        const char* message;
    } cases[] = {
        {"empty scene", [](minihost::Host&) {}, "There are no objects in the scene."},
        {"objects selected but no faces",
         [](minihost::Host& h) {
             mudbox::Geometry* g = h.AddObject("box", minihost::MakeBox({1, 1, 1}, true));
             h.Scene()->SetSelection({g});
         },
         "Please select some faces to extract."},
        {"quads and triangles, none selected, is not a mix",
         [](minihost::Host& h) {
             h.AddObject("box", minihost::MakeBox({1, 1, 1}, true));
             h.AddObject("sphere", minihost::MakeSphere(1, 2, false));
         },
         "Please select some faces to extract."},
        {"faces selected on a quad mesh and on a triangle mesh",
         [](minihost::Host& h) {
             h.SelectFaces(h.AddObject("box", minihost::MakeBox({1, 1, 1}, true)), {0});
             h.SelectFaces(h.AddObject("sphere", minihost::MakeSphere(1, 2, false)), {0, 1});
         },
         "Selection must be all quads or all triangles."},
        {"a selected corner at NaN",
         [](minihost::Host& h) {
             minihost::MeshData box = minihost::MakeBox({2, 2, 2}, true);
             box.positions[5].y = std::numeric_limits<float>::quiet_NaN();
             mudbox::Geometry* g = h.AddObject("box", box);
             h.SelectFaces(g, AllFaces(g));
         },
         "Geometry has invalid vertex positions (not finite numbers)."},
        {"a selected corner at infinity",
         [](minihost::Host& h) {
             minihost::MeshData grid = minihost::MakeGrid(2, 2, 2, 2, false);
             grid.positions[4].z = -std::numeric_limits<float>::infinity();
             mudbox::Geometry* g = h.AddObject("grid", grid);
             h.SelectFaces(g, AllFaces(g));
         },
         "Geometry has invalid vertex positions (not finite numbers)."},
        {"finite corners scaled past the float range",
         [](minihost::Host& h) {
             // The box corners at ±1e20 times a scale of 1e20 reach 1e40, past the float maximum
             // of about 3.4e38, though every stored coordinate is finite.
             mudbox::Geometry* g = h.AddObject("box", minihost::MakeBox({2e20f, 2e20f, 2e20f}, true));
             g->Transform()->SetScale({1e20f, 1, 1});
             h.SelectFaces(g, {0});
         },
         "Geometry has invalid vertex positions (not finite numbers)."},
        {"a sphere 3e38 out: the mean of its shell overflows",
         [](minihost::Host& h) {
             // The message describes the mean of the shell's x values, near 3e38, as overflowing.
             mudbox::Geometry* g = h.AddObject("sphere", minihost::MakeSphere(1, 4, false));
             g->Transform()->SetPosition({3e38f, 0, 0});
             h.SelectFaces(g, AllFaces(g));
         },
         "The selected faces are too large or too far from the origin to extract."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().Reset();
        c.build(host());
        const std::uint32_t inScene = scene()->GeometryCount();
        // Counts every geometry the host made, in the scene or not, so an object created and then
        // dropped would still show.
        const std::size_t made = host().AllGeometries().size();
        std::vector<SourceState> before;
        for (std::uint32_t i = 0; i < inScene; ++i) before.push_back(StateOf(scene()->GeometryAt(i)));

        ExtractThroughWindow("1");

        // Exactly one message, with the expected text: an error must neither repeat nor be
        // followed by a second one.
        EXPECT_EQ(MessageTexts(), QStringList({c.message}));
        ASSERT_EQ(host().Messages().size(), 1u);
        EXPECT_EQ(host().Messages()[0].title, "Tarvex Error");
        EXPECT_EQ(scene()->GeometryCount(), inScene);
        EXPECT_EQ(host().AllGeometries().size(), made) << "no geometry made";
        // Nothing may reach the undo history on failure.
        EXPECT_EQ(host().UndoDepth(), 0);
        // The state comparison is bytewise on positions, so the NaN corner compares as unchanged.
        for (std::uint32_t i = 0; i < inScene; ++i) EXPECT_TRUE(StateOf(scene()->GeometryAt(i)) == before[i]);
    }
}

// Squaring the coordinates of a cube this large overflows a float; its normals must still come
// out as unit vectors, not NaN, so the shell and its pivot stay finite.
TEST_F(MeshExtractTest, ACubeOfPlusMinus1e20GivesAFiniteShell)
{
    // Corners at ±1e20: squaring a coordinate gives 1e40, which overflows a float.
    mudbox::Geometry* box = Add("box", minihost::MakeBox({2e20f, 2e20f, 2e20f}, true));
    host().SelectFaces(box, AllFaces(box));

    ExtractThroughWindow("1");

    EXPECT_TRUE(MessageTexts().isEmpty());
    ASSERT_EQ(Shells().size(), 1u);
    const mudbox::Mesh* shell = Shells()[0]->CurrentLevel();
    for (std::uint32_t i = 0; i < shell->VertexCount(); ++i) {
        const mudbox::Vector p = shell->VertexPosition(i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "vertex " << i;
    }
    const mudbox::Vector pivot = Shells()[0]->Transform()->Pivot();
    EXPECT_TRUE(std::isfinite(pivot.x) && std::isfinite(pivot.y) && std::isfinite(pivot.z));
}

TEST_F(MeshExtractTest, TriangleMeshWithoutSelectedFacesBesideAQuadSelectionIsFine)
{
    // The triangle sphere has no selected faces, so it must not trigger the mix message.
    Add("sphere", minihost::MakeSphere(1, 2, false));
    mudbox::Geometry* box = Add("box", minihost::MakeBox({1, 1, 1}, true));
    host().SelectFaces(box, {2});

    ExtractThroughWindow("1");

    EXPECT_TRUE(MessageTexts().isEmpty());
    const mudbox::Mesh* shell = OnlyShell();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->Type(), mudbox::Topology::typeQuadric);
    // A single box face gives 4 × 2 vertices and 2 caps plus 4 walls.
    EXPECT_EQ(shell->VertexCount(), 8u);
    EXPECT_EQ(shell->FaceCount(), 6u);
}

// ---- one undo step; the sources stay as they were ----

TEST_F(MeshExtractTest, ExtractIsOneUndoStepAndLeavesTheSourcesAlone)
{
    mudbox::Geometry* source = Add("sphere", minihost::MakeSphere(2, 3, true));
    source->Transform()->SetPosition({3, -1, 2});
    // A scattered handful of faces on a moved source; the snapshot then covers vertices, selection
    // and transform.
    host().SelectFaces(source, {0, 1, 2, 5, 9});
    const SourceState before = StateOf(source);

    ExtractThroughWindow("0.3");

    ASSERT_EQ(Shells().size(), 1u);
    mudbox::Geometry* shell = Shells()[0];
    EXPECT_EQ(host().UndoDepth(), 1);
    // The new shell becomes the active object.
    EXPECT_EQ(scene()->ActiveGeometry(), shell);
    EXPECT_EQ(shell->Transform()->Position(), mudbox::Vector());
    // The pivot sits at the shell's centroid, while its position stays at the origin.
    ExpectNear(shell->Transform()->Pivot(), minihost::Measure(shell).centroid);
    EXPECT_TRUE(StateOf(source) == before);

    // Undo takes the shell out of the scene and leaves only the source.
    ASSERT_TRUE(host().Undo());
    EXPECT_FALSE(scene()->Contains(shell));
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_TRUE(StateOf(source) == before);

    ASSERT_TRUE(host().Redo());
    // Redo brings back the same object, not a rebuilt copy.
    EXPECT_TRUE(scene()->Contains(shell));
    EXPECT_EQ(scene()->ActiveGeometry(), shell);
    EXPECT_TRUE(StateOf(source) == before);

    // A second extraction adds another object of the same name; names are not numbered.
    ExtractThroughWindow("0.3");
    EXPECT_EQ(Shells().size(), 2u);
    // The first extraction is still in the history, so a second one stacks on top of it.
    EXPECT_EQ(host().UndoDepth(), 2);
    EXPECT_TRUE(StateOf(source) == before);
}

} // namespace
