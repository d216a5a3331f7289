// DynaCut driven through the DynaTools window: a view curve drawn over a box in an orthographic
// view, checked against the analytic volumes of the box and the prisms, with names, messages,
// mirror images, split parts and undo checked in the host's scene.

#include "HostFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr float kBoxEdge = 20.0f;
constexpr double kBoxVolume = double(kBoxEdge) * kBoxEdge * kBoxEdge;
/// Relative tolerance of a volume at density 5 (voxel 0.5 against a 20-unit box).
constexpr double kVolumeTolerance = 0.03;
constexpr float kSphereRadius = 10.0f;
constexpr double kPi = 3.14159265358979323846;

/// What undo must give back exactly of one geometry.
struct ObjectRecord {
    const mudbox::Geometry* geometry;
    const mudbox::Mesh* level;
    std::vector<mudbox::Vector> vertices;
    mudbox::Vector position;
    bool shown;
    bool secondary;
    QString name;

    bool operator==(const ObjectRecord& o) const
    {
        return geometry == o.geometry && level == o.level && vertices == o.vertices &&
               position == o.position && shown == o.shown && secondary == o.secondary && name == o.name;
    }
};

ObjectRecord Record(const mudbox::Geometry* g)
{
    ObjectRecord r{g,          g->CurrentLevel(), {},       g->Transform()->Position(),
                   g->Shown(), g->Secondary(),    g->Name()};
    for (std::uint32_t i = 0; i < r.level->VertexCount(); ++i)
        r.vertices.push_back(r.level->VertexPosition(i));
    return r;
}

class DynaCutTest : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PickMenu("DynaTools");
        window = Window("DynaTools");
        ASSERT_NE(window, nullptr);
        SetDensity(5);
        // A view wider than high: a curve's x that is not divided by the aspect lands elsewhere.
        camera()->SetAspect(4.0f / 3.0f);
        camera()->SetOrthographic(40.0f);
    }

    mudbox::Camera* camera() { return scene()->ViewCamera(); }

    void SetDensity(int level)
    {
        auto* spin = Child<QSpinBox>(window, "spin_density");
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(level));
        QTest::keyClick(spin, Qt::Key_Enter);
        ASSERT_EQ(spin->value(), level);
    }

    void SetCheck(const char* name, bool on)
    {
        auto* box = Child<QCheckBox>(window, name);
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_EQ(box->isChecked(), on);
    }

    /// Picks the mirror item with the keyboard, as a user would.
    void SetMirror(const QString& text)
    {
        auto* combo = Child<QComboBox>(window, "cbo_dynacut_mirror");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < 4 && combo->currentText() != text; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
    }

    /// A closed view curve through the screen positions of the world points, in order.
    mudbox::MudboxCurve* AddViewCurve(const std::vector<mudbox::Vector>& worldPoints)
    {
        mudbox::MudboxCurve* curve = scene()->AddCurve(mudbox::MudboxCurve::OnView, true);
        for (const mudbox::Vector& p : worldPoints) {
            const mudbox::Vector v = camera()->ProjectToView(p);
            // View curves carry x in view heights; their z is not a depth.
            curve->AddPoint({v.x * camera()->Aspect(), v.y, 0.37f});
        }
        return curve;
    }

    /// The square of half-width `half` round `centre` on the screen (world units), counter-
    /// clockwise as the viewer sees it, or clockwise.
    std::vector<mudbox::Vector> ScreenSquare(const mudbox::Vector& centre, float halfX, float halfY,
                                             bool clockwise = false)
    {
        const mudbox::Vector s = camera()->Side() * halfX, u = camera()->Up() * halfY;
        std::vector<mudbox::Vector> square = {centre - s - u, centre + s - u, centre + s + u, centre - s + u};
        if (clockwise)
            std::reverse(square.begin(), square.end());
        return square;
    }

    /// A closed view curve through the given view-curve positions (x in view heights), as drawn.
    void AddScreenCurve(const std::vector<std::pair<double, double>>& points)
    {
        mudbox::MudboxCurve* curve = scene()->AddCurve(mudbox::MudboxCurve::OnView, true);
        for (const auto& [x, y] : points)
            curve->AddPoint({float(x), float(y), 0.0f});
    }

    /// A sphere of radius kSphereRadius round the origin, active, seen along -z by an orthographic
    /// view of the given height from (eyeX, 0, 40).
    mudbox::Geometry* AddSphereInView(float viewHeight, float eyeX = 0.0f)
    {
        mudbox::Geometry* sphere = Add("Sphere", minihost::MakeSphere(kSphereRadius, 24, true));
        scene()->SetActiveGeometry(sphere);
        camera()->LookAt({eyeX, 0, 40}, {eyeX, 0, 0}, {0, 1, 0});
        camera()->SetOrthographic(viewHeight);
        return sphere;
    }

    mudbox::Geometry* AddBox(const QString& name, const mudbox::Vector& position)
    {
        mudbox::Geometry* box = Add(name, minihost::MakeBox({kBoxEdge, kBoxEdge, kBoxEdge}, true));
        box->Transform()->SetPosition(position);
        scene()->SetActiveGeometry(box);
        return box;
    }


    /// The scene's geometries other than source, in scene order.
    std::vector<mudbox::Geometry*> Results(const mudbox::Geometry* source)
    {
        std::vector<mudbox::Geometry*> results = SceneObjects();
        results.erase(std::remove(results.begin(), results.end(), source), results.end());
        return results;
    }

    static void ExpectSolid(const mudbox::Geometry* g, double volume, double tolerance = kVolumeTolerance)
    {
        const minihost::MeshStats stats = minihost::Measure(g);
        EXPECT_TRUE(stats.closed) << g->Name().toStdString();
        EXPECT_TRUE(stats.watertight) << g->Name().toStdString();
        EXPECT_GT(stats.volume, 0.0) << g->Name().toStdString() << ": faces wind inward";
        EXPECT_NEAR(stats.volume, volume, tolerance * volume) << g->Name().toStdString();
    }

    QWidget* window = nullptr;
};

