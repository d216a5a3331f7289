// The DynaGeo operation on its own: checks, apply and revert, the stream record, the creator.

#include "HostFixture.h"

#include "dynatools/DynaGeo.h"
#include "plugin/Registration.h"

#include <cstring>
#include <vector>

namespace {

class DynaGeoTest : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Populate();
    }

    /// A result outside the scene; sources A and B and a bystander in it, A and B placed.
    void Populate()
    {
        result = Make("Result");
        a = Add("A", minihost::MakeSphere(2, 4, true));
        b = Add("B", minihost::MakeSphere(2, 4, true));
        // The bystander is never a source. Tests that hide or replace sources check it stays
        // shown, so the operation touches only the geometries it was given.
        bystander = Add("Bystander", minihost::MakeBox({1, 1, 1}, true));
        // A and B get distinct positions so that the replace-mode undo checks can tell the
        // recorded positions (1,2,3) and (-4,5,-6) from later moves.
        a->Transform()->SetPosition({1, 2, 3});
        b->Transform()->SetPosition({-4, 5, -6});
    }

    /// A geometry outside the scene, as the conversion makes one.
    mudbox::Geometry* Make(const QString& name)
    {
        // The result starts as a single unit box level, attached at index 0 and made current. It
        // lives outside the scene, so tests can see applying add it and undo take it out.
        auto* g = static_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1));
        g->SetName(name);
        auto* level =
            static_cast<mudbox::SubdivisionLevel*>(minihost::BuildMesh(minihost::MakeBox({1, 1, 1}, true)));
        g->AttachLevel(level, 0);
        g->MakeLevelCurrent(level);
        return g;
    }

    mudbox::Geometry* result = nullptr;
    mudbox::Geometry* a = nullptr;
    mudbox::Geometry* b = nullptr;
    mudbox::Geometry* bystander = nullptr;
};

TEST_F(DynaGeoTest, RunReportsAMissingResultFirstThenAMissingSourceAndCommitsNothing)
{
    DynaGeo op;
    // The result and both sources are all null here, yet only the target message appears. The
    // result is checked first, and the run stops at the first failure.
    op.Run(nullptr, {1, 1, 1}, nullptr, nullptr, true);
    EXPECT_EQ(MessageTexts(), QStringList{"A target geometry must be provided."});

    host().ClearMessages();
    // This time the result is present, so the check moves on to the source and reports that
    // instead.
    op.RunSingleSource(result, {1, 1, 1}, nullptr, true);
    EXPECT_EQ(MessageTexts(), QStringList{"A source geometry must be provided."});

    EXPECT_EQ(host().UndoDepth(), 0);
    // After two refused runs, the fields still hold their defaults and the result is still outside
    // the scene. A failed check stores nothing and commits nothing.
    EXPECT_EQ(op.result, nullptr);
    EXPECT_EQ(op.resultPosition, mudbox::Vector());
    EXPECT_FALSE(scene()->Contains(result));
}

