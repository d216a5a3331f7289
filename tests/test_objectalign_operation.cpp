// AlignedGeo on its own: what Run records and refuses, the states, the stream record and the
// creator the host uses to keep its copy.

#include "HostFixture.h"

#include "objectalign/AlignedGeo.h"

#include <cstring>
#include <memory>
#include <vector>

namespace mudbox {
// gtest finds this PrintTo through the Vector's own namespace, so failed comparisons of Vector
// values print as (x, y, z).
inline void PrintTo(const Vector& v, std::ostream* os) { *os << '(' << v.x << ", " << v.y << ", " << v.z << ')'; }
} // namespace mudbox

namespace {

using mudbox::Vector;

// Each test starts from the HostTest fixture's scene and host, which count undo entries, redraws,
// refreshes and messages.
class AlignedGeoTest : public HostTest {
protected:
    // Only the transform's position is set, so the box's vertices stay where MakeBox put them and
    // each test reads placement through PositionOf alone.
    mudbox::Geometry* AddAt(const QString& name, const Vector& position)
    {
        mudbox::Geometry* g = Add(name, minihost::MakeBox({1.0f, 1.0f, 1.0f}, true));
        g->Transform()->SetPosition(position);
        return g;
    }

    static Vector PositionOf(const mudbox::Geometry* g) { return g->Transform()->Position(); }

    // The list keeps the given order, which matters because Run records positions in that same
    // order.
    static BlockArray<std::uint32_t> Ids(std::initializer_list<std::uint32_t> ids)
    {
        BlockArray<std::uint32_t> list;
        for (std::uint32_t id : ids) list.Add(id);
        return list;
    }