// ---------------------------------------------------------------- the cut

TEST_F(DynaCutTest, CutRemovesThePrismShareFromABoxInViewsAlongEachAxis)
{
    struct ViewCase {
        const char* label;
        mudbox::Vector eye;
        mudbox::Vector up;
        bool clockwise;
    };
    // The prism's caps face inward on one winding and its walls on the other: the level set
    // must see a closed shell either way, so both windings must cut alike.
    const ViewCase cases[] = {
        {"front, counter-clockwise curve", {0, 0, 60}, {0, 1, 0}, false},
        {"front, clockwise curve", {0, 0, 60}, {0, 1, 0}, true},
        {"from -x, counter-clockwise curve", {-60, 0, 0}, {0, 1, 0}, false},
        {"from -x, clockwise curve", {-60, 0, 0}, {0, 1, 0}, true},
        {"from above, clockwise curve", {0, 60, 0}, {0, 0, -1}, true},
    };
    const mudbox::Vector position(3, -2, 1);
    // A rectangle 8 by 6 across the view, off the box's centre: the prism takes 8 * 6 * 20.
    const double expected = kBoxVolume - 8.0 * 6.0 * kBoxEdge;
    std::vector<std::uint32_t> faceCounts;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        camera()->LookAt(c.eye, {0, 0, 0}, c.up);
        AddBox("Box", position);
        AddViewCurve(ScreenSquare(position + camera()->Side() * 2.0f, 4.0f, 3.0f, c.clockwise));

        Click(window, "btn_dynacut");

        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
        EXPECT_EQ(host().UndoDepth(), 1);
        const std::vector<mudbox::Geometry*> objects = SceneObjects();
        ASSERT_EQ(objects.size(), 1u) << "a prism stayed in the scene, or the source did";
        mudbox::Geometry* result = objects[0];
        EXPECT_EQ(result->Name(), "Box");
        EXPECT_EQ(scene()->ActiveGeometry(), result);
        ExpectSolid(result, expected);
        // The hole runs along the view: the result still spans the box's full depth and width.
        const minihost::MeshStats stats = minihost::Measure(result);
        EXPECT_NEAR(stats.box.max.x - stats.box.min.x, kBoxEdge, 1.0);
        EXPECT_NEAR(stats.box.max.y - stats.box.min.y, kBoxEdge, 1.0);
        EXPECT_NEAR(stats.box.max.z - stats.box.min.z, kBoxEdge, 1.0);
        faceCounts.push_back(result->CurrentLevel()->FaceCount());
    }
    // The same view cut with either winding gives the same surface.
    EXPECT_EQ(faceCounts[0], faceCounts[1]);
    EXPECT_EQ(faceCounts[2], faceCounts[3]);
}

