// DynaSkin and DynaBool driven through the DynaTools window, checked in the host's scene.

#include "HostFixture.h"

#include "dynatools/DynaTools.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// For r = 10 this gives 4/3·π·1000 ≈ 4188.8, the volume each of the test spheres should keep after
// remeshing.
double SphereVolume(double r) { return 4.0 / 3.0 * kPi * r * r * r; }

/// Volume of the lens shared by two spheres of radius r whose centres are d apart.
double LensVolume(double r, double d) { return kPi * (4.0 * r + d) * (2.0 * r - d) * (2.0 * r - d) / 12.0; }

/// What an action must leave alone when it fails: which geometries are in the scene, in which
/// order, where they are, whether they show, which is active, and the undo history.
struct SceneState {
    // Scene order matters: operator== compares these vectors element by element, so a failed
    // action that only reorders geometries still counts as a change.
    std::vector<mudbox::Geometry*> objects;
    // Filled in step with objects, so positions[i] and shown[i] belong to objects[i].
    std::vector<mudbox::Vector> positions;
    std::vector<bool> shown;
    // Compared by pointer, so a different geometry with the same name and mesh is a mismatch.
    mudbox::Geometry* active = nullptr;
    // Undo and redo depths let a comparison catch an action that changes nothing visible but still
    // pushes a history entry.
    int undoDepth = 0;
    int redoDepth = 0;

    // GoogleTest calls this to print a SceneState in failure messages; it prints only the object
    // count, the active pointer and the depths, not positions or visibility.
    friend void PrintTo(const SceneState& s, std::ostream* os)
    {
        *os << s.objects.size() << " objects, active " << s.active << ", undo " << s.undoDepth << ", redo "
            << s.redoDepth;
    }

    // Needed by EXPECT_EQ(Capture(), before); two states are equal only when all six fields match.
    bool operator==(const SceneState& o) const
    {
        // Vector equality on positions is exact, so even a tiny drift of a source's position makes
        // the states differ.
        return objects == o.objects && positions == o.positions && shown == o.shown && active == o.active &&
               undoDepth == o.undoDepth && redoDepth == o.redoDepth;
    }
};

// Sets only the translation; any rotation on the transform is left as it was.
void SetPosition(mudbox::Geometry* g, const mudbox::Vector& p) { g->Transform()->SetPosition(p); }

/// The mean of a geometry's stored (local) vertex positions.
mudbox::Vector LocalMean(const mudbox::Geometry* g)
{
    // Reads only the current subdivision level, and VertexPosition gives stored local coordinates,
    // with no transform applied.
    const mudbox::Mesh* mesh = g->CurrentLevel();
    // Sums in double so that adding many float coordinates does not lose precision before the
    // division.
    double x = 0, y = 0, z = 0;
    for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i) {
        x += mesh->VertexPosition(i).x;
        y += mesh->VertexPosition(i).y;
        z += mesh->VertexPosition(i).z;
    }
    const double n = mesh->VertexCount();
    return {float(x / n), float(y / n), float(z / n)};
}

// Euclidean distance between two points, used as a tolerance measure for positions and
// bounding-box corners.
float Gap(const mudbox::Vector& a, const mudbox::Vector& b) { return (a - b).Length(); }

