// The add-a-geometry operations and the host's keeping of operations for undo and redo.
#include "HostFixture.h"

#include "plugin/AddGeometryOperation.h"
#include "plugin/GeometryHelpers.h"
#include "plugin/Registration.h"

#include <memory>

namespace {

/// A geometry built the way the tools build one: named, with its level, outside the scene.
mudbox::Geometry* Prepared(const char* name, const minihost::MeshData& data)
{
    // CreateInstances(1) returns a single Geometry. The level goes in at index 0 and is made
    // current, and the geometry is not added to the scene; Run adds it.
    auto* g = static_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1));
    g->SetName(name);
    auto* level = MeshAsLevel(minihost::BuildMesh(data));
    g->AttachLevel(level, 0);
    g->MakeLevelCurrent(level);
    return g;
}

// A box shifted by (3, 4, 5), which the tests expect Run to set as the pivot.
minihost::MeshData OffsetBox()
{
    minihost::MeshData box = minihost::MakeBox({2, 2, 2}, true);
    for (mudbox::Vector& p : box.positions) p += mudbox::Vector(3, 4, 5);
    return box;
}

} // namespace

TEST_F(HostTest, RunAppliesOnceAndTheHostKeepsAWorkingCopy)
{
    mudbox::Geometry* g = Prepared("shell", OffsetBox());
    {
        // The scope ends the tool's object before undo, so undo and redo must run on the copy the
        // host kept.
        ExtractedGeo op;
        op.Run(g);
        EXPECT_EQ(op.state, Applied);
    } // the tool's object is gone before any undo, as in the real host

    ASSERT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(scene()->ActiveGeometry(), g);
    EXPECT_EQ(g->Transform()->Pivot(), mudbox::Vector(3, 4, 5));
    EXPECT_EQ(g->Transform()->Position(), mudbox::Vector(0, 0, 0)) << "only the pivot moves";
    EXPECT_EQ(g->CurrentLevel()->VertexPosition(0), OffsetBox().positions[0]) << "vertices keep their world positions";
    EXPECT_EQ(host().UndoDepth(), 1);
    EXPECT_EQ(host().RedrawCount(), 1);
    EXPECT_EQ(host().RefreshCount(), 1);

    // Undo takes the geometry out of the scene, but it must stay reachable by its ID so that redo
    // can put back the same object.
    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(scene()->GeometryCount(), 0u);
    EXPECT_EQ(mudbox::Node::ByID(g->ID()), g) << "undo keeps the geometry alive";
    ASSERT_TRUE(host().Redo());
    EXPECT_EQ(scene()->GeometryAt(0), g);
    EXPECT_EQ(scene()->ActiveGeometry(), g);
    // Run, undo and redo each redraw once, which makes three.
    EXPECT_EQ(host().RedrawCount(), 3);
}

TEST_F(HostTest, ToggleAppliedAlternatesAndAlwaysRedraws)
{
    mudbox::Geometry* g = Prepared("tube", OffsetBox());
    // The target is set without Run, so each toggle alone must add or remove the geometry: from
    // Initial it adds, from Applied it removes, and from Undone it adds again.
    SweepGeo op;
    op.target = g;
    const std::int32_t expected[] = {Applied, Undone, Applied};
    const std::uint32_t inScene[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(op.ToggleApplied());
        EXPECT_EQ(op.state, expected[i]);
        EXPECT_EQ(scene()->GeometryCount(), inScene[i]);
        EXPECT_EQ(host().RedrawCount(), i + 1);
        EXPECT_EQ(host().RefreshCount(), i + 1);
    }
    // An unknown state leaves the state and the scene unchanged but still redraws.
    op.state = 7;
    EXPECT_TRUE(op.ToggleApplied());
    EXPECT_EQ(op.state, 7);
    EXPECT_EQ(scene()->GeometryCount(), 1u);
    EXPECT_EQ(host().RedrawCount(), 4);
}

TEST_F(HostTest, NullTargetIsReportedAndNothingIsCommitted)
{
    ExtractedGeo op;
    // A null target must give exactly one message, titled "Tarvex Error" with value 3. It must add
    // no undo entry and leave the state Initial.
    op.Run(nullptr);
    EXPECT_EQ(MessageTexts(), QStringList{"A target geometry must be provided."});
    ASSERT_EQ(host().Messages().size(), 1u);
    EXPECT_EQ(host().Messages()[0].title, QString("Tarvex Error"));
    EXPECT_EQ(host().Messages()[0].value, 3);
    EXPECT_EQ(host().UndoDepth(), 0);
    EXPECT_EQ(op.state, Initial);
}