TEST_F(DynaGeoTest, ApplyAndRevertMoveTheResultAndTheSourcesBackAndForth)
{
    struct Case {
        const char* label;
        bool replace;
        bool withB;
    };
    const Case cases[] = {{"replace, one source", true, false},
                          {"replace, two sources", true, true},
                          {"hide, one source", false, false},
                          {"hide, two sources", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        Populate();
        // In one-source cases B is no source. It then acts as a bystander: it must stay in the
        // scene and stay shown.
        mudbox::Geometry* sourceB = c.withB ? b : nullptr;
        const mudbox::Vector at(7, 8, 9);
        {
            DynaGeo op;
            // The operation object dies at the closing brace, yet undo and redo below still work.
            // The host's history therefore keeps its own copy and does not rely on this object.
            op.Run(result, at, a, sourceB, c.replace);
        }
        ASSERT_EQ(host().UndoDepth(), 1);

        // Round 0 checks the state the run left. Round 1 checks the state after redo, so redo must
        // rebuild exactly what the run did.
        for (int round = 0; round < 2; ++round) {
            // Applied (first by the run, then by redo).
            EXPECT_TRUE(scene()->Contains(result));
            EXPECT_EQ(result->Transform()->Position(), at);
            EXPECT_EQ(scene()->ActiveGeometry(), result);
            for (mudbox::Geometry* g : {a, b}) {
                const bool isSource = g == a || g == sourceB;
                // Replace takes sources out of the scene but leaves them flagged shown. Hide keeps
                // them in the scene, unshown and secondary. For example, replace with one source:
                // A leaves the scene, B stays, and both still report Shown().
                EXPECT_EQ(scene()->Contains(g), !(c.replace && isSource));
                EXPECT_EQ(g->Shown(), c.replace || !isSource);
                EXPECT_EQ(g->Secondary(), !c.replace && isSource);
            }
            EXPECT_TRUE(bystander->Shown());

            // Moving the sources while they are out must not stick: undo puts them back where
            // they were recorded.
            a->Transform()->SetPosition({100, 100, 100});
            b->Transform()->SetPosition({200, 200, 200});
            result->Transform()->SetPosition({0, 0, 0});
            ASSERT_TRUE(host().Undo());
            EXPECT_FALSE(scene()->Contains(result));
            EXPECT_EQ(scene()->ActiveGeometry(), a);
            EXPECT_TRUE(scene()->Contains(a));
            EXPECT_TRUE(scene()->Contains(b));
            EXPECT_TRUE(a->Shown());
            EXPECT_FALSE(a->Secondary());
            EXPECT_TRUE(b->Shown());
            // Only replace mode records and restores positions. With one source, B was never
            // recorded, so it keeps the (200,200,200) set just before undo.
            if (c.replace) {
                EXPECT_EQ(a->Transform()->Position(), mudbox::Vector(1, 2, 3));
                EXPECT_EQ(b->Transform()->Position(),
                          c.withB ? mudbox::Vector(-4, 5, -6) : mudbox::Vector(200, 200, 200));
            }
            // The sources are put back before redo so that the second round starts from the same
            // scene as the first.
            a->Transform()->SetPosition({1, 2, 3});
            b->Transform()->SetPosition({-4, 5, -6});
            ASSERT_TRUE(host().Redo());
        }
    }
}

// State 7 matches none of the three known states. The toggle still reports success and leaves the
// state at 7 without touching the scene. It also redraws and refreshes exactly once each.
TEST_F(DynaGeoTest, AStateOutsideTheThreeChangesNothingButStillRedrawsAndRefreshes)
{
    DynaGeo op;
    op.result = result;
    op.sourceA = a;
    op.state = 7;
    const int redraws = host().RedrawCount(), refreshes = host().RefreshCount();
    EXPECT_TRUE(op.ToggleApplied());
    EXPECT_EQ(op.state, 7);
    EXPECT_FALSE(scene()->Contains(result));
    EXPECT_TRUE(scene()->Contains(a));
    EXPECT_EQ(host().RedrawCount(), redraws + 1);
    EXPECT_EQ(host().RefreshCount(), refreshes + 1);
}

TEST_F(DynaGeoTest, StreamCarriesTheFieldsInOrderWithStateLast)
{
    for (bool withB : {true, false}) {
        SCOPED_TRACE(withB ? "two sources" : "one source");
        DynaGeo op;
        op.result = result;
        op.resultPosition = {1.5f, 2.5f, 3.5f};
        op.sourceA = a;
        op.sourceAPosition = {4, 5, 6};
        op.sourceB = withB ? b : nullptr;
        op.sourceBPosition = {7, 8, 9};
        op.replaceSources = true;
        op.sourceAShown = false;
        op.sourceASecondary = true;
        op.sourceBShown = true;
        op.sourceBSecondary = true;
        op.state = Applied;

        mudbox::Stream out;
        EXPECT_TRUE(op.StreamFields(&out));
        const std::vector<std::uint8_t>& bytes = out.Bytes();
        // The record is 57 bytes: three 4-byte ids, three 12-byte vectors, the replace byte, four
        // flag bytes, and a 4-byte state.
        ASSERT_EQ(bytes.size(), 3 * 4 + 12 + 12 + 12 + 1 + 4 * 1 + 4u);
        // Offsets: result 0, resultPosition 4, sourceA 16, sourceAPosition 20, sourceB 32,
        // sourceBPosition 36, replaceSources 48, the sources' flags 49 to 52, state 53.
        auto idAt = [&](std::size_t at) {
            std::uint32_t id;
            // The value is copied with memcpy because ids and vectors sit at unaligned offsets
            // such as 53.
            std::memcpy(&id, &bytes[at], 4);
            return id;
        };
        auto vectorAt = [&](std::size_t at) {
            mudbox::Vector v;
            std::memcpy(&v, &bytes[at], 12);
            return v;
        };
        EXPECT_EQ(idAt(0), result->ID());
        EXPECT_EQ(vectorAt(4), op.resultPosition);
        EXPECT_EQ(idAt(16), a->ID());
        EXPECT_EQ(vectorAt(20), op.sourceAPosition);
        // A missing source B is written as id 0. Its position is still written, so the layout
        // stays fixed whether there are one or two sources.
        EXPECT_EQ(idAt(32), withB ? b->ID() : 0u);
        EXPECT_EQ(vectorAt(36), op.sourceBPosition);
        EXPECT_EQ(bytes[48], 1);
        // The flags are stored in the order A shown, A secondary, B shown, B secondary. That gives
        // 0,1,1,1 for the values set above.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 49, bytes.begin() + 53),
                  (std::vector<std::uint8_t>{0, 1, 1, 1}));
        EXPECT_EQ(idAt(53), std::uint32_t(Applied));

        // Reading back into a fresh instance from the creator turns each stored id into the same
        // geometry pointer. Id 0 turns back into null.
        std::unique_ptr<mudbox::Node> node(DynaGeo::CreateInstances(1));
        auto* copy = dynamic_cast<DynaGeo*>(node.get());
        ASSERT_NE(copy, nullptr);
        mudbox::Stream in(bytes);
        EXPECT_TRUE(copy->StreamFields(&in));
        EXPECT_EQ(copy->result, result);
        EXPECT_EQ(copy->resultPosition, op.resultPosition);
        EXPECT_EQ(copy->sourceA, a);
        EXPECT_EQ(copy->sourceAPosition, op.sourceAPosition);
        EXPECT_EQ(copy->sourceB, op.sourceB);
        EXPECT_EQ(copy->sourceBPosition, op.sourceBPosition);
        EXPECT_TRUE(copy->replaceSources);
        EXPECT_FALSE(copy->sourceAShown);
        EXPECT_TRUE(copy->sourceASecondary);
        EXPECT_TRUE(copy->sourceBShown);
        EXPECT_TRUE(copy->sourceBSecondary);
        EXPECT_EQ(copy->state, Applied);
    }
}