// Each test starts with the DynaTools window opened from the host's menu; tests reach its widgets
// by object name through window.
class DynaToolsActions : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PickMenu("DynaTools");
        window = Window("DynaTools");
        // Without the window none of the widget lookups below can work, so the test stops here.
        ASSERT_NE(window, nullptr);
    }

    /// Types the level into the density box and confirms it, as a user would.
    void SetDensity(int level)
    {
        auto* spin = Child<QSpinBox>(window, "spin_density");
        // Selecting all first makes the typed digits replace the old value instead of being
        // appended to it.
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(level));
        // Enter commits the typed text; the assert then checks the spin box really holds the
        // level, which fails if the level is outside what the box accepts.
        QTest::keyClick(spin, Qt::Key_Enter);
        ASSERT_EQ(spin->value(), level);
    }

    // Clicks only when the state differs, because each click toggles the box; calling with the
    // current state is a no-op.
    void SetReplace(bool on)
    {
        auto* box = Child<QCheckBox>(window, "chk_replace");
        // On the indicator: the middle of a wide check box may lie past its text.
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        // Looks the box up again and confirms the click landed on the indicator and flipped it.
        ASSERT_EQ(Child<QCheckBox>(window, "chk_replace")->isChecked(), on);
    }

    // The add buttons take the current selection, so g is made the only selected object before
    // clicking.
    void PickA(mudbox::Geometry* g)
    {
        Select({g});
        Click(window, "btn_add_obj_A");
    }

    void PickB(mudbox::Geometry* g)
    {
        Select({g});
        Click(window, "btn_add_obj_B");
    }

    QString LabelText(const char* name) { return Child<QLabel>(window, name)->text(); }

    /// The geometries in the scene that were not there in before.
    std::vector<mudbox::Geometry*> NewObjects(const std::vector<mudbox::Geometry*>& before)
    {
        // Walks the scene in its own order, so the returned list keeps scene order; the search in
        // before is linear.
        std::vector<mudbox::Geometry*> added;
        for (std::uint32_t i = 0; i < scene()->GeometryCount(); ++i) {
            mudbox::Geometry* g = scene()->GeometryAt(i);
            if (std::find(before.begin(), before.end(), g) == before.end())
                added.push_back(g);
        }
        return added;
    }

    // Records the full state that failing actions must leave unchanged, in scene order.
    SceneState Capture()
    {
        SceneState s;
        for (std::uint32_t i = 0; i < scene()->GeometryCount(); ++i) {
            mudbox::Geometry* g = scene()->GeometryAt(i);
            s.objects.push_back(g);
            s.positions.push_back(g->Transform()->Position());
            s.shown.push_back(g->Shown());
        }
        s.active = scene()->ActiveGeometry();
        s.undoDepth = host().UndoDepth();
        s.redoDepth = host().RedoDepth();
        return s;
    }

    // Only the scene list in order, without positions, visibility or history.
    std::vector<mudbox::Geometry*> SceneObjects() { return Capture().objects; }

    QWidget* window = nullptr;
};

// ---------------------------------------------------------------- DynaSkin

struct SkinCase {
    const char* label;
    minihost::MeshData mesh;
    // Applied to the source's transform, so the world-space surface differs from the stored
    // vertices.
    mudbox::Vector position;
    mudbox::Vector rotation;
};

/// Moves every vertex of a mesh, so that its centroid is not its transformation's position.
minihost::MeshData Shifted(minihost::MeshData data, const mudbox::Vector& by)
{
    // data is taken by value, so the caller's mesh is not changed; each stored position moves by
    // the same offset.
    for (mudbox::Vector& p : data.positions)
        p += by;
    return data;
}

