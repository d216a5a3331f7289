// The stand-in host must behave like a real host: a lazy host would hide faults in the plug-in.
#include "HostFixture.h"

#include <cmath>
#include <limits>

using minihost::MakeBox;
using minihost::MakeSphere;
using minihost::Measure;

TEST_F(HostTest, DetachedGeometryStaysAliveAndCanBeInsertedAgain)
{
    mudbox::Geometry* box = Add("box", MakeBox({1, 1, 1}, true));
    Select({box});
    scene()->SetActiveGeometry(box);

    // Detaching removes the box from the scene's list, its selection and its active slot, yet the
    // node is still registered by ID, so it is not freed.
    scene()->DetachGeometry(box);
    EXPECT_EQ(scene()->GeometryCount(), 0u);
    EXPECT_EQ(scene()->SelectionCount(), 0u) << "a detached geometry cannot stay selected";
    EXPECT_EQ(scene()->ActiveGeometry(), nullptr);
    EXPECT_EQ(mudbox::Node::ByID(box->ID()), box);

    // Inserting the same object again at index 0 brings back its mesh whole, with all six quad
    // faces of the box.
    scene()->InsertGeometry(box, 0);
    ASSERT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(scene()->GeometryAt(0), box);
    EXPECT_EQ(box->CurrentLevel()->FaceCount(), 6u);
}

TEST_F(HostTest, NodeIdsAreUniqueAndNeverReused)
{
    const std::uint32_t first = Add("a", MakeBox({1, 1, 1}, true))->ID();
    // Reset frees the nodes the host owned, and the next node must get a fresh ID instead of
    // reusing the freed one.
    host().Reset();
    const std::uint32_t second = Add("b", MakeBox({1, 1, 1}, true))->ID();
    EXPECT_NE(first, second);
    EXPECT_EQ(mudbox::Node::ByID(first), nullptr) << "reset frees what the host owned";
}

struct ShapeCase {
    const char* name;
    minihost::MeshData data;
    double volume;
    double area;
};

TEST_F(HostTest, BuiltInShapesAreClosedWatertightAndWindOutward)
{
    const float pi = 3.14159265f;
    // Worked values: the 2×3×4 box has volume 24 and area 2·(6+8+12) = 52. The sphere of radius 2
    // has volume 4/3·π·8 ≈ 33.5 and area 16π ≈ 50.3. The torus with radii 3 and 1 has volume 2π²·3
    // ≈ 59.2 and area 4π²·3 ≈ 118.4.
    const ShapeCase cases[] = {
        {"box of quads", MakeBox({2, 3, 4}, true), 24.0, 52.0},
        {"box of triangles", MakeBox({2, 3, 4}, false), 24.0, 52.0},
        {"sphere of quads", MakeSphere(2.0f, 24, true), 4.0 / 3.0 * pi * 8.0, 4.0 * pi * 4.0},
        {"sphere of triangles", MakeSphere(2.0f, 24, false), 4.0 / 3.0 * pi * 8.0, 4.0 * pi * 4.0},
        {"torus", minihost::MakeTorus(3.0f, 1.0f, 64, true), 2.0 * pi * pi * 3.0, 4.0 * pi * pi * 3.0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const minihost::MeshStats stats = Measure(Add(c.name, c.data));
        EXPECT_TRUE(stats.closed);
        EXPECT_TRUE(stats.watertight);
        // The meshes are polygons, so their volume and area differ slightly from those of the
        // smooth shapes; a 2% margin allows for that.
        EXPECT_NEAR(stats.volume, c.volume, 0.02 * c.volume);
        EXPECT_NEAR(stats.area, c.area, 0.02 * c.area);
    }
}

TEST_F(HostTest, OpenGridIsNeitherClosedNorWatertightAndFacesUp)
{
    // An area of 4 and a centre vertex with an exactly +y normal are expected; being open, the
    // grid must be reported as neither closed nor watertight.
    mudbox::Geometry* grid = Add("grid", minihost::MakeGrid(2, 2, 2, 2, true));
    const minihost::MeshStats stats = Measure(grid);
    EXPECT_FALSE(stats.closed);
    EXPECT_FALSE(stats.watertight);
    EXPECT_NEAR(stats.area, 4.0, 1e-6);
    const mudbox::Vector n = grid->CurrentLevel()->VertexNormal(4); // the centre vertex
    EXPECT_FLOAT_EQ(n.y, 1.0f);
}

TEST_F(HostTest, AdjacencyMarksSharedSidesOnly)
{
    for (bool quads : {true, false}) {
        SCOPED_TRACE(quads ? "quads" : "triangles");
        minihost::MeshData open = MakeBox({1, 1, 1}, quads);
        const std::size_t perFace = quads ? 4 : 6; // a side of the box is one quad or two triangles
        // Dropping the indices of the last side leaves the box open. In both layouts, the four
        // edges around the hole are then the only sides with no neighbour.
        open.indices.resize(open.indices.size() - perFace);
        const mudbox::Mesh* mesh = Add("open", open)->CurrentLevel();
        int unshared = 0;
        // Every side of every remaining face is visited, so a side wrongly shared or wrongly
        // unshared changes the count.
        for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f)
            for (int s = 0; s < mesh->CornersPerFace(); ++s)
                unshared += quads ? !mesh->HasAdjacentQuad(f, s) : !mesh->HasAdjacentTriangle(f, s);
        EXPECT_EQ(unshared, 4) << "the four rim sides of the missing box side";
    }
}