TEST_F(DynaGeoTest, EachUndoGivesBackTheFlagsItsApplyFound)
{
    // Two operations on the same sources, the first hiding them: a split's two parts, or a
    // second DynaSkin or DynaBool without replace. The host undoes through its kept copies, so
    // the flags must also survive the stream.
    struct Case {
        const char* label;
        bool withB;
        bool secondReplaces;
    };
    const Case cases[] = {{"one source, second hides", false, false},
                          {"one source, second replaces", false, true},
                          {"two sources, second hides", true, false},
                          {"two sources, second replaces", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        Populate();
        mudbox::Geometry* sourceB = c.withB ? b : nullptr;
        // A hidden bystander that is no source keeps its flags throughout.
        b->SetShown(c.withB);
        mudbox::Geometry* second = Make("Second");
        {
            DynaGeo first;
            // The first run hides the sources, so the second run's apply finds them hidden and
            // secondary. The second run's undo must give back exactly that, not the original shown
            // state.
            first.Run(result, {1, 1, 1}, a, sourceB, false);
            DynaGeo then;
            then.Run(second, {2, 2, 2}, a, sourceB, c.secondReplaces);
        }
        ASSERT_EQ(host().UndoDepth(), 2);
        auto expectFlags = [&](bool shown, bool secondary) {
            EXPECT_TRUE(scene()->Contains(a));
            EXPECT_EQ(a->Shown(), shown);
            EXPECT_EQ(a->Secondary(), secondary);
            if (c.withB) {
                EXPECT_TRUE(scene()->Contains(b));
                EXPECT_EQ(b->Shown(), shown);
                EXPECT_EQ(b->Secondary(), secondary);
            } else {
                EXPECT_FALSE(b->Shown());
                EXPECT_FALSE(b->Secondary());
            }
        };
        // The second round runs after two redos. This proves the flags each undo restores survive
        // redo, and the host's kept copies, as well.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(host().Undo());
            EXPECT_FALSE(scene()->Contains(second));
            EXPECT_TRUE(scene()->Contains(result));
            // Undoing only the second operation leaves the sources hidden and secondary, as the
            // first one left them.
            expectFlags(false, true);
            ASSERT_TRUE(host().Undo());
            EXPECT_FALSE(scene()->Contains(result));
            expectFlags(true, false);
            ASSERT_TRUE(host().Redo());
            ASSERT_TRUE(host().Redo());
        }
    }
}

TEST_F(DynaGeoTest, CreatorMakesOneForZeroOrOneAndAnInitializedArrayOtherwise)
{
    // A count of 0 and a count of 1 both yield one instance, initialized once, in the Initial
    // state, with the DynaGeo class descriptor.
    for (unsigned count : {0u, 1u}) {
        std::unique_ptr<mudbox::Node> one(DynaGeo::CreateInstances(count));
        auto* op = dynamic_cast<DynaGeo*>(one.get());
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->InitializeCount(), 1);
        EXPECT_EQ(op->state, Initial);
        EXPECT_EQ(op->ClassDescriptor(), &DynaGeoClassDesc);
    }

    // A count of 3 yields an array that must be released with delete[]. Each element is
    // initialized once, and the serials rise with the index, so the elements are initialized in
    // array order.
    auto* many = static_cast<DynaGeo*>(DynaGeo::CreateInstances(3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(many[i].InitializeCount(), 1);
        EXPECT_EQ(many[i].result, nullptr);
        if (i > 0) {
            EXPECT_GT(many[i].InitializeSerial(), many[i - 1].InitializeSerial());
        }
    }
    delete[] many;

    // The host finds the class by name, as it does to keep operations for undo.
    const mudbox::ClassDesc* registered = mudbox::ClassDesc::Find("DynaGeo");
    ASSERT_EQ(registered, &DynaGeoClassDesc);
    std::unique_ptr<mudbox::Node> made(registered->CreateInstances(1));
    EXPECT_NE(dynamic_cast<DynaGeo*>(made.get()), nullptr);
}

} // namespace
