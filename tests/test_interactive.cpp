// The interactive program's main window: File menu, scene list and view, kept in step with
// the host's scene.

#include "HostFixture.h"

#include "InteractiveHost.h"
#include "Json.h"
#include "ObjFiles.h"
#include "SceneList.h"
#include "SceneView.h"

#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

class InteractiveTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // One interactive host for the program: it adds its menu and docks to the host's one
        // main window, which owns it from then on.
        static minihost::InteractiveHost* shared = nullptr;
        if (!shared) {
            shared = new minihost::InteractiveHost(host().MainWindow());
            host().MainWindow()->resize(900, 600);
            host().MainWindow()->show();
        }
        interactive = shared;
        Settle();
    }

    static void Settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString Write(const QString& name, const QByteArray& bytes) { return WriteTestFile(dir.path(), name, bytes); }

    QListWidget* List() { return interactive->List()->findChild<QListWidget*>("minihost_scene_list"); }
    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < List()->count(); ++i)
            rows << List()->item(i)->text();
        return rows;
    }

    QTemporaryDir dir;
    minihost::InteractiveHost* interactive = nullptr;
};

const QByteArray TwoObjects = R"({
    "objects": [{"name": "A", "shape": "box", "size": [1, 1, 1], "position": [-1.5, 0, 0]},
                {"name": "B", "shape": "sphere", "radius": 1, "segments": 4, "position": [1.5, 0, 0]}],
    "selection": ["B"], "active": "A",
    "steps": [{"remove": "A"}]})";

} // namespace

TEST_F(InteractiveTest, FileMenuComesBeforeTheHostsAndThePluginsMenus)
{
    EXPECT_EQ(host().Menus(), QStringList({"File", "Edit", "Tarvex"}));
    EXPECT_EQ(host().MenuItems("File"), QStringList({"Open Scenario Scene...", "Import OBJ...",
                                                     "Export Active Object...", "", "Quit"}));
    EXPECT_EQ(host().MenuItems("Edit"), QStringList({"Undo", "Redo"}));
}

TEST_F(InteractiveTest, OpeningAScenarioBuildsItsSceneWithoutRunningItsSteps)
{
    host().AddObject("Old", minihost::MakeBox({1, 1, 1}, true));
    PickMenu("About");
    ASSERT_NE(Window("About Tarvex"), nullptr);

    interactive->OpenScene(Write("two.json", TwoObjects));
    EXPECT_EQ(Window("About Tarvex"), nullptr) << "the plug-in's windows close with the old scene";
    ASSERT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_EQ(scene()->ActiveGeometry()->Name(), "A");
    ASSERT_EQ(scene()->SelectionCount(), 1u);
    EXPECT_EQ(scene()->SelectionAt(0)->Name(), "B");
    EXPECT_EQ(Rows(), QStringList({"A", "B"}));
    EXPECT_FALSE(List()->item(0)->isSelected());
    EXPECT_TRUE(List()->item(1)->isSelected());
    EXPECT_TRUE(List()->item(0)->font().bold()) << "the active object stands out";

    // A malformed file changes nothing, nor does one whose last OBJ file cannot be read.
    EXPECT_THROW(interactive->OpenScene(Write("bad.json", R"({"objects": [{"name": "C"}]})")),
                 minihost::ScenarioError);
    EXPECT_EQ(Rows(), QStringList({"A", "B"}));
    EXPECT_EQ(scene()->GeometryCount(), 2u);
    PickMenu("About");
    Write("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    EXPECT_THROW(interactive->OpenScene(Write("missing.json", R"({"objects": [
        {"name": "C", "obj": "quad.obj"}, {"name": "D", "obj": "missing.obj"}]})")),
                 minihost::ScenarioError);
    ASSERT_EQ(host().AllGeometries().size(), 2u) << "nothing made and nothing lost";
    EXPECT_EQ(scene()->GeometryCount(), 2u);
    ASSERT_NE(scene()->ActiveGeometry(), nullptr);
    EXPECT_EQ(scene()->ActiveGeometry()->Name(), "A");
    EXPECT_NE(Window("About Tarvex"), nullptr) << "the plug-in's windows stay open";
}