TEST_F(DynaCutTest, ALassoDrawnPastItsStartCutsItsDisc)
{
    // A hand-drawn closed curve often runs on past where it began, so the ring crosses itself
    // near its start; the prism must still be a closed shell round the disc.
    const mudbox::Vector position(1, 2, -1);
    AddBox("Box", position);
    constexpr float radius = 5.0f;
    constexpr int points = 96;
    std::vector<mudbox::Vector> lasso;
    for (int i = 0; i < points; ++i) {
        const double a = (2.0 * kPi + 0.5) * i / (points - 1);
        lasso.push_back(position + camera()->Side() * float(radius * std::cos(a)) +
                        camera()->Up() * float(radius * std::sin(a)));
    }
    AddViewCurve(lasso);

    Click(window, "btn_dynacut");

    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    const std::vector<mudbox::Geometry*> objects = SceneObjects();
    ASSERT_EQ(objects.size(), 1u);
    ExpectSolid(objects[0], kBoxVolume - kPi * radius * radius * kBoxEdge);
}

TEST_F(DynaCutTest, ABowTieLassoCutsBothItsLoops)
{
    // Four points, the last stroke crossing the second: two triangles 16 wide and 12 high on the
    // screen that meet at the box's centre, where no point of the curve lies.
    const mudbox::Vector position(1, 2, -1);
    AddBox("Box", position);
    const mudbox::Vector s = camera()->Side() * 8.0f, u = camera()->Up() * 6.0f;
    AddViewCurve({position - s - u, position + s + u, position + s - u, position - s + u});

    Click(window, "btn_dynacut");

    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    const std::vector<mudbox::Geometry*> objects = SceneObjects();
    ASSERT_EQ(objects.size(), 1u);
    const double loops = 2 * (12.0 * 8.0 / 2);
    ExpectSolid(objects[0], kBoxVolume - loops * kBoxEdge);
}

TEST_F(DynaCutTest, SplitGivesTheOutsideAndInsidePartsThatMakeUpTheBox)
{
    const mudbox::Vector position(3, -2, 1);
    mudbox::Geometry* source = AddBox("Box", position);
    AddViewCurve(ScreenSquare(position, 4.0f, 4.0f));
    SetCheck("chk_dynacut_split", true);
    const ObjectRecord before = Record(source);

    Click(window, "btn_dynacut");

    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    ASSERT_EQ(host().UndoDepth(), 2);
    // Replace on: the first part hid the source, the second took it out of the scene.
    EXPECT_FALSE(scene()->Contains(source));
    const std::vector<mudbox::Geometry*> parts = SceneObjects();
    ASSERT_EQ(parts.size(), 2u);
    mudbox::Geometry* a = parts[0];
    mudbox::Geometry* b = parts[1];
    EXPECT_EQ(a->Name(), "Box_splitA");
    EXPECT_EQ(b->Name(), "Box_splitB");
    EXPECT_EQ(scene()->ActiveGeometry(), b);
    const double prism = 8.0 * 8.0 * kBoxEdge;
    ExpectSolid(a, kBoxVolume - prism);
    ExpectSolid(b, prism);
    EXPECT_NEAR(minihost::Measure(a).volume + minihost::Measure(b).volume, kBoxVolume,
                kVolumeTolerance * kBoxVolume);
    // Each part sits where it was cut: the inside part on the curve, the outside part round it.
    EXPECT_LT((minihost::Measure(b).centroid - position).Length(), 0.5f);
    EXPECT_LT((minihost::Measure(a).centroid - position).Length(), 0.5f);

    // One undo step per part; the second undo brings the source back exactly as it was.
    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{a, source}));
    EXPECT_FALSE(source->Shown());
    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{source});
    EXPECT_EQ(Record(source), before);
    EXPECT_EQ(scene()->ActiveGeometry(), source);
    EXPECT_EQ(host().UndoDepth(), 0);

    ASSERT_TRUE(host().Redo());
    ASSERT_TRUE(host().Redo());
    EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{a, b}));
}