    /// The host's kept copy of the last operation done.
    AlignedGeo* Kept() { return dynamic_cast<AlignedGeo*>(host().LastOperation()); }
};

// Copies Count elements from Data into a vector so EXPECT_EQ can compare whole lists and print
// them when they differ.
template <typename T>
std::vector<T> Elements(const BlockArray<T>& list)
{
    return std::vector<T>(list.Data(), list.Data() + list.Count());
}

// Serializes the fields into a fresh stream and returns its bytes, so two records can be compared
// byte for byte.
std::vector<std::uint8_t> Written(AlignedGeo& op)
{
    mudbox::Stream out;
    op.StreamFields(&out);
    return out.Bytes();
}

// Appends the value's bytes in host order, the same raw layout the record tests expect
// StreamFields to write.
template <typename T>
void Append(std::vector<std::uint8_t>& bytes, const T& value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// ---- Run ----

TEST_F(AlignedGeoTest, RunTakesTheIdListOverAndRecordsWhereEachGeometryWas)
{
    // The ids go in as b then a, so both recorded lists must follow that order rather than the
    // order the geometries were added.
    mudbox::Geometry* a = AddAt("A", {1, 2, 3});
    mudbox::Geometry* b = AddAt("B", {4, 5, 6});
    BlockArray<std::uint32_t> ids = Ids({NodeId(b), NodeId(a)});

    AlignedGeo op;
    // Axis mode 2 replaces only z: a goes from (1, 2, 3) to (1, 2, 9) and b from (4, 5, 6) to (4,
    // 5, 9). The moved-from id list must be left empty, and one undo entry is expected.
    op.Run(std::move(ids), {7, 8, 9}, 2);
    EXPECT_TRUE(ids.IsEmpty());
    EXPECT_EQ(Elements(op.nodeIds), std::vector<std::uint32_t>({NodeId(b), NodeId(a)}));
    EXPECT_EQ(Elements(op.recordedPositions), std::vector<Vector>({{4, 5, 6}, {1, 2, 3}}));
    EXPECT_EQ(PositionOf(a), Vector(1, 2, 9));
    EXPECT_EQ(PositionOf(b), Vector(4, 5, 9));
    EXPECT_EQ(host().UndoDepth(), 1);
}

TEST_F(AlignedGeoTest, IdsWithoutAGeometryAreDroppedSoTheRecordStaysParallel)
{
    mudbox::Geometry* a = AddAt("A", {1, 2, 3});
    mudbox::Geometry* outside = AddAt("Outside", {9, 9, 9});
    mudbox::Geometry* b = AddAt("B", {4, 5, 6});
    // Detaching leaves the node alive with its id, but Run must treat that id like 0xFFFFFFF0u,
    // which names no node.
    scene()->DetachGeometry(outside);

    AlignedGeo op;
    op.Run(Ids({NodeId(a), NodeId(outside), 0xFFFFFFF0u, NodeId(b)}), {0, 0, 0}, 0);
    AlignedGeo* kept = Kept();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Elements(kept->nodeIds), std::vector<std::uint32_t>({NodeId(a), NodeId(b)}));
    EXPECT_EQ(Elements(kept->recordedPositions), std::vector<Vector>({{1, 2, 3}, {4, 5, 6}}));
    // Axis mode 0 replaces only x, so b's (4, 5, 6) becomes (0, 5, 6) from the goal's x of 0.
    EXPECT_EQ(PositionOf(b), Vector(0, 5, 6));

    // Undo pairs nodeIds[i] with recordedPositions[i]. If the dropped ids had stayed in nodeIds, b
    // would be restored from the wrong record; the detached geometry must not move at all.
    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(PositionOf(a), Vector(1, 2, 3));
    EXPECT_EQ(PositionOf(b), Vector(4, 5, 6)) << "b's own record, not the one a dropped id would shift in";
    EXPECT_EQ(PositionOf(outside), Vector(9, 9, 9));
}

// An empty list and a list of only unusable ids must both end the same way: one message, no undo
// entry, no redraw, state still Initial and the goal still zero. Run therefore stores nothing
// before it finds a geometry.
TEST_F(AlignedGeoTest, NothingLeftToMoveIsReportedOnceAndChangesNothing)
{
    mudbox::Geometry* outside = AddAt("Outside", {1, 2, 3});
    scene()->DetachGeometry(outside);
    const struct {
        const char* name;
        std::vector<std::uint32_t> ids;
    } cases[] = {{"empty list", {}}, {"no id in the scene", {NodeId(outside), 0xFFFFFFF0u}}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared each round so the single expected message is counted per case, not
        // in total.
        host().ClearMessages();
        BlockArray<std::uint32_t> ids;
        for (std::uint32_t id : c.ids) ids.Add(id);
        AlignedGeo op;
        op.Run(std::move(ids), {7, 8, 9}, 3);
        EXPECT_EQ(MessageTexts(), QStringList({"A selected geometry must be provided."}));
        EXPECT_EQ(host().UndoDepth(), 0);
        EXPECT_EQ(host().RedrawCount(), 0);
        EXPECT_EQ(op.state, Initial);
        EXPECT_EQ(Vector(op.goalX, op.goalY, op.goalZ), Vector(0, 0, 0));
        EXPECT_EQ(PositionOf(outside), Vector(1, 2, 3));
    }
}

// Each mode adds a fresh G at (1, 2, 3). For 3, 5 and -1 alike, the goal (7, 8, 9) must replace
// all three coordinates, and undo must restore them.
TEST_F(AlignedGeoTest, AxisModesOutsideZeroToTwoTakeAllThreeCoordinates)
{
    for (const std::int32_t mode : {3, 5, -1}) {
        SCOPED_TRACE(mode);
        mudbox::Geometry* g = AddAt("G", {1, 2, 3});
        AlignedGeo op;
        op.Run(Ids({NodeId(g)}), {7, 8, 9}, mode);
        EXPECT_EQ(PositionOf(g), Vector(7, 8, 9));
        ASSERT_TRUE(host().Undo());
        EXPECT_EQ(PositionOf(g), Vector(1, 2, 3));
    }
}

// ---- states ----

TEST_F(AlignedGeoTest, ToggleAppliedAlternatesAndAStrangeStateOnlyRedraws)
{
    // The operation is filled in by hand without Run, so ToggleApplied must work from the fields
    // alone. Axis mode 1 moves only y, to goalY 8.
    mudbox::Geometry* g = AddAt("G", {1, 2, 3});
    AlignedGeo op;
    op.nodeIds.Add(NodeId(g));
    op.recordedPositions.Add({1, 2, 3});
    op.axisMode = 1;
    op.goalY = 8;

    const struct {
        std::int32_t before, after;
        Vector position;
    } steps[] = {{Initial, Applied, {1, 8, 3}}, {Applied, Undone, {1, 2, 3}}, {Undone, Applied, {1, 8, 3}},
                 {7, 7, {1, 8, 3}}, {-1, -1, {1, 8, 3}}};
    int calls = 0;
    // Every call returns true and adds one redraw and one refresh, even when the state is unknown
    // and nothing moves.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.before);
        op.state = step.before;
        EXPECT_TRUE(op.ToggleApplied());
        ++calls;
        EXPECT_EQ(op.state, step.after);
        EXPECT_EQ(PositionOf(g), step.position);
        EXPECT_EQ(host().RedrawCount(), calls);
        EXPECT_EQ(host().RefreshCount(), calls);
    }
}

// ---- the stream record ----

TEST_F(AlignedGeoTest, AFreshOperationWrites28BytesWithTheAxisModeBeforeTheState)
{
    // The layout is id count, ids, position count, positions, three goal floats, axisMode, state.
    // With both lists empty that gives 4 + 4 + 12 + 4 + 4 = 28 bytes.
    AlignedGeo fresh;
    mudbox::Stream out;
    EXPECT_TRUE(fresh.StreamFields(&out));
    std::vector<std::uint8_t> expected;
    for (std::uint32_t zero : {0u, 0u}) Append(expected, zero); // both counts
    for (float zero : {0.0f, 0.0f, 0.0f}) Append(expected, zero);
    Append(expected, std::int32_t(3)); // axisMode
    Append(expected, std::int32_t(Initial));
    EXPECT_EQ(out.Bytes(), expected);

    // Each array gets one block note: 4-byte elements for ids and 12-byte elements for positions.
    ASSERT_EQ(out.BlockNotes().size(), 2u);
    EXPECT_EQ(out.BlockNotes()[0].name, "unknown");
    EXPECT_EQ(out.BlockNotes()[0].elementSize, 4u);
    EXPECT_EQ(out.BlockNotes()[1].name, "unknown");
    EXPECT_EQ(out.BlockNotes()[1].elementSize, 12u);
}