TEST_F(DynaToolsActions, DynaSkinRebuildsClosedOutwardMeshAtItsCentroidAndUndoRestoresTheSource)
{
    // Each source sits away from the origin; the spheres also hold their vertices off their own
    // origin, so the source's position and its centroid differ and undo must use the position.
    const std::vector<SkinCase> cases = {
        {"quad sphere", Shifted(minihost::MakeSphere(10.0f, 16, true), {2, 0, 0}), {3, 4, 5}, {}},
        {"triangle sphere", Shifted(minihost::MakeSphere(10.0f, 16, false), {0, -1, 2}), {-6, 0, 1}, {}},
        {"turned quad box", minihost::MakeBox({12, 8, 6}, true), {5, -3, 2}, {30, 45, 10}},
        {"turned triangle box", minihost::MakeBox({12, 8, 6}, false), {-4, 1, 7}, {0, 20, 25}},
    };
    // host().Reset() at the start of each case keeps cases independent of the previous one's scene
    // and history.
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        mudbox::Geometry* source = Add("Ball", c.mesh);
        source->Transform()->SetPosition(c.position);
        source->Transform()->SetRotation(c.rotation);
        scene()->SetActiveGeometry(source);
        // Measured before the click so the result's volume and world bounds can be compared with
        // the source's.
        const minihost::MeshStats before = minihost::Measure(source);
        const mudbox::Vector sourcePosition = source->Transform()->Position();
        // Level 5 is a voxel size of 0.5 in the density table, the size the bounding-box tolerance
        // below is based on.
        SetDensity(5);

        Click(window, "btn_dynaskin");

        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
        // Exactly one history entry for the whole action, whether the source was a quad or a
        // triangle mesh.
        ASSERT_EQ(host().UndoDepth(), 1);
        const std::vector<mudbox::Geometry*> objects = SceneObjects();
        ASSERT_EQ(objects.size(), 1u);
        // With replace on (the default here), the result takes the source's place as the only
        // object.
        mudbox::Geometry* result = objects[0];
        ASSERT_NE(result, source);
        EXPECT_EQ(result->Name(), "Ball");
        EXPECT_EQ(scene()->ActiveGeometry(), result);
        // Triangle sources must come out as quad meshes too.
        EXPECT_EQ(result->CurrentLevel()->Type(), mudbox::Topology::typeQuadric);

        const minihost::MeshStats after = minihost::Measure(result);
        EXPECT_TRUE(after.closed);
        EXPECT_TRUE(after.watertight);
        EXPECT_GT(after.volume, 0.0) << "faces wind inward";
        // 3% of a radius-10 sphere's volume (≈4188.8) allows about 126 units³ of meshing error.
        EXPECT_NEAR(after.volume, before.volume, 0.03 * before.volume);
        // Same place in the world: the boxes agree to within a voxel (0.5).
        EXPECT_LT(Gap(after.box.min, before.box.min), 0.5f * std::sqrt(3.0f));
        // 0.5·√3 ≈ 0.866 is the diagonal of a 0.5 voxel, the furthest two corners can drift by one
        // voxel on every axis.
        EXPECT_LT(Gap(after.box.max, before.box.max), 0.5f * std::sqrt(3.0f));
        // Positioned at its centroid, its vertices stored relative to it.
        EXPECT_LT(Gap(result->Transform()->Position(), after.centroid), 1e-3f);
        // A mean of near zero shows the vertices were stored relative to the centroid set as the
        // position.
        EXPECT_LT(LocalMean(result).Length(), 1e-3f);

        // Kept so redo can be checked to restore exactly this position.
        const mudbox::Vector resultPosition = result->Transform()->Position();
        ASSERT_TRUE(host().Undo());
        EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{source});
        EXPECT_EQ(scene()->ActiveGeometry(), source);
        // For the quad sphere the source sits at (3, 4, 5) while its centroid is near (5, 4, 5),
        // so this fails if undo moves the source to the centroid.
        EXPECT_EQ(source->Transform()->Position(), sourcePosition);

        ASSERT_TRUE(host().Redo());
        EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{result});
        EXPECT_EQ(scene()->ActiveGeometry(), result);
        EXPECT_EQ(result->Transform()->Position(), resultPosition);
    }
}

TEST_F(DynaToolsActions, DynaSkinWithoutReplaceNamesTheResultOnceAndHidesTheSource)
{
    struct NameCase {
        const char* source;
        const char* result;
    };
    // The suffix is added only if the name does not already end in "-dynaskin" or "-dynaskin" plus
    // a number; the match is case-sensitive, so "Ball-DynaSkin" still gets one.
    const NameCase cases[] = {{"Ball", "Ball-dynaskin"},
                              {"Ball-dynaskin", "Ball-dynaskin"},
                              {"Ball-dynaskin2", "Ball-dynaskin2"},
                              {"Ball-DynaSkin", "Ball-DynaSkin-dynaskin"}};
    // Set once before the loop; each case relies on the box staying unchecked across
    // host().Reset().
    SetReplace(false);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.source);
        host().Reset();
        mudbox::Geometry* source = Add(c.source, minihost::MakeSphere(10.0f, 8, true));
        scene()->SetActiveGeometry(source);

        Click(window, "btn_dynaskin");

        // Excludes the source, so only what DynaSkin added is counted.
        const std::vector<mudbox::Geometry*> added = NewObjects({source});
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0]->Name(), c.result);
        EXPECT_TRUE(scene()->Contains(source));
        EXPECT_FALSE(source->Shown());
        // The source is both hidden and marked secondary; undo must clear both flags.
        EXPECT_TRUE(source->Secondary());
        EXPECT_EQ(scene()->ActiveGeometry(), added[0]);

        ASSERT_TRUE(host().Undo());
        EXPECT_FALSE(scene()->Contains(added[0]));
        EXPECT_TRUE(source->Shown());
        EXPECT_FALSE(source->Secondary());
        EXPECT_EQ(scene()->ActiveGeometry(), source);
    }
}

