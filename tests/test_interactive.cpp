// The interactive program's main window: File menu, scene list and view, kept in step with
// the host's scene.

#include "FileSizeLimit.h"
#include "HostFixture.h"

#include "InteractiveHost.h"
#include "Json.h"
#include "ObjFiles.h"
#include "SceneList.h"
#include "SceneView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

// Adds a temporary folder for written files and the program's one interactive host to the host
// fixture, with helpers that read the scene list and drive an export through the File menu.
class InteractiveTest : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Write and every export path depend on this folder.
        ASSERT_TRUE(dir.isValid());
        // One interactive host for the program: it adds its menu and docks to the host's one
        // main window, which owns it from then on.
        static minihost::InteractiveHost* shared = nullptr;
        // The host is made only on the first SetUp. Every later test reuses it, together with its
        // menu, docks and window size, and the main window owns it, so it is never deleted here.
        if (!shared) {
            shared = new minihost::InteractiveHost(host().MainWindow());
            host().MainWindow()->resize(900, 600);
            host().MainWindow()->show();
        }
        interactive = shared;
        // Lets the window show and any queued updates run before the test starts.
        Settle();
    }

    static void Settle()
    {
        QApplication::processEvents();
        // processEvents alone leaves objects queued with deleteLater in place, so this step makes
        // widgets that were removed disappear before a test looks at them.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        // Returns the path of the file written into the test's folder.
        return WriteTestFile(dir.path(), name, bytes);
    }

    // Looks the list up by its object name inside the scene-list widget.
    QListWidget* List() { return interactive->List()->findChild<QListWidget*>("minihost_scene_list"); }
    // Row texts in display order, which the tests compare with the scene's object names.
    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < List()->count(); ++i)
            rows << List()->item(i)->text();
        return rows;
    }

    /// Picks File > Export Active Object..., names file in the file dialog (agreeing to replace
    /// it) and closes every message box that follows. With a limit, files can grow no larger
    /// than that from the moment the file is named until the program has answered. Returns the
    /// boxes shown, as "title: text".
    QStringList ExportThroughMenu(const QString& file, std::optional<rlim_t> limit)
    {
        // The file dialog keeps its settings in the user's configuration folder.
        static QTemporaryDir config;
        // The static folder lives for the whole program, so the dialog's remembered settings never
        // come from the user's own configuration and are never written back to it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QAction* action = nullptr;
        // Searches only the File menu. If several items match, the last one wins.
        for (QAction* menu : host().MainWindow()->menuBar()->actions())
            if (menu->menu() && menu->text() == "File")
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == "Export Active Object...")
                        action = item;
        if (!action) {
            ADD_FAILURE() << "no Export Active Object item";
            return {};
        }

        // While set, this holds the file size limit. It is set when the file is named and cleared
        // at the program's first message box.
        std::optional<FileSizeLimit> limited;
        // The file dialog already filled in, so ticks that fire while its queued accept is pending
        // do nothing.
        const QFileDialog* named = nullptr;
        QStringList boxes;
        QElapsedTimer waited;
        waited.start();
        // trigger() runs the dialogs in nested event loops, and this timer keeps firing inside
        // them every 10 ms to answer whatever modal window is open.
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Once 30 s have passed, any modal window still open is closed and reported, so a
            // stuck dialog fails the test instead of hanging it.
            if (modal && waited.elapsed() > 30000) {
                ADD_FAILURE() << "a window stayed open: " << modal->windowTitle().toStdString();
                modal->close();
                return;
            }
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (dialog == named)
                    return;
                named = dialog;
                // Typed, as a user would: selectFile() leaves alone a name field that has focus.
                if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText(file);
                else
                    ADD_FAILURE() << "the file dialog has no file name field";
                // The limit starts only after the name is typed, so it covers the program's
                // writing and nothing before it.
                if (limit)
                    limited.emplace(*limit);
                // Later, so that this driver is free again to answer the question whether to
                // replace the file.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // A box whose parent is the file dialog is the question whether to replace the
                // file. It is answered Yes and is neither recorded nor allowed to lift the limit.
                if (qobject_cast<QFileDialog*>(box->parentWidget())) {
                    box->button(QMessageBox::Yes)->click();
                    return;
                }
                // The limit is lifted before the box is recorded and closed, so nothing the
                // program does afterwards runs under it.
                limited.reset();
                boxes << box->windowTitle() + ": " + box->text();
                box->accept();
            }
        });
        driver.start(10);
        // Returns only when every dialog opened by the action has closed.
        action->trigger();
        driver.stop();
        return boxes;
    }

    // A fresh folder for each test, removed together with the fixture.
    QTemporaryDir dir;
    minihost::InteractiveHost* interactive = nullptr;
};

