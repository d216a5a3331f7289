// Running out of memory inside OpenVDB during DynaCut: one clear error box, no prism left in the
// scene, and the scene and the undo history as they were.

#include "HostFixture.h"
#include "failing/AllocationLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace {

class DynaCutFailures : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PickMenu("DynaTools");
        window = Window("DynaTools");
        ASSERT_NE(window, nullptr);
        // Four prisms, each made into a scene geometry in turn, and a split.
        auto* mirror = Child<QComboBox>(window, "cbo_dynacut_mirror");
        mirror->setCurrentIndex(mirror->findText("XY"));
        Child<QCheckBox>(window, "chk_dynacut_split")->setChecked(true);
        AddBoxAndCurve();
    }

    /// A box of 40 and a square curve over its upper right quarter (the default view is 10 high).
    void AddBoxAndCurve()
    {
        source = Add("Box", minihost::MakeBox({40, 40, 40}, true));
        scene()->SetActiveGeometry(source);
        mudbox::MudboxCurve* curve = scene()->AddCurve(mudbox::MudboxCurve::OnView, true);
        for (const auto& p : {std::pair{0.4f, 0.4f}, {1.6f, 0.4f}, {1.6f, 1.6f}, {0.4f, 1.6f}})
            curve->AddPoint({p.first, p.second, 0.0f});
    }


    QWidget* window = nullptr;
    mudbox::Geometry* source = nullptr;
};

TEST_F(DynaCutFailures, OutOfMemoryAtAnyStepReportsOnceAndLeavesNoPrismBehind)
{
    // The finer the density, the earlier in the action the first large block is asked for: the
    // first prism's level set at the finest, while its geometry is in the scene; a mirror
    // image's, with the first prism's geometry in the scene too, at a coarser one.
    int failures = 0;
    for (int density = 10; density >= 4; --density) {
        SCOPED_TRACE(density);
        host().ClearMessages();
        Child<QSpinBox>(window, "spin_density")->setValue(density);
        const std::size_t geometriesBefore = host().AllGeometries().size();
        {
            AllocationLimit limit(1 << 20);
            Click(window, "btn_dynacut");
        }
        if (host().UndoDepth() == 2) {
            EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
            break;
        }
        ++failures;
        EXPECT_EQ(
            MessageTexts(),
            QStringList{"Not enough memory to DynaCut at this density level; try a lower density level."});
        EXPECT_GT(host().AllGeometries().size(), geometriesBefore) << "failed before any prism was made";
        EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{source});
        EXPECT_EQ(scene()->ActiveGeometry(), source);
        EXPECT_TRUE(source->Shown());
        EXPECT_EQ(host().UndoDepth(), 0);
    }
    EXPECT_GT(failures, 0);

    // The advice works.
    host().Reset();
    AddBoxAndCurve();
    Child<QSpinBox>(window, "spin_density")->setValue(2);
    Click(window, "btn_dynacut");
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("; ").toStdString();
    EXPECT_EQ(host().UndoDepth(), 2);
}

} // namespace