TEST_F(DynaToolsActions, DynaSkinTwiceWithoutReplaceKeepsTheSourceHiddenUntilTheFirstIsUndone)
{
    SetReplace(false);
    // Level 2 is a voxel size of 3.0, coarse enough for a radius-10 sphere to still produce a
    // mesh.
    SetDensity(2);
    mudbox::Geometry* source = Add("Ball", minihost::MakeSphere(10.0f, 8, true));
    scene()->SetActiveGeometry(source);
    Click(window, "btn_dynaskin");
    const std::vector<mudbox::Geometry*> first = NewObjects({source});
    ASSERT_EQ(first.size(), 1u);
    // Picked again while hidden, as from the host's object list.
    scene()->SetActiveGeometry(source);
    Click(window, "btn_dynaskin");
    ASSERT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    // One history entry per click, two in all.
    ASSERT_EQ(host().UndoDepth(), 2);

    ASSERT_TRUE(host().Undo());
    // Undoing the second skin keeps the first result, and the source stays hidden because the
    // first skin still holds it hidden.
    EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{source, first[0]}));
    EXPECT_FALSE(source->Shown());
    EXPECT_TRUE(source->Secondary());
    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{source});
    EXPECT_TRUE(source->Shown());
    EXPECT_FALSE(source->Secondary());
}

TEST_F(DynaToolsActions, DynaSkinFailuresShowOneMessageAndChangeNothing)
{
    struct FailCase {
        const char* label;
        minihost::MeshData mesh;
        bool makeActive;
        const char* message;
    };
    // Each case reaches a different check; the message must be the only one shown.
    const FailCase cases[] = {
        // Selected but not active: DynaSkin reads only the active object.
        {"no active object", minihost::MakeSphere(10.0f, 8, true), false,
         "Please select 1 object to DynaSkin."},
        {"open sheet", minihost::MakeGrid(10.0f, 10.0f, 4, 4, true), true,
         "Geometry must be closed to process."},
        // Far smaller than one voxel at density 1 and between voxel centres (it is placed at
        // (2, 2, 2) below): the level set holds no surface.
        {"speck", minihost::MakeSphere(0.2f, 4, true), true, "A target geometry must be provided."},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        // A second, untouched object confirms that a failure does not hide or change other
        // geometry.
        mudbox::Geometry* other = Add("Other", minihost::MakeBox({2, 2, 2}, true));
        mudbox::Geometry* source = Add("Source", c.mesh);
        SetPosition(source, {2, 2, 2});
        Select({source});
        // In the first case the source is selected but no object is active.
        scene()->SetActiveGeometry(c.makeActive ? source : nullptr);
        // Captured after all setup, so any later change comes from the click.
        const SceneState before = Capture();

        Click(window, "btn_dynaskin");

        EXPECT_EQ(MessageTexts(), QStringList{c.message});
        // Nothing in the scene or the undo and redo history may change on failure.
        EXPECT_EQ(Capture(), before);
        EXPECT_TRUE(other->Shown());
    }
}

// ---------------------------------------------------------------- DynaBool

class DynaBoolTest : public DynaToolsActions {
  protected:
    /// Two spheres of radius 10 whose centres are 10 apart on x.
    void AddOverlappingSpheres()
    {
        // 24 segments give a smooth enough sphere for the 3% volume tolerance.
        a = Add("A", minihost::MakeSphere(kRadius, 24, true));
        b = Add("B", minihost::MakeSphere(kRadius, 24, true));
        // Centres at x = −5 and x = 5 are 10 apart; the shared y and z offsets keep the pair away
        // from the origin.
        SetPosition(a, {-5, 1, 2});
        SetPosition(b, {5, 1, 2});
    }

    static constexpr float kRadius = 10.0f;
    mudbox::Geometry* a = nullptr;
    mudbox::Geometry* b = nullptr;
};