// A box A and a sphere B, with B selected and A active. The step that removes A must not run when
// the scene is only opened.
const QByteArray TwoObjects = R"({
    "objects": [{"name": "A", "shape": "box", "size": [1, 1, 1], "position": [-1.5, 0, 0]},
                {"name": "B", "shape": "sphere", "radius": 1, "segments": 4, "position": [1.5, 0, 0]}],
    "selection": ["B"], "active": "A",
    "steps": [{"remove": "A"}]})";

} // namespace

TEST_F(InteractiveTest, FileMenuComesBeforeTheHostsAndThePluginsMenus)
{
    // The empty item is the separator before Quit.
    EXPECT_EQ(host().Menus(), QStringList({"File", "Edit", "Tarvex"}));
    EXPECT_EQ(host().MenuItems("File"), QStringList({"Open Scenario Scene...", "Import OBJ...",
                                                     "Export Active Object...", "", "Quit"}));
    EXPECT_EQ(host().MenuItems("Edit"), QStringList({"Undo", "Redo"}));
}

TEST_F(InteractiveTest, OpeningAScenarioBuildsItsSceneWithoutRunningItsSteps)
{
    host().AddObject("Old", minihost::MakeBox({1, 1, 1}, true));
    // Opens a plug-in window, so the test can check that opening a scene closes it.
    PickMenu("About");
    ASSERT_NE(Window("About Tarvex"), nullptr);

    interactive->OpenScene(Write("two.json", TwoObjects));
    EXPECT_EQ(Window("About Tarvex"), nullptr) << "the plug-in's windows close with the old scene";
    ASSERT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_EQ(scene()->ActiveGeometry()->Name(), "A");
    ASSERT_EQ(scene()->SelectionCount(), 1u);
    EXPECT_EQ(scene()->SelectionAt(0)->Name(), "B");
    // Rows follow the scene's order, the list selection mirrors the scene's selection, and the
    // active object is the bold row.
    EXPECT_EQ(Rows(), QStringList({"A", "B"}));
    EXPECT_FALSE(List()->item(0)->isSelected());
    EXPECT_TRUE(List()->item(1)->isSelected());
    EXPECT_TRUE(List()->item(0)->font().bold()) << "the active object stands out";

    // A malformed file changes nothing, nor does one whose last OBJ file cannot be read.
    EXPECT_THROW(interactive->OpenScene(Write("bad.json", R"({"objects": [{"name": "C"}]})")),
                 minihost::ScenarioError);
    // An object given only a name is rejected, and the rows and the scene stay as they were.
    EXPECT_EQ(Rows(), QStringList({"A", "B"}));
    EXPECT_EQ(scene()->GeometryCount(), 2u);
    // Reopens the plug-in window to check that failed opens leave it alone.
    PickMenu("About");
    Write("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    // C's OBJ file can be read but D's cannot. Neither object may be left behind, and the old
    // objects must not be lost.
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
    // Clicks the centre of the row's rectangle in the list's viewport.
    auto clickRow = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    };
    clickRow(0, Qt::NoModifier);
    // Ctrl adds B to the selection, and the selection keeps click order: A first, then B.
    clickRow(1, Qt::ControlModifier);
    ASSERT_EQ(scene()->SelectionCount(), 2u);
    EXPECT_EQ(scene()->SelectionAt(0)->Name(), "A");
    EXPECT_EQ(scene()->SelectionAt(1)->Name(), "B");

    // A plain click replaces the selection with B alone.
    clickRow(1, Qt::NoModifier);
    ASSERT_EQ(scene()->SelectionCount(), 1u);
    // With B the only selected row, the button makes B active and its row bold.
    QTest::mouseClick(interactive->List()->findChild<QPushButton*>("minihost_set_active"), Qt::LeftButton);
    ASSERT_NE(scene()->ActiveGeometry(), nullptr);
    EXPECT_EQ(scene()->ActiveGeometry()->Name(), "B");
    EXPECT_TRUE(List()->item(1)->font().bold());
}

