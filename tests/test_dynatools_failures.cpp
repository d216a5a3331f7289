// Running out of memory inside OpenVDB during DynaSkin and DynaBool: one clear error box, and
// the scene, the slots and the undo history as they were.

#include "HostFixture.h"
#include "failing/AllocationLimit.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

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

} // namespace