TEST_F(AlignedGeoTest, TheStreamRecordRoundTripsEveryField)
{
    AlignedGeo original;
    for (std::uint32_t id : {5u, 9u, 2u}) original.nodeIds.Add(id);
    // A negative, a fractional and a tiny value check that the floats come back bit for bit.
    for (const Vector& p : {Vector(1, 2, 3), Vector(-4, 5.5f, 6), Vector(0, 0, -1e-7f)}) original.recordedPositions.Add(p);
    original.goalX = 7;
    original.goalY = -8;
    original.goalZ = 9.25f;
    original.axisMode = 0;
    original.state = Undone;

    const std::vector<std::uint8_t> bytes = Written(original);
    // 4 + 3*4 ids + 4 + 3*12 positions + 5*4 scalars = 76 bytes.
    EXPECT_EQ(bytes.size(), 4 + 3 * 4 + 4 + 3 * 12 + 5 * 4u);

    std::unique_ptr<mudbox::Node> node(AlignedGeo::CreateInstances(1));
    auto* copy = dynamic_cast<AlignedGeo*>(node.get());
    ASSERT_NE(copy, nullptr);
    mudbox::Stream in(bytes);
    EXPECT_TRUE(copy->StreamFields(&in));
    // The read must consume exactly what was written. Writing the copy again must then reproduce
    // the same bytes.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(Elements(copy->nodeIds), Elements(original.nodeIds));
    EXPECT_EQ(Elements(copy->recordedPositions), Elements(original.recordedPositions));
    EXPECT_EQ(Vector(copy->goalX, copy->goalY, copy->goalZ), Vector(7, -8, 9.25f));
    EXPECT_EQ(copy->axisMode, 0);
    EXPECT_EQ(copy->state, Undone);
    EXPECT_EQ(Written(*copy), bytes);
}

TEST_F(AlignedGeoTest, ACountLargerThanTheStreamHoldsFailsTheRead)
{
    std::vector<std::uint8_t> idsTooMany;
    // 0x40000000 elements would need far more bytes than the four that follow, so the read must
    // fail before reserving them. The capacity check below catches any such reservation.
    Append(idsTooMany, std::uint32_t(0x40000000)); // a gigabyte of ids, four bytes present
    Append(idsTooMany, std::uint32_t(1));

    std::vector<std::uint8_t> positionsTooMany;
    Append(positionsTooMany, std::uint32_t(1));
    Append(positionsTooMany, std::uint32_t(42));
    // After this count only 12 + 20 = 32 bytes remain, while three positions need 36.
    Append(positionsTooMany, std::uint32_t(3)); // three positions, one present
    Append(positionsTooMany, Vector(1, 2, 3));
    for (int i = 0; i < 5; ++i) Append(positionsTooMany, std::int32_t(0));

    std::vector<std::uint8_t> truncated = Written(*std::make_unique<AlignedGeo>());
    // Dropping the last byte cuts the state field short, after every other field has been read.
    truncated.pop_back();

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"ids", idsTooMany}, {"positions", positionsTooMany}, {"state cut short", truncated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlignedGeo op;
        mudbox::Stream in(c.bytes);
        EXPECT_FALSE(op.StreamFields(&in));
        EXPECT_TRUE(in.Failed());
        // A capacity of at most 1 allows the single id read in the positions case but no
        // reservation taken from a huge count.
        EXPECT_LE(op.nodeIds.Capacity(), 1u);
        EXPECT_EQ(op.recordedPositions.Count(), 0u);
    }
}

// ---- the creator ----

TEST_F(AlignedGeoTest, CreateInstancesMakesOneObjectBelowTwoAndAnArrayOtherwise)
{
    // Counts 0 and 1 must each give one object, initialized once, with state Initial, axis mode 3
    // and the class descriptor registered as AlignedGeo.
    for (unsigned int count : {0u, 1u}) {
        SCOPED_TRACE(count);
        std::unique_ptr<mudbox::Node> node(AlignedGeo::CreateInstances(count));
        auto* op = dynamic_cast<AlignedGeo*>(node.get());
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->InitializeCount(), 1);
        EXPECT_EQ(op->state, Initial);
        EXPECT_EQ(op->axisMode, 3);
        EXPECT_EQ(op->ClassDescriptor(), mudbox::ClassDesc::Find("AlignedGeo"));
    }

    // Any count of two or more gives an array, and each element is initialized once in index
    // order.
    auto* first = static_cast<AlignedGeo*>(AlignedGeo::CreateInstances(3));
    std::uint64_t previous = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i].InitializeCount(), 1);
        EXPECT_GT(first[i].InitializeSerial(), previous) << "initialized in array order";
        previous = first[i].InitializeSerial();
        EXPECT_EQ(first[i].axisMode, 3);
    }
    delete[] first; // the host releases an array as an array
}

} // namespace