TEST_F(InteractiveTest, HostRedrawBringsListAndViewUpToDate)
{
    // The empty scenario gives an empty scene, and its picture is the baseline the drawn sphere
    // must differ from.
    interactive->OpenScene(Write("empty.json", "{}"));
    const QImage empty = interactive->View()->grab().toImage();

    // An object put into the scene the way an operation does, then the operation's redraw.
    mudbox::Geometry* g = host().AddObject("Made", minihost::MakeSphere(1.0f, 4, true));
    // A view 4 high, so that a sphere of radius 1 covers the view's centre.
    scene()->ViewCamera()->SetOrthographic(4.0f);
    // Adding an object does not update the list by itself. Only the redraw that follows does.
    EXPECT_EQ(Rows(), QStringList());
    mudbox::TheKernel()->ViewPort()->Redraw(0, 0, 0, 0, 0);
    Settle();
    EXPECT_EQ(Rows(), QStringList({"Made"}));
    const QImage drawn = interactive->View()->grab().toImage();
    const QPoint centre = drawn.rect().center();
    EXPECT_NE(drawn.pixel(centre), empty.pixel(centre)) << "the sphere covers the middle of the view";

    // Detaching also shows up only after the next redraw.
    scene()->DetachGeometry(g);
    mudbox::TheKernel()->ViewPort()->Redraw(0, 0, 0, 0, 0);
    Settle();
    EXPECT_EQ(Rows(), QStringList());
}

TEST_F(InteractiveTest, ImportsAndExportsObjFiles)
{
    // A single four-corner face imports as a quad mesh. The pentagon imports as a triangle mesh of
    // 5 - 2 = 3 faces.
    interactive->ImportObj(Write("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"));
    interactive->ImportObj(
        Write("pentagon.obj", "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 2 0\nv -1 1 0\nf 1 2 3 4 5\n"));
    EXPECT_EQ(Rows(), QStringList({"quad", "pentagon"}));
    ASSERT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_EQ(scene()->GeometryAt(0)->CurrentLevel()->Type(), mudbox::Topology::typeQuadric);
    EXPECT_EQ(scene()->GeometryAt(1)->CurrentLevel()->Type(), mudbox::Topology::typeTriangular);
    EXPECT_EQ(scene()->GeometryAt(1)->CurrentLevel()->FaceCount(), 3u);
    // A missing file and a NaN coordinate both throw, and neither adds an object.
    EXPECT_THROW(interactive->ImportObj(dir.filePath("missing.obj")), std::runtime_error);
    EXPECT_THROW(interactive->ImportObj(Write("garbled.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")),
                 std::runtime_error);
    EXPECT_EQ(scene()->GeometryCount(), 2u);

    // Importing does not make an object active, so there is nothing to export yet.
    EXPECT_THROW(interactive->ExportActive(dir.filePath("none.obj")), std::runtime_error)
        << "no active object";
    mudbox::Geometry* quad = scene()->GeometryAt(0);
    // The export is in world space: corner 2, (1, 1, 0), moved by (0.25, -3, 7), must read back as
    // (1.25, -2, 7).
    quad->Transform()->SetPosition({0.25f, -3.0f, 7.0f});
    scene()->SetActiveGeometry(quad);
    interactive->ExportActive(dir.filePath("exported.obj"));
    const minihost::MeshData back = minihost::ReadObj(dir.filePath("exported.obj"), true);
    ASSERT_EQ(back.positions.size(), 4u);
    EXPECT_EQ(back.positions[2], mudbox::Vector(1.25f, -2.0f, 7.0f));
    EXPECT_EQ(back.indices, std::vector<std::uint32_t>({0, 1, 2, 3}));

    // A link is followed: the file it leads to is replaced and the link stays.
    ASSERT_TRUE(QFile::link(dir.filePath("exported.obj"), dir.filePath("link.obj")));
    // Back at the origin, so corner 2 reads back as (1, 1, 0) in the file the link leads to.
    quad->Transform()->SetPosition({0.0f, 0.0f, 0.0f});
    interactive->ExportActive(dir.filePath("link.obj"));
    EXPECT_TRUE(QFileInfo(dir.filePath("link.obj")).isSymLink());
    EXPECT_EQ(minihost::ReadObj(dir.filePath("exported.obj"), true).positions[2], mudbox::Vector(1, 1, 0));
}