TEST_F(HostTest, AdjacencyAroundAVertexOfManyFaces)
{
    // An open fan of triangles round one vertex, numbered first and then last: the sides from it
    // are shared but for the fan's two ends, the rim's sides are not.
    const std::uint32_t count = 2000;
    // Both numberings are checked, so the adjacency must not depend on the apex having the lowest
    // or the highest vertex index.
    for (const bool apexFirst : {true, false}) {
        SCOPED_TRACE(apexFirst ? "apex first" : "apex last");
        minihost::MeshData fan;
        fan.quads = false;
        // With the apex first, the rim is vertices 1 to count + 1; with the apex last, the rim is
        // 0 to count and the apex is count + 1. Either way there are count + 2 vertices.
        const std::uint32_t apex = apexFirst ? 0 : count + 1, rim = apexFirst ? 1 : 0;
        for (std::uint32_t v = 0; v <= count + 1; ++v) {
            // The last angle is 3·2001/2000 ≈ 3.0015 radians, well short of 2π, so the fan never
            // closes on itself and its first and last spokes stay unshared.
            const double angle = 3.0 * v / count; // short of a full turn
            fan.positions.emplace_back(v == apex ? 0.0f : float(std::cos(angle)),
                                       v == apex ? 0.0f : float(std::sin(angle)), 0.0f);
        }
        for (std::uint32_t i = 0; i < count; ++i)
            fan.indices.insert(fan.indices.end(), {apex, rim + i, rim + i + 1});
        const mudbox::Mesh* mesh = Add("fan", fan)->CurrentLevel();
        std::uint32_t sharedSpokes = 0, sharedRim = 0;
        for (std::uint32_t f = 0; f < count; ++f) {
            sharedSpokes += mesh->HasAdjacentTriangle(f, 0) + mesh->HasAdjacentTriangle(f, 2);
            sharedRim += mesh->HasAdjacentTriangle(f, 1);
        }
        // Worked: 2000 triangles have 4000 spoke sides, and all but the two at the fan's ends have
        // a neighbour, giving 4000 − 2 = 3998.
        EXPECT_EQ(sharedSpokes, 2 * count - 2);
        EXPECT_EQ(sharedRim, 0u);
        // The two unshared spokes: side 0 of the first triangle and side 2 of the last.
        EXPECT_FALSE(mesh->HasAdjacentTriangle(0, 0));
        EXPECT_FALSE(mesh->HasAdjacentTriangle(count - 1, 2));
    }
}

TEST_F(HostTest, VertexNormalsAreUnitAndPointOutward)
{
    for (bool quads : {true, false}) {
        const mudbox::Mesh* mesh = Add("box", MakeBox({2, 2, 2}, quads))->CurrentLevel();
        for (std::uint32_t v = 0; v < mesh->VertexCount(); ++v) {
            const mudbox::Vector n = mesh->VertexNormal(v);
            EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
            // A positive dot product with the vertex's own position counts as outward; that holds
            // for a box placed around the origin.
            EXPECT_GT(n.Dot(mesh->VertexPosition(v)), 0.0f);
        }
    }
}