TEST_F(InteractiveTest, SceneListSetsTheSelectionAndTheActiveObject)
{
    interactive->OpenScene(Write("two.json", TwoObjects));
    QListWidget* list = List();
    auto clickRow = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    };
    clickRow(0, Qt::NoModifier);
    clickRow(1, Qt::ControlModifier);
    ASSERT_EQ(scene()->SelectionCount(), 2u);
    EXPECT_EQ(scene()->SelectionAt(0)->Name(), "A");
    EXPECT_EQ(scene()->SelectionAt(1)->Name(), "B");

    clickRow(1, Qt::NoModifier);
    ASSERT_EQ(scene()->SelectionCount(), 1u);
    QTest::mouseClick(interactive->List()->findChild<QPushButton*>("minihost_set_active"), Qt::LeftButton);
    ASSERT_NE(scene()->ActiveGeometry(), nullptr);
    EXPECT_EQ(scene()->ActiveGeometry()->Name(), "B");
    EXPECT_TRUE(List()->item(1)->font().bold());
}

TEST_F(InteractiveTest, HostRedrawBringsListAndViewUpToDate)
{
    interactive->OpenScene(Write("empty.json", "{}"));
    const QImage empty = interactive->View()->grab().toImage();

    // An object put into the scene the way an operation does, then the operation's redraw.
    mudbox::Geometry* g = host().AddObject("Made", minihost::MakeSphere(1.0f, 4, true));
    scene()->ViewCamera()->SetOrthographic(4.0f);
    EXPECT_EQ(Rows(), QStringList());
    mudbox::TheKernel()->ViewPort()->Redraw(0, 0, 0, 0, 0);
    Settle();
    EXPECT_EQ(Rows(), QStringList({"Made"}));
    const QImage drawn = interactive->View()->grab().toImage();
    const QPoint centre = drawn.rect().center();
    EXPECT_NE(drawn.pixel(centre), empty.pixel(centre)) << "the sphere covers the middle of the view";

    scene()->DetachGeometry(g);
    mudbox::TheKernel()->ViewPort()->Redraw(0, 0, 0, 0, 0);
    Settle();
    EXPECT_EQ(Rows(), QStringList());
}

TEST_F(InteractiveTest, ImportsAndExportsObjFiles)
{
    interactive->ImportObj(Write("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"));
    interactive->ImportObj(
        Write("pentagon.obj", "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 2 0\nv -1 1 0\nf 1 2 3 4 5\n"));
    EXPECT_EQ(Rows(), QStringList({"quad", "pentagon"}));
    ASSERT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_EQ(scene()->GeometryAt(0)->CurrentLevel()->Type(), mudbox::Topology::typeQuadric);
    EXPECT_EQ(scene()->GeometryAt(1)->CurrentLevel()->Type(), mudbox::Topology::typeTriangular);
    EXPECT_EQ(scene()->GeometryAt(1)->CurrentLevel()->FaceCount(), 3u);
    EXPECT_THROW(interactive->ImportObj(dir.filePath("missing.obj")), std::runtime_error);
    EXPECT_THROW(interactive->ImportObj(Write("garbled.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")),
                 std::runtime_error);
    EXPECT_EQ(scene()->GeometryCount(), 2u);

    EXPECT_THROW(interactive->ExportActive(dir.filePath("none.obj")), std::runtime_error)
        << "no active object";
    mudbox::Geometry* quad = scene()->GeometryAt(0);
    quad->Transform()->SetPosition({0.25f, -3.0f, 7.0f});
    scene()->SetActiveGeometry(quad);
    interactive->ExportActive(dir.filePath("exported.obj"));
    const minihost::MeshData back = minihost::ReadObj(dir.filePath("exported.obj"), true);
    ASSERT_EQ(back.positions.size(), 4u);
    EXPECT_EQ(back.positions[2], mudbox::Vector(1.25f, -2.0f, 7.0f));
    EXPECT_EQ(back.indices, std::vector<std::uint32_t>({0, 1, 2, 3}));
}