TEST_F(DynaBoolTest, CombinesTwoSpheresIntoTheAnalyticVolumeAndUndoBringsBothBack)
{
    // sphere ≈ 4188.8 and lens = π·50·10·10/12 ≈ 1309.0, so union ≈ 7068.6, difference ≈ 2879.8
    // and intersection ≈ 1309.0.
    const double sphere = SphereVolume(kRadius), lens = LensVolume(kRadius, 10.0);
    struct BoolCase {
        const char* label;
        const char* button; // null: called directly with code
        // Passed straight to DynaBool when button is null; the last two cases use codes outside
        // 0–2.
        int code;
        bool swapped;
        double volume;
    };
    const BoolCase cases[] = {
        {"union", "btn_bool_union", 0, false, 2 * sphere - lens},
        {"difference", "btn_bool_difference", 1, false, sphere - lens},
        {"intersection", "btn_bool_intersection", 2, false, lens},
        {"union, operands swapped", "btn_bool_union", 0, true, 2 * sphere - lens},
        {"intersection, operands swapped", "btn_bool_intersection", 2, true, lens},
        {"code 3 intersects", nullptr, 3, false, lens},
        {"code -1 intersects", nullptr, -1, false, lens},
    };
    // Set once, since the window and its density box persist across host().Reset().
    SetDensity(5);
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        AddOverlappingSpheres();
        // When swapped, B goes into slot A; the result's name and the object made active on undo
        // follow slot A.
        mudbox::Geometry* first = c.swapped ? b : a;
        mudbox::Geometry* second = c.swapped ? a : b;
        PickA(first);
        PickB(second);
        // Taken just before the action so the check below sees at least one refresh caused by it.
        const int refreshes = host().RefreshCount();

        if (c.button)
            Click(window, c.button);
        else
            static_cast<DynaTools*>(window)->DynaBool(c.code);

        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
        ASSERT_EQ(host().UndoDepth(), 1);
        const std::vector<mudbox::Geometry*> objects = SceneObjects();
        ASSERT_EQ(objects.size(), 1u);
        mudbox::Geometry* result = objects[0];
        // The result is named after whichever object was in slot A.
        EXPECT_EQ(result->Name(), first->Name());
        EXPECT_EQ(scene()->ActiveGeometry(), result);
        const minihost::MeshStats stats = minihost::Measure(result);
        EXPECT_TRUE(stats.closed);
        EXPECT_TRUE(stats.watertight);
        EXPECT_NEAR(stats.volume, c.volume, 0.03 * c.volume);
        EXPECT_GT(host().RefreshCount(), refreshes);
        // After success both slots are emptied and their labels disabled.
        for (const char* label : {"lbl_obj_A_name", "lbl_obj_B_name"}) {
            EXPECT_EQ(LabelText(label), "Add an object");
            EXPECT_FALSE(Child<QLabel>(window, label)->isEnabled());
        }

        ASSERT_TRUE(host().Undo());
        EXPECT_TRUE(scene()->Contains(a));
        EXPECT_TRUE(scene()->Contains(b));
        EXPECT_FALSE(scene()->Contains(result));
        EXPECT_EQ(a->Transform()->Position(), mudbox::Vector(-5, 1, 2));
        EXPECT_EQ(b->Transform()->Position(), mudbox::Vector(5, 1, 2));
        // Undo makes the slot-A object active again, even when that is b.
        EXPECT_EQ(scene()->ActiveGeometry(), first);

        ASSERT_TRUE(host().Redo());
        EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{result});
    }
}

TEST_F(DynaBoolTest, WithoutReplaceNamesTheResultAfterObjectAAndHidesBothSources)
{
    SetReplace(false);
    AddOverlappingSpheres();
    PickA(a);
    PickB(b);

    Click(window, "btn_bool_difference");

    const std::vector<mudbox::Geometry*> added = NewObjects({a, b});
    ASSERT_EQ(added.size(), 1u);
    // Named after slot A with a "-boolean" suffix.
    EXPECT_EQ(added[0]->Name(), "A-boolean");
    for (mudbox::Geometry* source : {a, b}) {
        EXPECT_TRUE(scene()->Contains(source));
        EXPECT_FALSE(source->Shown());
        EXPECT_TRUE(source->Secondary());
    }
    ASSERT_TRUE(host().Undo());
    for (mudbox::Geometry* source : {a, b}) {
        EXPECT_TRUE(source->Shown());
        EXPECT_FALSE(source->Secondary());
    }
    EXPECT_EQ(scene()->ActiveGeometry(), a);
}