TEST_F(InteractiveTest, AnExportCutShortIsReportedAndLeavesTheFileAsItWas)
{
    // Smaller than Qt's own write buffer, the way a short file could pass for a written one.
    const rlim_t limit = 4096;
    // The sphere's OBJ text must lie between the limit and 16384 bytes, so that the limited write
    // really is cut short.
    mudbox::Geometry* ball = host().AddObject("Ball", minihost::MakeSphere(1.0f, 4, true));
    scene()->SetActiveGeometry(ball);
    const QByteArray text = minihost::WriteObj(ball);
    ASSERT_GT(text.size(), int(limit));
    ASSERT_LT(text.size(), 16384);

    const QDir folder(dir.filePath("exports"));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    // Describes a file by its name, its size and a hash of its bytes, so any change of content
    // shows.
    const auto entry = [](const QString& name, const QByteArray& bytes) {
        return QStringLiteral("%1: %2 bytes, hash %3").arg(name).arg(bytes.size()).arg(qHash(bytes));
    };
    // Lists hidden entries as well, so a temporary file left beside the export would show. A file
    // that cannot be read shows as "?".
    const auto everything = [&] {
        QStringList all;
        for (const QFileInfo& f :
             folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QFile file(f.filePath());
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
            all << entry(f.fileName(), bytes);
        }
        return all;
    };
    const struct {
        const char* name;
        const char* before; // the file's bytes before the export, or nullptr for none
    } cases[] = {{"a new file", nullptr}, {"over an earlier export", "o Old\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QStringLiteral("ball.obj"));
        // Each case starts from a known folder: the file is removed, then rewritten only when the
        // case has earlier bytes.
        QFile::remove(file);
        if (c.before)
            WriteTestFile(folder.path(), "ball.obj", c.before);
        const QStringList before = everything();

        // The only box must be the program's error, naming the file and the system's text for
        // EFBIG.
        EXPECT_EQ(ExportThroughMenu(file, limit),
                  QStringList({"Export Active Object: Cannot write " + file + ": " +
                               QString::fromLocal8Bit(std::strerror(EFBIG))}));
        EXPECT_EQ(everything(), before) << "no short file, no file written beside it";

        // Without a limit no box appears, and the folder holds only ball.obj with exactly the text
        // WriteObj gives.
        EXPECT_EQ(ExportThroughMenu(file, std::nullopt), QStringList());
        EXPECT_EQ(everything(), QStringList(entry("ball.obj", text)));
    }
}
