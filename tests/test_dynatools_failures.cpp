// Running out of memory inside OpenVDB during DynaSkin and DynaBool, and sources whose positions
// are not numbers (as a broken import leaves them): one clear error box, and the scene, the slots
// and the undo history as they were.

#include "HostFixture.h"
#include "failing/AllocationLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <limits>

namespace {

constexpr std::size_t kOneMegabyte = 1 << 20;

class DynaToolsFailures : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PickMenu("DynaTools");
        window = Window("DynaTools");
        ASSERT_NE(window, nullptr);
        // Large enough that density 10 needs far more than one megabyte in single blocks.
        a = Add("A", minihost::MakeBox({40, 40, 40}, true));
        b = Add("B", minihost::MakeBox({40, 40, 40}, false));
        b->Transform()->SetPosition({10, 0, 0});
    }

    void SetDensity(int level) { Child<QSpinBox>(window, "spin_density")->setValue(level); }

    /// Runs the action ("DynaSkin", "DynaBool" or "DynaCut") on A (and B as Object B), DynaCut
    /// with a square view curve round the view's centre mirrored across both axes.
    void Run(const std::string& action)
    {
        if (action == "DynaSkin") {
            scene()->SetActiveGeometry(a);
            Click(window, "btn_dynaskin");
        } else if (action == "DynaBool") {
            Select({a});
            Click(window, "btn_add_obj_A");
            Select({b});
            Click(window, "btn_add_obj_B");
            Click(window, "btn_bool_union");
        } else {
            scene()->SetActiveGeometry(a);
            mudbox::MudboxCurve* curve = scene()->AddCurve(mudbox::MudboxCurve::OnView, true);
            for (const auto& p : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
                curve->AddPoint({p.first, p.second, 0.0f});
            auto* mirror = Child<QComboBox>(window, "cbo_dynacut_mirror");
            mirror->setCurrentIndex(mirror->findText("XY"));
            Click(window, "btn_dynacut");
        }
    }
    static constexpr const char* kActions[] = {"DynaSkin", "DynaBool", "DynaCut"};

    QWidget* window = nullptr;
    mudbox::Geometry* a = nullptr;
    mudbox::Geometry* b = nullptr;
};

TEST_F(DynaToolsFailures, DynaSkinOutOfMemoryReportsOnceAndChangesNothing)
{
    scene()->SetActiveGeometry(a);
    SetDensity(10);
    {
        AllocationLimit limit(kOneMegabyte);
        Click(window, "btn_dynaskin");
    }
    EXPECT_EQ(MessageTexts(),
              QStringList{"Not enough memory to DynaSkin at this density level; try a lower density level."});
    EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{a, b}));
    EXPECT_EQ(scene()->ActiveGeometry(), a);
    EXPECT_TRUE(a->Shown());
    EXPECT_EQ(host().UndoDepth(), 0);

    // The advice works.
    host().ClearMessages();
    SetDensity(2);
    Click(window, "btn_dynaskin");
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(host().UndoDepth(), 1);
}

TEST_F(DynaToolsFailures, DynaBoolOutOfMemoryReportsOnceAndKeepsTheSlots)
{
    Select({a});
    Click(window, "btn_add_obj_A");
    Select({b});
    Click(window, "btn_add_obj_B");
    SetDensity(10);
    {
        AllocationLimit limit(kOneMegabyte);
        Click(window, "btn_bool_union");
    }
    EXPECT_EQ(MessageTexts(),
              QStringList{"Not enough memory to DynaBool at this density level; try a lower density level."});
    EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{a, b}));
    EXPECT_EQ(host().UndoDepth(), 0);
    EXPECT_EQ(Child<QLabel>(window, "lbl_obj_A_name")->text(), "A");
    EXPECT_EQ(Child<QLabel>(window, "lbl_obj_B_name")->text(), "B");

    host().ClearMessages();
    SetDensity(2);
    Click(window, "btn_bool_union");
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(host().UndoDepth(), 1);
    EXPECT_EQ(Child<QLabel>(window, "lbl_obj_A_name")->text(), "Add an object");
}

TEST_F(DynaToolsFailures, SourcesAtPositionsThatAreNotNumbersAreRefused)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::function<void(mudbox::Geometry*)> spoil;
    } spoils[] = {
        {"a corner at NaN",
         [](mudbox::Geometry* g) {
             g->CurrentLevel()->SetVertexPosition(0, {nan, 0, 0});
         }},
        {"a corner at infinity",
         [](mudbox::Geometry* g) {
             g->CurrentLevel()->SetVertexPosition(5, {0, 0, -inf});
         }},
        {"a position of NaN",
         [](mudbox::Geometry* g) {
             g->Transform()->SetPosition({0, nan, 0});
         }},
        {"an infinite scale",
         [](mudbox::Geometry* g) {
             g->Transform()->SetScale({inf, 1, 1});
         }},
    };
    SetDensity(1);
    for (const char* action : kActions)
        for (const auto& spoil : spoils) {
            SCOPED_TRACE(std::string(action) + ", " + spoil.name);
            host().Reset();
            a = Add("A", minihost::MakeBox({40, 40, 40}, true));
            b = Add("B", minihost::MakeBox({40, 40, 40}, false));
            // Object B is the spoilt one for DynaBool, so that a check of Object A alone would pass it.
            spoil.spoil(std::string(action) == "DynaBool" ? b : a);
            Run(action);
            EXPECT_EQ(MessageTexts(),
                      QStringList{"Geometry has invalid vertex positions (not finite numbers)."});
            EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{a, b}));
            EXPECT_TRUE(a->Shown());
            EXPECT_TRUE(b->Shown());
            EXPECT_EQ(host().UndoDepth(), 0);
        }
}

// A few faces spanning ten billion units: its voxel extent leaves every integer type the estimate
// might count it in, long before it leaves the library's voxel coordinates.
TEST_F(DynaToolsFailures, SourcesSpanningFarBeyondTheVoxelCoordinatesAreRefused)
{
    SetDensity(10);
    for (const char* action : kActions) {
        SCOPED_TRACE(action);
        host().Reset();
        a = Add("A", minihost::MakeBox({1e10f, 1e10f, 1e10f}, true));
        b = Add("B", minihost::MakeBox({40, 40, 40}, false));
        Run(action);
        EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Not enough memory to %1 at this density level; "
                                                             "try a lower density level.")
                                                  .arg(action)});
        EXPECT_EQ(SceneObjects(), (std::vector<mudbox::Geometry*>{a, b}));
        EXPECT_TRUE(a->Shown());
        EXPECT_EQ(host().UndoDepth(), 0);
    }
}

} // namespace