TEST_F(DynaBoolTest, AnEmptyResultReportsAndKeepsBothSlots)
{
    struct EmptyCase {
        const char* label;
        const char* button;
        mudbox::Vector bPosition;
        float bRadius;
    };
    // A has radius 5 at the origin: inside a radius-20 B at the origin the difference is empty;
    // with a radius-5 B at x = 40 the surfaces are 30 apart and the intersection is empty.
    const EmptyCase cases[] = {
        {"A wholly inside B, difference", "btn_bool_difference", {0, 0, 0}, 20.0f},
        {"disjoint, intersection", "btn_bool_intersection", {40, 0, 0}, 5.0f},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        a = Add("A", minihost::MakeSphere(5.0f, 8, true));
        b = Add("B", minihost::MakeSphere(c.bRadius, 8, true));
        SetPosition(b, c.bPosition);
        PickA(a);
        PickB(b);
        const SceneState before = Capture();

        Click(window, c.button);

        EXPECT_EQ(MessageTexts(), QStringList{"Your action didn't produce a mesh."});
        EXPECT_EQ(Capture(), before);
        // A failed operation keeps both slots filled.
        EXPECT_EQ(LabelText("lbl_obj_A_name"), "A");
        EXPECT_EQ(LabelText("lbl_obj_B_name"), "B");

        // The slots still work: a union of the same pair goes through.
        host().ClearMessages();
        // The same pair still works, so the slots were not left in a broken state.
        Click(window, "btn_bool_union");
        EXPECT_TRUE(MessageTexts().isEmpty());
        EXPECT_EQ(host().UndoDepth(), 1);
    }
}

TEST_F(DynaBoolTest, ChecksRunInOrderAndEachFailureChangesNothing)
{
    AddOverlappingSpheres();
    const SceneState before = Capture();
    // Checks for exactly one message and an unchanged scene, then clears messages so the next step
    // is checked on its own.
    auto expectOnly = [&](const char* message) {
        EXPECT_EQ(MessageTexts(), QStringList{message});
        EXPECT_EQ(Capture(), before);
        host().ClearMessages();
    };

    // No slot filled yet.
    Click(window, "btn_bool_union");
    expectOnly("Please add 2 objects to boolean.");

    PickA(a);
    Click(window, "btn_bool_union");
    // One filled slot is still not enough.
    expectOnly("Please add 2 objects to boolean.");

    // The same geometry in both slots is caught before the closed test, even once it is open.
    PickB(a);
    // An open 4×4 grid attached to a as level 1 and made current, so a is no longer closed.
    auto* sheet =
        static_cast<mudbox::SubdivisionLevel*>(minihost::BuildMesh(minihost::MakeGrid(4, 4, 2, 2, true)));
    a->AttachLevel(sheet, 1);
    a->MakeLevelCurrent(sheet);
    Click(window, "btn_bool_union");
    expectOnly("Please add 2 different objects.");

    // Object A, now open, is tested before Object B.
    PickB(b);
    // A is now open and B closed, so this message comes from checking A.
    Click(window, "btn_bool_union");
    expectOnly("Geometry must be closed to process.");
    EXPECT_EQ(LabelText("lbl_obj_A_name"), "A");
    EXPECT_EQ(LabelText("lbl_obj_B_name"), "B");
}

TEST_F(DynaBoolTest, ASlotWhoseObjectLeftTheSceneIsEmptiedNotUsed)
{
    AddOverlappingSpheres();
    PickA(a);
    PickB(b);
    // Detached after being picked, so slot A holds a geometry that is no longer in the scene.
    scene()->DetachGeometry(a); // the host's user deleted it

    Click(window, "btn_bool_union");

    // A slot whose geometry left the scene gets the same message as an empty slot, and it is
    // emptied; slot B is untouched.
    EXPECT_EQ(MessageTexts(), QStringList{"Please add 2 objects to boolean."});
    EXPECT_EQ(LabelText("lbl_obj_A_name"), "Add an object");
    EXPECT_FALSE(Child<QLabel>(window, "lbl_obj_A_name")->isEnabled());
    EXPECT_EQ(LabelText("lbl_obj_B_name"), "B");
    EXPECT_EQ(host().UndoDepth(), 0);

    // A geometry that DynaSkin replaced has left the scene too.
    mudbox::Geometry* c = Add("C", minihost::MakeSphere(kRadius, 8, true));
    // C goes into slot A; then DynaSkin on b with replace on takes b out of the scene, leaving
    // slot B stale.
    PickA(c);
    scene()->SetActiveGeometry(b);
    Click(window, "btn_dynaskin");
    // Clears DynaSkin's messages so only the boolean's message is compared.
    host().ClearMessages();
    Click(window, "btn_bool_union");
    EXPECT_EQ(MessageTexts(), QStringList{"Please add 2 objects to boolean."});
    EXPECT_EQ(LabelText("lbl_obj_A_name"), "C");
    EXPECT_EQ(LabelText("lbl_obj_B_name"), "Add an object");
}

} // namespace