TEST_F(HostTest, EmptyGeometryGetsTheOriginAsPivot)
{
    mudbox::Geometry* g = Prepared("empty", minihost::MeshData{});
    // The preset pivot (1, 1, 1) must be replaced by the origin, because an empty mesh has no
    // vertices to take a pivot from.
    g->Transform()->SetPivot({1, 1, 1});
    SweepGeo op;
    op.Run(g);
    EXPECT_EQ(g->Transform()->Pivot(), mudbox::Vector(0, 0, 0));
}

TEST_F(HostTest, StreamRoundTripRestoresTargetAndState)
{
    mudbox::Geometry* g = Prepared("shell", OffsetBox());
    // Both a real geometry and null must survive the round trip.
    for (mudbox::Geometry* target : {g, static_cast<mudbox::Geometry*>(nullptr)}) {
        ExtractedGeo written;
        written.target = target;
        written.state = Applied;
        mudbox::Stream out;
        EXPECT_TRUE(written.StreamFields(&out));
        // Eight bytes: the node reference, then the int32 state.
        EXPECT_EQ(out.Bytes().size(), 8u);
        std::unique_ptr<mudbox::Node> fresh(ExtractedGeo::CreateInstances(1));
        auto* read = dynamic_cast<ExtractedGeo*>(fresh.get());
        ASSERT_NE(read, nullptr);
        mudbox::Stream in(out.Bytes());
        EXPECT_TRUE(read->StreamFields(&in));
        EXPECT_EQ(read->target, target);
        EXPECT_EQ(read->state, Applied);
    }
}

TEST_F(HostTest, StreamThatNamesNoGeometryOrEndsEarlyLeavesTargetNull)
{
    // The reference names a node that is not a Geometry, so the read succeeds but the target comes
    // back null rather than keeping the old value.
    mudbox::Mesh* notAGeometry = scene()->CreateMesh(1);
    mudbox::Stream out;
    out.WriteNodeRef(notAGeometry);
    const std::int32_t state = Applied;
    out.WriteBytes(&state, sizeof state);

    SweepGeo read;
    read.target = Prepared("old", OffsetBox());
    mudbox::Stream in(out.Bytes());
    EXPECT_TRUE(read.StreamFields(&in));
    EXPECT_EQ(read.target, nullptr);
    EXPECT_EQ(read.state, Applied);

    // Six bytes hold the reference and only part of the state.
    const std::vector<std::uint8_t> truncated(out.Bytes().begin(), out.Bytes().begin() + 6);
    mudbox::Stream short_(truncated);
    EXPECT_FALSE(read.StreamFields(&short_));
    EXPECT_EQ(read.state, Initial) << "a failed read yields zeros";
}

// The same creator rule as AlignedGeo: counts 0 and 1 give one initialized object with a null
// target, and 3 gives an array initialized in order.
TEST(CreateInstances, OneObjectBelowTwoAndAnInitializedArrayOtherwise)
{
    for (unsigned int count : {0u, 1u}) {
        std::unique_ptr<mudbox::Node> one(ExtractedGeo::CreateInstances(count));
        auto* op = dynamic_cast<ExtractedGeo*>(one.get());
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->InitializeCount(), 1);
        EXPECT_EQ(op->state, Initial);
        EXPECT_EQ(op->target, nullptr);
    }
    auto* first = static_cast<SweepGeo*>(SweepGeo::CreateInstances(3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i].InitializeCount(), 1);
    EXPECT_LT(first[0].InitializeSerial(), first[1].InitializeSerial());
    EXPECT_LT(first[1].InitializeSerial(), first[2].InitializeSerial());
    delete[] first;
}

TEST_F(HostTest, SweepAndExtractDifferOnlyInTheirClass)
{
    // Identical boxes must get the same pivot from either operation, and both must be added to the
    // scene.
    mudbox::Geometry* a = Prepared("a", OffsetBox());
    mudbox::Geometry* b = Prepared("b", OffsetBox());
    ExtractedGeo extract;
    extract.Run(a);
    SweepGeo sweep;
    sweep.Run(b);
    EXPECT_EQ(a->Transform()->Pivot(), b->Transform()->Pivot());
    EXPECT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_EQ(extract.ClassDescriptor(), &ExtractedGeoClassDesc);
    EXPECT_EQ(sweep.ClassDescriptor(), &SweepGeoClassDesc);
    // The sweep ran second, so it is the host's last kept operation.
    EXPECT_STREQ(host().LastOperation()->ClassDescriptor()->ClassName(), "SweepGeo");
}