TEST_F(DynaCutTest, UndoingASplitWithoutReplaceKeepsTheSourceHiddenUntilItsFirstPartGoes)
{
    SetDensity(3);
    SetCheck("chk_replace", false);
    SetCheck("chk_dynacut_split", true);
    mudbox::Geometry* source = AddBox("Box", {});
    AddViewCurve(ScreenSquare({}, 4.0f, 4.0f));
    const ObjectRecord before = Record(source);

    Click(window, "btn_dynacut");

    ASSERT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    ASSERT_EQ(host().UndoDepth(), 2);
    const std::vector<mudbox::Geometry*> parts = Results(source);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_TRUE(host().Undo());
    // The first part, "…_splitA", still stands for the source.
    EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{source, parts[0]}));
    EXPECT_FALSE(source->Shown());
    EXPECT_TRUE(source->Secondary());
    ASSERT_TRUE(host().Undo());
    EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{source});
    EXPECT_EQ(Record(source), before);
}

TEST_F(DynaCutTest, NamesFollowReplaceAndSplit)
{
    struct NameCase {
        const char* source;
        bool replace;
        bool split;
        std::vector<const char*> results; // scene order
    };
    const NameCase cases[] = {
        {"Box", true, false, {"Box"}},
        {"Box", false, false, {"Box-dynacut"}},
        {"Box-dynacut", false, false, {"Box-dynacut"}},
        {"Box-dynacut7", false, false, {"Box-dynacut7"}},
        {"Box-DynaCut", false, false, {"Box-DynaCut-dynacut"}},
        {"Box", true, true, {"Box_splitA", "Box_splitB"}},
        {"Box", false, true, {"Box-dynacut_splitA", "Box-dynacut_splitB"}},
        {"Box-dynacut", false, true, {"Box-dynacut_splitA", "Box-dynacut_splitB"}},
    };
    SetDensity(3);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.replace ? " replace" : "") + (c.split ? " split" : ""));
        host().Reset();
        SetCheck("chk_replace", c.replace);
        SetCheck("chk_dynacut_split", c.split);
        mudbox::Geometry* source = AddBox(c.source, {});
        AddViewCurve(ScreenSquare({}, 4.0f, 4.0f));

        Click(window, "btn_dynacut");

        ASSERT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
        const std::vector<mudbox::Geometry*> results = Results(source);
        ASSERT_EQ(results.size(), c.results.size());
        for (std::size_t i = 0; i < results.size(); ++i)
            EXPECT_EQ(results[i]->Name(), c.results[i]);
        // Without replace the source stays, hidden; with it, it leaves the scene, hidden first
        // by a split's first part, which never replaces.
        EXPECT_EQ(scene()->Contains(source), !c.replace);
        EXPECT_EQ(source->Shown(), c.replace && !c.split);
        EXPECT_EQ(source->Name(), c.source);
    }
}

TEST_F(DynaCutTest, MirrorImagesAreReflectedThroughTheObjectsCentre)
{
    // The box is off the world's origin and the curve off the box's centre: images reflected
    // through the origin, or made from one another, would land elsewhere. The inside part of a
    // split shows where the prisms are.
    const mudbox::Vector position(3, -2, 1);
    const mudbox::Vector side = {1, 0, 0}, up = {0, 1, 0};
    struct MirrorCase {
        const char* mirror;
        int prisms;
        // Screen extent of the inside part round the box centre: x from, x to, y from, y to.
        float x0, x1, y0, y1;
    };
    const MirrorCase cases[] = {
        {"None", 1, 3, 7, 2, 8},
        {"X", 2, -7, 7, 2, 8},
        {"Y", 2, 3, 7, -8, 8},
        {"XY", 4, -7, 7, -8, 8},
    };
    SetCheck("chk_dynacut_split", true);
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.mirror);
        host().Reset();
        SetMirror(c.mirror);
        mudbox::Geometry* source = AddBox("Box", position);
        // A 4 by 6 rectangle centred 5 right of and 5 above the box's centre.
        AddViewCurve(ScreenSquare(position + side * 5.0f + up * 5.0f, 2.0f, 3.0f));

        Click(window, "btn_dynacut");

        ASSERT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
        const std::vector<mudbox::Geometry*> parts = Results(source);
        ASSERT_EQ(parts.size(), 2u) << "a prism stayed in the scene";
        const double prisms = c.prisms * 4.0 * 6.0 * kBoxEdge;
        ExpectSolid(parts[0], kBoxVolume - prisms);
        ExpectSolid(parts[1], prisms);
        const mudbox::AxisAlignedBoundingBox box = minihost::Measure(parts[1]).box;
        EXPECT_NEAR(box.min.x - position.x, c.x0, 0.5);
        EXPECT_NEAR(box.max.x - position.x, c.x1, 0.5);
        EXPECT_NEAR(box.min.y - position.y, c.y0, 0.5);
        EXPECT_NEAR(box.max.y - position.y, c.y1, 0.5);
    }
}