TEST_F(HostTest, SelectingFacesFlagsTheirCornersAsTheHostDoes)
{
    mudbox::Geometry* box = Add("box", MakeBox({1, 1, 1}, true));
    host().SelectFaces(box, {0});
    const mudbox::Mesh* mesh = box->CurrentLevel();
    EXPECT_TRUE(mesh->IsFaceSelected(0));
    EXPECT_TRUE(mesh->HasSelectedFaces());
    int flagged = 0;
    for (std::uint32_t v = 0; v < mesh->VertexCount(); ++v) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&mesh->VertexData(v));
        // Each vertex's raw data is read as bytes and those with this bit set are counted; only
        // the four corners of the selected quad should have it.
        flagged += (bytes[16] & 0x80) != 0;
    }
    EXPECT_EQ(flagged, 4);
    host().ClearFaceSelection(box);
    EXPECT_FALSE(mesh->HasSelectedFaces());
}

TEST(Vector, NormalizedKeepsTheDirectionOfTinyAndHugeVectorsAndIsNeverNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float root = std::sqrt(0.5f);
    const struct {
        const char* name;
        mudbox::Vector v, unit;
    } cases[] = {
        {"ordinary", {3, 4, 0}, {0.6f, 0.8f, 0}},
        {"length squares to infinity in floats", {0, 3e38f, 0}, {0, 1, 0}},
        {"length itself beyond floats", {3e38f, -3e38f, 0}, {root, -root, 0}},
        {"length squares to 0 in floats", {0, 0, -1e-30f}, {0, 0, -1}},
        {"length squares below the normal floats", {1e-21f, 1e-21f, 0}, {root, root, 0}},
        {"zero", {0, 0, 0}, {0, 0, 0}},
        {"infinite", {inf, 0, 0}, {0, 0, 0}},
        {"not a number", {std::nanf(""), 1, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const mudbox::Vector u = c.v.Normalized();
        EXPECT_NEAR(u.x, c.unit.x, 1e-7f) << c.name;
        EXPECT_NEAR(u.y, c.unit.y, 1e-7f) << c.name;
        EXPECT_NEAR(u.z, c.unit.z, 1e-7f) << c.name;
    }
    // Within the float range the float length is used, as it always was.
    const mudbox::Vector v(0.1f, -7.3f, 2.2f);
    // Inside the float range the result must match dividing by the float length exactly, which is
    // why EXPECT_EQ is used here and not EXPECT_NEAR.
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    EXPECT_EQ(v.Normalized(), mudbox::Vector(v.x / l, v.y / l, v.z / l));
}

TEST(Camera, ProjectAndUnprojectAreInverses)
{
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        mudbox::Camera camera;
        // The eye is at (3, 4, 12) looking at the origin, so the origin is √(9 + 16 + 144) = 13
        // away along the view direction.
        camera.LookAt({3, 4, 12}, {0, 0, 0}, {0, 1, 0});
        camera.SetAspect(1.5f);
        if (perspective)
            camera.SetPerspective(40.0f);
        else
            camera.SetOrthographic(8.0f);
        // The side axis must be a unit vector at right angles to both up and direction, or
        // projection and unprojection would not invert each other.
        EXPECT_NEAR(camera.Side().Dot(camera.Up()), 0.0f, 1e-6f);
        EXPECT_NEAR(camera.Side().Dot(camera.Direction()), 0.0f, 1e-6f);
        EXPECT_NEAR(camera.Side().Length(), 1.0f, 1e-6f);
        for (const mudbox::Vector p :
             {mudbox::Vector(0, 0, 0), mudbox::Vector(1, -2, 3), mudbox::Vector(-4, 1, 0.5f)}) {
            const mudbox::Vector back = camera.UnprojectFromView(camera.ProjectToView(p));
            EXPECT_NEAR(back.x, p.x, 1e-4f);
            EXPECT_NEAR(back.y, p.y, 1e-4f);
            EXPECT_NEAR(back.z, p.z, 1e-4f);
        }
        const mudbox::Vector centre = camera.ProjectToView({0, 0, 0});
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
        // The target projects to the centre of the view, with z equal to its distance from the
        // eye, 13.
        EXPECT_NEAR(centre.z, std::sqrt(9.0f + 16.0f + 144.0f), 1e-4f);
    }
}

TEST(Camera, RightOfTheScreenIsPositiveX)
{
    mudbox::Camera camera; // looks down -z from +z with y up
    camera.SetOrthographic(10.0f);
    camera.SetAspect(2.0f);
    const mudbox::Vector right = camera.ProjectToView({10, 0, 0});
    // An orthographic height of 10 gives a half height of 5 and, with aspect 2, a half width of
    // 10, so x = 10 and y = 5 both map to 1.
    EXPECT_FLOAT_EQ(right.x, 1.0f) << "x = 1 at the right edge (half width = 5 * aspect)";
    EXPECT_FLOAT_EQ(camera.ProjectToView({0, 5, 0}).y, 1.0f);
}

TEST(Stream, ReadingPastTheEndFailsWithZeros)
{
    mudbox::Stream out;
    const std::uint32_t value = 7;
    out.WriteBytes(&value, sizeof value);
    mudbox::Stream in(out.Bytes());
    std::uint32_t first = 0;
    std::uint64_t second = 0xffffffffffffffffu;
    EXPECT_TRUE(in.ReadBytes(&first, sizeof first));
    EXPECT_EQ(first, 7u);
    // Only the four bytes written are present, so the eight-byte read fails and zeroes the
    // destination, overwriting the all-ones value it started with.
    EXPECT_FALSE(in.ReadBytes(&second, sizeof second));
    EXPECT_EQ(second, 0u);
    EXPECT_TRUE(in.Failed());
    // Once the stream has failed, reading a node reference gives null.
    EXPECT_EQ(in.ReadNodeRef(), nullptr);
}

TEST(BlockArray, GrowsByTwiceThePlusOneAndStreamsItself)
{
    mudbox::BlockArray<std::uint32_t> list;
    std::vector<std::uint32_t> capacities;
    for (std::uint32_t i = 0; i < 8; ++i) {
        list.Add(i);
        capacities.push_back(list.Capacity());
    }
    // Capacity grows to twice itself plus one whenever it is full: 0 → 1 → 3 → 7 → 15, reached on
    // the 1st, 2nd, 4th and 8th Add.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{1, 3, 3, 7, 7, 7, 7, 15}));
    // The accounting block covers the whole capacity, 15 slots of 4 bytes, i.e. 60 bytes, not just
    // the 8 used.
    EXPECT_EQ(list.AccountingBlock().Size(), 15 * sizeof(std::uint32_t));
    EXPECT_EQ(list.AccountingBlock().Name(), QString("unknown"));

    mudbox::Stream out;
    list.StreamData(&out);
    // A 4-byte count then the 8 values of 4 bytes each: 36 bytes, written as one noted block.
    EXPECT_EQ(out.Bytes().size(), 4u + 8u * 4u);
    ASSERT_EQ(out.BlockNotes().size(), 1u);
    mudbox::Stream in(out.Bytes());
    mudbox::BlockArray<std::uint32_t> copy;
    EXPECT_TRUE(copy.StreamData(&in));
    ASSERT_EQ(copy.Count(), 8u);
    EXPECT_EQ(copy[7], 7u);
}

TEST(BlockArray, ACountLargerThanTheStreamIsAFailedReadNotAnAllocation)
{
    // The leading count is far larger than the four bytes that follow it, so the read must fail
    // without reserving room for it, leaving count and capacity at 0.
    const std::vector<std::uint8_t> bytes = {0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4};
    mudbox::Stream in(bytes);
    mudbox::BlockArray<std::uint32_t> list;
    EXPECT_FALSE(list.StreamData(&in));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 0u);
    EXPECT_TRUE(in.Failed());
}

TEST_F(HostTest, MenuPickRunsTheItemsCallback)
{
    // A lambda without captures can reach only a static or global counter.
    static int picks = 0;
    int index = 0;
    mudbox::TheKernel()->Interface()->AddCallbackMenuItem(
        "Test", QString(), "Item", [] { ++picks; }, "", index, false, 0);
    EXPECT_TRUE(host().PickMenuItem("Test", "Item"));
    EXPECT_EQ(picks, 1);
    // An item that does not exist is not picked and reports false.
    EXPECT_FALSE(host().PickMenuItem("Test", "Missing"));
}