TEST_F(DynaCutTest, ACurveEnclosingOrMissingTheObject)
{
    struct ReachCase {
        const char* label;
        float half;   // half-width of the square round the box's centre on the screen
        float offset; // its centre's distance to the right of the box's centre
        bool split;
        bool commits;
    };
    const ReachCase cases[] = {
        {"enclosing, cut", 15.0f, 0.0f, false, false},
        {"enclosing, split", 15.0f, 0.0f, true, false},
        {"missing, cut: the whole object rebuilt", 3.0f, 20.0f, false, true},
        {"missing, split: nothing inside", 3.0f, 20.0f, true, false},
        // Wholly outside the box grown by its margin: the prism is clipped away to nothing.
        {"missing far, cut: the whole object rebuilt", 3.0f, 60.0f, false, true},
        {"missing far, split: nothing inside", 3.0f, 60.0f, true, false},
    };
    SetDensity(4);
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        SetCheck("chk_dynacut_split", c.split);
        mudbox::Geometry* other = Add("Other", minihost::MakeSphere(3.0f, 4, true));
        mudbox::Geometry* source = AddBox("Box", {1, 2, 3});
        AddViewCurve(ScreenSquare(mudbox::Vector(1 + c.offset, 2, 3), c.half, c.half));

        Click(window, "btn_dynacut");

        if (c.commits) {
            EXPECT_TRUE(MessageTexts().isEmpty());
            EXPECT_EQ(host().UndoDepth(), 1);
            const std::vector<mudbox::Geometry*> results = Results(source);
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[0], other);
            ExpectSolid(results[1], kBoxVolume);
        } else {
            EXPECT_EQ(MessageTexts(), QStringList{"Your action didn't produce a mesh."});
            EXPECT_EQ(host().UndoDepth(), 0);
            EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{other, source}));
            EXPECT_EQ(scene()->ActiveGeometry(), source);
            EXPECT_TRUE(source->Shown());
        }
    }
}

TEST_F(DynaCutTest, ACurveReachingFarPastTheObjectCutsAsOneStoppingJustPastIt)
{
    // The prism is kept to the object's neighbourhood: a rectangle that runs 90 units past a
    // 20-unit box must cut exactly as one that stops 25 units from its centre, also through the
    // images of the mirrors, which reflect it through the box's centre, and under a perspective
    // view, where the prism is a cone.
    const mudbox::Vector position(3, -2, 1);
    struct ReachCase {
        const char* label;
        bool perspective;
        const char* mirror;
        bool split;
        double prisms; // the share of the box the prisms take in an orthographic view, or 0
    };
    // Right of and above the box's centre: x from 3 to 10 and y from -2 to 10 of the box, with
    // the images x from -10 to -3 and y from -10 to 2.
    const ReachCase cases[] = {
        {"orthographic", false, "None", false, 7.0 * 12.0 * kBoxEdge},
        {"orthographic, X, split", false, "X", true, 2.0 * 7.0 * 12.0 * kBoxEdge},
        {"orthographic, XY", false, "XY", false, 2.0 * 7.0 * 20.0 * kBoxEdge},
        {"perspective, X, split", true, "X", true, 0.0},
        {"perspective, XY", true, "XY", false, 0.0},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.label);
        SetMirror(c.mirror);
        SetCheck("chk_dynacut_split", c.split);
        std::vector<std::vector<minihost::MeshStats>> runs;
        for (const float reach : {25.0f, 90.0f}) {
            SCOPED_TRACE(reach);
            host().Reset();
            camera()->LookAt(position + mudbox::Vector(0, 0, 60), position, {0, 1, 0});
            if (c.perspective)
                camera()->SetPerspective(60.0f);
            else
                camera()->SetOrthographic(200.0f);
            mudbox::Geometry* source = AddBox("Box", position);
            const mudbox::Vector low = position + mudbox::Vector(3, -2, 0);
            const mudbox::Vector high = position + mudbox::Vector(reach, reach, 0);
            AddViewCurve({low, {high.x, low.y, low.z}, high, {low.x, high.y, low.z}});

            Click(window, "btn_dynacut");

            ASSERT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
            std::vector<minihost::MeshStats> parts;
            for (const mudbox::Geometry* part : Results(source))
                parts.push_back(minihost::Measure(part));
            ASSERT_EQ(parts.size(), c.split ? 2u : 1u);
            if (c.prisms > 0.0) {
                ExpectSolid(Results(source)[0], kBoxVolume - c.prisms);
                if (c.split)
                    ExpectSolid(Results(source)[1], c.prisms);
            }
            runs.push_back(parts);
        }
        for (std::size_t k = 0; k < runs[0].size(); ++k) {
            EXPECT_NEAR(runs[1][k].volume, runs[0][k].volume, 1e-4 * kBoxVolume);
            EXPECT_NEAR(runs[1][k].area, runs[0][k].area, 1e-4 * runs[0][k].area);
            EXPECT_LT((runs[1][k].box.min - runs[0][k].box.min).Length(), 1e-3f);
            EXPECT_LT((runs[1][k].box.max - runs[0][k].box.max).Length(), 1e-3f);
        }
    }
}

TEST_F(DynaCutTest, APerspectiveViewFromInsideTheObjectCutsOnlyInFrontOfTheEye)
{
    // Seen from inside a box, a prism with a cap behind the eye runs on through the eye and cuts
    // a reflected piece, at the lower left behind the camera, that the user never outlined.
    AddBox("Box", {});
    camera()->LookAt({0, 0, 5}, {0, 0, -1}, {0, 1, 0});
    camera()->SetPerspective(90.0f);
    mudbox::MudboxCurve* curve = scene()->AddCurve(mudbox::MudboxCurve::OnView, true);
    for (const auto& [x, y] : {std::pair{0.2f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.6f}, {0.2f, 0.6f}})
        curve->AddPoint({x, y, 0.0f});

    Click(window, "btn_dynacut");

    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    const std::vector<mudbox::Geometry*> objects = SceneObjects();
    ASSERT_EQ(objects.size(), 1u);
    // The cone from the eye to the back face, 0.4 of the depth wide and high at every depth.
    ExpectSolid(objects[0], kBoxVolume - 0.16 * 15.0 * 15.0 * 15.0 / 3.0);
    const mudbox::Mesh* mesh = objects[0]->CurrentLevel();
    const mudbox::Vector at = objects[0]->Transform()->Position();
    int behindTheEye = 0;
    for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i) {
        const mudbox::Vector p = mesh->VertexPosition(i) + at;
        const float fromFaces = kBoxEdge / 2 - std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        if (p.z > 5.5f && fromFaces > 0.5f)
            ++behindTheEye;
    }
    EXPECT_EQ(behindTheEye, 0) << "surface made inside the box behind the eye";
}

// ---------------------------------------------------------------- curves of every size and place

TEST_F(DynaCutTest, AThinBandFarLongerThanTheViewCutsTheSliceItCovers)
{
    // 0.003 view heights high and 2,000 long: its area is tiny beside its length times the size of
    // its coordinates, but not beside its length times its own height. Here it covers the sphere
    // from y = 2 to y = 3.5.
    SetDensity(6);
    SetCheck("chk_dynacut_split", true);
    mudbox::Geometry* source = AddSphereInView(1000.0f);
    const double sphere = minihost::Measure(source).volume;
    AddScreenCurve({{-1000, 0.004}, {1000, 0.004}, {1000, 0.007}, {-1000, 0.007}});

    Click(window, "btn_dynacut");

    ASSERT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    const std::vector<mudbox::Geometry*> parts = Results(source);
    ASSERT_EQ(parts.size(), 2u);
    const double slice = kPi * (100.0 * 1.5 - (3.5 * 3.5 * 3.5 - 2.0 * 2.0 * 2.0) / 3.0);
    ExpectSolid(parts[1], slice);
    ExpectSolid(parts[0], sphere - slice);
    const mudbox::AxisAlignedBoundingBox box = minihost::Measure(parts[1]).box;
    EXPECT_NEAR(box.min.y, 2.0f, 0.1f);
    EXPECT_NEAR(box.max.y, 3.5f, 0.1f);
    EXPECT_NEAR(box.max.x - box.min.x, 2 * std::sqrt(100 - 2.0 * 2.0), 0.5);
}

TEST_F(DynaCutTest, ATangleThatCrossesItselfMoreOftenThanItHasPointsIsCut)
{
    // Ten points, eleven crossings, a star of loops turning both ways. Split at its crossings
    // alone it falls into parts that each still touch themselves, and no part has an ear.
    SetDensity(6);
    SetCheck("chk_dynacut_split", true);
    mudbox::Geometry* source = AddSphereInView(30.0f);
    const double sphere = minihost::Measure(source).volume;
    AddScreenCurve({{0.2107, -0.0009}, {0.3929, 0.3946}, {0.0277, -0.2513}, {-0.3935, -0.2441}, {-0.2794, 0.4},
                    {0.2067, 0.0025}, {0.3935, -0.4}, {0.0233, 0.2416}, {-0.3902, 0.2454}, {-0.2812, -0.4}});

    Click(window, "btn_dynacut");

    ASSERT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    EXPECT_EQ(host().UndoDepth(), 2);
    const std::vector<mudbox::Geometry*> parts = Results(source);
    ASSERT_EQ(parts.size(), 2u);
    // The round sphere's chords over every point the curve winds round (0.0932 view heights
    // squared, 15 world units to a view-curve unit), summed on a fine grid: 361.6. The spikes of
    // the star are a few voxels wide, so their sides cost a few percent.
    ExpectSolid(parts[1], 361.6, 0.06);
    EXPECT_NEAR(minihost::Measure(parts[0]).volume + minihost::Measure(parts[1]).volume, sphere,
                kVolumeTolerance * sphere);
}

TEST_F(DynaCutTest, ASmallLassoOnAFarZoomedOutViewIsCutAtTheCentreAndOffIt)
{
    // A view 10 million units high: the sphere and a lasso of radius 5 round it are specks 1e-6
    // view heights across. Off the centre, where the sphere sits 0.45 view heights to the right,
    // its points are 0.45 plus that speck, and the lasso must still count as enclosing its disc.
    struct LassoCase {
        const char* label;
        float eyeX; // the view's centre, left of the sphere
    };
    const LassoCase cases[] = {{"at the centre", 0.0f}, {"off the centre", -2.25e6f}};
    SetDensity(6);
    for (const LassoCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        mudbox::Geometry* source = AddSphereInView(1e7f, c.eyeX);
        const mudbox::Vector centre = camera()->ProjectToView({0, 0, 0});
        const double radius = 5.0 / 5e6;
        std::vector<std::pair<double, double>> lasso;
        for (int i = 0; i < 64; ++i)
            lasso.emplace_back(centre.x * camera()->Aspect() + radius * std::cos(2 * kPi * i / 64),
                               centre.y + radius * std::sin(2 * kPi * i / 64));
        AddScreenCurve(lasso);

        Click(window, "btn_dynacut");

        ASSERT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
        const std::vector<mudbox::Geometry*> results = Results(source);
        ASSERT_EQ(results.size(), 1u);
        // What is left of a ball of radius 10 with a hole of radius 5 through it.
        ExpectSolid(results[0], 4.0 / 3.0 * kPi * std::pow(100.0 - 25.0, 1.5));
    }
}

// ---------------------------------------------------------------- checks

TEST_F(DynaCutTest, ChecksRunInOrderAndEachFailureChangesNothing)
{
    mudbox::Geometry* box = Add("Box", minihost::MakeBox({kBoxEdge, kBoxEdge, kBoxEdge}, true));
    mudbox::Geometry* sheet = Add("Sheet", minihost::MakeGrid(10, 10, 2, 2, true));
    const auto square = ScreenSquare({}, 4.0f, 4.0f);
    struct CheckCase {
        const char* label;
        mudbox::Geometry* active;
        int viewCurves;
        int surfaceCurves;
        const char* message;
    };
    const CheckCase cases[] = {
        // Selected but not active: DynaCut reads only the active object.
        {"no active object, no curve", nullptr, 0, 0, "Please select 1 object to DynaCut."},
        {"no active object, a view curve", nullptr, 1, 0, "Please select 1 object to DynaCut."},
        {"open mesh, no curve", sheet, 0, 0, "Geometry must be closed to process."},
        {"open mesh, a view curve", sheet, 1, 0, "Geometry must be closed to process."},
        {"no curve", box, 0, 0, "Please select 1 view curve."},
        {"two view curves", box, 2, 0, "Please select 1 view curve."},
        {"a view and a surface curve", box, 1, 1, "Please select 1 view curve."},
        {"a surface curve", box, 0, 1, "Please select 1 view curve."},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().ClearMessages();
        scene()->ClearCurves();
        Select({box});
        scene()->SetActiveGeometry(c.active);
        for (int i = 0; i < c.viewCurves; ++i)
            AddViewCurve(square);
        for (int i = 0; i < c.surfaceCurves; ++i) {
            mudbox::MudboxCurve* curve = scene()->AddCurve(mudbox::MudboxCurve::OnSurface, true);
            for (const mudbox::Vector& p : square)
                curve->AddPoint(p, {0, 0, 1});
        }

        Click(window, "btn_dynacut");

        EXPECT_EQ(MessageTexts(), QStringList{c.message});
        EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{box, sheet}));
        EXPECT_EQ(scene()->ActiveGeometry(), c.active);
        EXPECT_EQ(host().UndoDepth(), 0);
        EXPECT_EQ(host().AllGeometries().size(), 2u) << "a geometry was made before the checks";
    }
}

TEST_F(DynaCutTest, ACurveThatEnclosesNoAreaIsRefusedAndChangesNothing)
{
    mudbox::Geometry* box = AddBox("Box", {});
    struct FlatCase {
        const char* label;
        std::vector<mudbox::Vector> points; // world points on the screen
    };
    const FlatCase cases[] = {
        {"no point", {}},
        {"one point", {{1, 1, 0}}},
        {"two points", {{-3, 0, 0}, {4, 2, 0}}},
        {"all points equal", {{1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}}},
        {"all on one line", {{-4, -2, 0}, {0, 0, 0}, {6, 3, 0}, {2, 1, 0}, {-2, -1, 0}}},
        {"out and straight back", {{-5, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 0}}},
        {"out and back round a bend", {{-5, 0, 0}, {0, 0, 0}, {0, 5, 0}, {0, 0, 0}}},
        {"a loop traced there and back",
         {{-4, -3, 0}, {4, -3, 0}, {4, 3, 0}, {-4, 3, 0}, {-4, -3, 0}, {-4, 3, 0}, {4, 3, 0}, {4, -3, 0}}},
    };
    for (const bool split : {false, true}) {
        SetCheck("chk_dynacut_split", split);
        for (const FlatCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (split ? ", split" : ""));
            host().ClearMessages();
            scene()->ClearCurves();
            AddViewCurve(c.points);

            Click(window, "btn_dynacut");

            EXPECT_EQ(MessageTexts(), QStringList{"The view curve must enclose an area."});
            EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{box});
            EXPECT_EQ(scene()->ActiveGeometry(), box);
            EXPECT_TRUE(box->Shown());
            EXPECT_EQ(host().UndoDepth(), 0);
            EXPECT_EQ(host().AllGeometries().size(), 1u) << "a geometry was made";
        }
    }
}

} // namespace
