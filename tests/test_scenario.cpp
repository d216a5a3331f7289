// The scenario runner: what a malformed scenario reports, what a run reports, the files it
// writes and where, and how steps work the widgets. Most runs happen in this process
// (RunScenario); the last tests run the minihost program itself for its exit status.

#include "HostFixture.h"

#include "ObjFiles.h"
#include "Runner.h"

#include "plugin/AddGeometryOperation.h"
#include "plugin/ReportError.h"
#include "plugin/ToggleButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

/// A small tool window made by the test, standing in for the plug-in's tools: its widgets
/// count the signals a user's edits send, and "btn_add_box" commits a box of the form's size
/// through the plug-in's own add-a-geometry operation, as a tool does.
class BoxTool : public QWidget {
public:
    // The member initializers below run before this body, so every widget pointer already exists
    // when add names it and puts it in the layout. Steps find widgets by these object names, and
    // the range limits set here are the numbers the malformed cases quote back.
    explicit BoxTool(const QString& title)
    {
        setWindowTitle(title);
        // The layout makes this window the parent of each widget added, so the window deletes them
        // and the raw member pointers need no cleanup of their own.
        auto* layout = new QVBoxLayout(this);
        auto add = [&](QWidget* w, const char* name) {
            w->setObjectName(QLatin1String(name));
            layout->addWidget(w);
        };
        add(size, "spin_size");
        // The spin box's default of 0 is clamped up to 1 here, which is why the two-window test
        // still finds 1 in the window it did not name.
        size->setRange(1, 10);
        add(offset, "dspin_offset");
        // These bounds are what the -5.5 case reports as "the range -5 to 5".
        offset->setRange(-5.0, 5.0);
        add(level, "sldr_level");
        level->setRange(0, 100);
        add(flag, "chk_flag");
        flag->setText(QStringLiteral("Flag"));
        add(mode, "cbo_mode");
        // The "Xor" case lists these items back in this order.
        mode->addItems({QStringLiteral("Union"), QStringLiteral("Difference")});
        add(header, "tbtn_header");
        add(addBox, "btn_add_box");
        addBox->setText(QStringLiteral("Add Box"));
        add(fail, "btn_fail");
        fail->setText(QStringLiteral("Fail"));
        add(disabled, "btn_disabled");
        // The disabled button and the hidden one give the "is disabled" and "is hidden" click
        // errors.
        disabled->setEnabled(false);
        add(hidden, "btn_hidden");
        // The button is hidden before the window is shown, so it stays hidden when show() runs.
        hidden->hide();
        // A label can be neither set nor clicked, and the malformed cases check both refusals.
        add(note, "lbl_note");

        // editingFinished comes only when the field is left or confirmed, so the set test's count
        // of 1 shows the runner finishes an edit as a user would.
        QObject::connect(size, &QSpinBox::editingFinished, [this] { ++sizeEdits; });
        // sliderReleased is not sent by setValue, so a count of 1 shows the runner presses and
        // releases the slider.
        QObject::connect(level, &QSlider::sliderReleased, [this] { ++levelReleases; });
        // toggled comes only when the state changes, so setting an already checked box leaves the
        // count alone.
        QObject::connect(flag, &QCheckBox::toggled, [this] { ++flagToggles; });
        // activated, unlike currentIndexChanged, comes only from a user's pick. qOverload selects
        // its int-argument form.
        QObject::connect(mode, qOverload<int>(&QComboBox::activated), [this] { ++modePicks; });
        QObject::connect(addBox, &QPushButton::clicked, [this] { AddBox(); });
        // The round-trip test expects this text, with the title "Tarvex Error", in the messages of
        // the next snapshot and in no later one.
        QObject::connect(fail, &QPushButton::clicked,
                         [] { ReportError(QStringLiteral("Please select 1 object.")); });
        // The runner looks for widgets and windows only among the open windows, so the tool must
        // be shown before any scenario runs.
        show();
    }

    // The box's edge is the spin box value and its x position is the decimal spin box value. With
    // 4 and 0.1 the round-trip test expects volume 64 and an x of 0.1 widened from float.
    void AddBox()
    {
        auto* g = static_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1));
        g->SetName(QStringLiteral("AddedBox"));
        const float s = float(size->value());
        auto* level0 =
            static_cast<mudbox::SubdivisionLevel*>(minihost::BuildMesh(minihost::MakeBox({s, s, s}, true)));
        // The level is attached and made current before the operation runs, so the geometry
        // already has its mesh when it is committed.
        g->AttachLevel(level0, 0);
        g->MakeLevelCurrent(level0);
        g->Transform()->SetPosition({float(offset->value()), 0.0f, 0.0f});
        // The operation object lives only for this call, yet the round-trip test still undoes and
        // redoes the box it added afterwards.
        ExtractedGeo op;
        op.Run(g);
    }

    // Each widget is created here without a parent and handed to the window by add in the
    // constructor.
    QSpinBox* size = new QSpinBox;
    QDoubleSpinBox* offset = new QDoubleSpinBox;
    QSlider* level = new QSlider(Qt::Horizontal);
    QCheckBox* flag = new QCheckBox;
    QComboBox* mode = new QComboBox;
    ToggleButton* header = new ToggleButton(nullptr);
    QPushButton* addBox = new QPushButton;
    QPushButton* fail = new QPushButton;
    QPushButton* disabled = new QPushButton;
    QPushButton* hidden = new QPushButton;
    QLabel* note = new QLabel;
    // The set test reads these counters to tell user-like edits apart from plain value changes.
    int sizeEdits = 0, levelReleases = 0, flagToggles = 0, modePicks = 0;
};

class ScenarioTest : public HostTest {
protected:
    // If the temporary folder cannot be made, the ASSERT ends the test before any Run writes into
    // it.
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    /// Writes json as the scenario file (relative to the temporary folder) and runs it with
    /// its output into out/ of that folder.
    int Run(const QByteArray& json, const QString& scenario = QStringLiteral("scenario.json"),
            const minihost::ClickWrapper& aroundClick = {})
    {
        // The scenario name may hold folders, such as scenes/tour.json, so its folder is made
        // before writing. Paths inside the scenario are then resolved against that folder.
        scenarioPath = dir.filePath(scenario);
        QDir().mkpath(QFileInfo(scenarioPath).absolutePath());
        WriteFile(scenarioPath, json);
        // Both texts are cleared so that each call holds only its own run's output.
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        status = minihost::RunScenario(scenarioPath, OutFolder(), o, e, aroundClick);
        // QTextStream buffers its writes, so out and err hold the full text only after these
        // flushes.
        o.flush();
        e.flush();
        // A missing report gives an empty object, so Snapshot reports a failure instead of reading
        // a stale or absent file.
        QFile file(OutPath(QStringLiteral("report.json")));
        report =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
        return status;
    }

    QString OutFolder() const { return dir.filePath(QStringLiteral("out")); }
    QString OutPath(const QString& name) const { return QDir(OutFolder()).filePath(name); }
    // Callers pass paths in folders that may not exist yet, such as meshes/triangle.obj or
    // out/report.json.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        WriteTestFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), bytes);
    }

    // Returns the first snapshot with that label. When none matches, the test is marked failed but
    // keeps running with an empty object, so the checks that follow fail instead of crashing.
    QJsonObject Snapshot(const QString& label) const
    {
        for (const QJsonValue& s : report.value("snapshots").toArray())
            if (s.toObject().value("label").toString() == label)
                return s.toObject();
        ADD_FAILURE() << "no snapshot " << label.toStdString();
        return {};
    }
    /// The report's entry for the last geometry of that name in a snapshot.
    static QJsonObject ObjectIn(const QJsonObject& snapshot, const QString& name)
    {
        QJsonObject found;
        for (const QJsonValue& o : snapshot.value("objects").toArray())
            if (o.toObject().value("name").toString() == name)
                found = o.toObject();
        EXPECT_FALSE(found.isEmpty()) << "no object " << name.toStdString();
        return found;
    }
    // Entries that are not strings come out as empty strings.
    static QStringList Strings(const QJsonValue& v)
    {
        QStringList list;
        for (const QJsonValue& s : v.toArray())
            list << s.toString();
        return list;
    }

    // Each test gets a fresh folder, which QTemporaryDir deletes when the fixture is destroyed.
    QTemporaryDir dir;
    QString scenarioPath, out, err;
    // status stays -1 until Run is called.
    int status = -1;
    QJsonObject report;
};

// The text is the "objects" member without braces, for WithBall to splice. At two segments the
// ball has 24 faces, the count the face-past-the-mesh case names.
const QByteArray BallScene =
    R"("objects": [{"name": "Ball", "shape": "sphere", "radius": 1, "segments": 2}])";

// For example, WithBall(R"("selection": ["Ghost"])") gives {"objects": [the ball], "selection":
// ["Ghost"]}.
QByteArray WithBall(const QByteArray& rest) { return "{" + BallScene + ", " + rest + "}"; }

struct MalformedCase {
    const char* name;
    QByteArray json;
    // The message is checked as a prefix only, so cases whose text ends with a file path give just
    // its start.
    const char* message; // what follows "minihost: FILE: "
};

const MalformedCase MalformedCases[] = {
    {"bad JSON", R"({"steps": [{"menu": "About"} )", "not valid JSON at line 1, column 30"},
    {"not an object", "[]", "the scenario must be a JSON object"},
    {"unknown top-level key", R"({"object": []})", "unknown key \"object\""},
    {"unknown step", R"({"steps": [{"menu": "About"}, {"jump": 1}]})", "steps[1]: unknown step \"jump\""},
    {"empty step", R"({"steps": [{}]})", "steps[0]: the step is empty"},
    {"step doing two things", R"({"steps": [{"undo": 1, "redo": 1}]})",
     "steps[0]: a step does one thing, but this one has both \"undo\" and \"redo\""},
    {"member the step does not take", R"({"steps": [{"click": "btn_add_box", "value": 1}]})",
     "steps[0]: unknown key \"value\""},
    {"unknown menu item", R"({"steps": [{"menu": "Nope"}]})",
     "steps[0].menu: the \"Tarvex\" menu has no item \"Nope\""},
    {"unknown window", R"({"steps": [{"close": "Nope"}]})", "steps[0].close: no open window titled \"Nope\""},
    {"unknown widget", R"({"steps": [{"set": "spin_nope", "value": 1}]})",
     "steps[0].set: no widget named \"spin_nope\" in the open windows"},
    {"widget not in the named window",
     R"({"steps": [{"menu": "About"}, {"click": "btn_add_box", "window": "About Tarvex"}]})",
     "steps[1].click: no widget named \"btn_add_box\" in window \"About Tarvex\""},
    {"unknown object", WithBall(R"("steps": [{"select": ["Ball", "Ghost"]}])"),
     "steps[0].select: no object named \"Ghost\""},
    {"object taken out of the scene", WithBall(R"("steps": [{"remove": "Ball"}, {"activate": "Ball"}])"),
     "steps[1].activate: object \"Ball\" is not in the scene"},
    {"selection naming no object", WithBall(R"("selection": ["Ghost"])"),
     "selection[0]: no object named \"Ghost\" in \"objects\""},
    {"spin box value above its range", R"({"steps": [{"set": "spin_size", "value": 11}]})",
     "steps[0].set: 11 is out of the range 1 to 10 of \"spin_size\" (a QSpinBox)"},
    {"decimal spin box value below its range", R"({"steps": [{"set": "dspin_offset", "value": -5.5}]})",
     "steps[0].set: -5.5 is out of the range -5 to 5 of \"dspin_offset\" (a QDoubleSpinBox)"},
    {"slider value above its range", R"({"steps": [{"set": "sldr_level", "value": 101}]})",
     "steps[0].set: 101 is out of the range 0 to 100 of \"sldr_level\" (a QSlider)"},
    {"fraction for a whole-number spin box", R"({"steps": [{"set": "spin_size", "value": 2.5}]})",
     "steps[0].set: \"spin_size\" (a QSpinBox) takes whole numbers, not 2.5"},
    {"text for a spin box", R"({"steps": [{"set": "spin_size", "value": "3"}]})",
     "steps[0].set: \"spin_size\" (a QSpinBox) takes a number, not a string"},
    {"combo box item that does not exist", R"({"steps": [{"set": "cbo_mode", "value": "Xor"}]})",
     "steps[0].set: \"cbo_mode\" (a QComboBox) has no item \"Xor\" (items: \"Union\", \"Difference\")"},
    {"number for a check box", R"({"steps": [{"set": "chk_flag", "value": 1}]})",
     "steps[0].set: \"chk_flag\" (a QCheckBox) takes true or false, not a number"},
    {"setting a label", R"({"steps": [{"set": "lbl_note", "value": "x"}]})",
     "steps[0].set: \"lbl_note\" (a QLabel) cannot be set"},
    {"clicking a label", R"({"steps": [{"click": "lbl_note"}]})",
     "steps[0].click: \"lbl_note\" (a QLabel) is not a button"},
    {"clicking a hidden button", R"({"steps": [{"click": "btn_hidden"}]})",
     "steps[0].click: \"btn_hidden\" (a QPushButton) is hidden"},
    {"clicking a disabled button", R"({"steps": [{"click": "btn_disabled"}]})",
     "steps[0].click: \"btn_disabled\" (a QPushButton) is disabled"},
    {"unknown shape", R"({"objects": [{"name": "A", "shape": "cone"}]})",
     "objects[0].shape: unknown shape \"cone\" (known: sphere, box, torus, grid)"},
    {"shape and OBJ file together", R"({"objects": [{"name": "A", "shape": "box", "obj": "a.obj"}]})",
     "objects[0]: give exactly one of \"shape\" and \"obj\""},
    {"shape missing a size", R"({"objects": [{"name": "A", "shape": "box"}]})",
     "objects[0]: missing key \"size\""},
    {"sphere of no segments",
     R"({"objects": [{"name": "A", "shape": "sphere", "radius": 1, "segments": 0}]})",
     "objects[0].segments: 0 is out of the range 1 to 256"},
    {"unknown face kind",
     R"({"objects": [{"name": "A", "shape": "box", "size": [1, 1, 1], "faces": "hexagons"}]})",
     "objects[0].faces: \"hexagons\" is neither \"quads\" nor \"triangles\""},
    {"missing OBJ file", R"({"objects": [{"name": "A", "obj": "missing.obj"}]})",
     "objects[0].obj: cannot read "},
    {"OBJ of triangles read as quads", R"({"objects": [{"name": "A", "obj": "meshes/triangle.obj"}]})",
     "objects[0].obj: " /* then the file's path */},
    {"absolute OBJ path", R"({"objects": [{"name": "A", "obj": "/etc/a.obj"}]})",
     "objects[0].obj: \"/etc/a.obj\" is absolute; give it relative to the scenario's folder"},
    {"output leading out of the folder", R"({"steps": [{"render": {"file": "../x.png"}}]})",
     "steps[0].render.file: \"../x.png\" leads out of the output folder"},
    {"output leading out through a subfolder", R"({"steps": [{"render": {"file": "pics/../../x.png"}}]})",
     "steps[0].render.file: \"pics/../../x.png\" leads out of the output folder"},
    {"absolute output path", R"({"steps": [{"render": {"file": "/tmp/x.png"}}]})",
     "steps[0].render.file: \"/tmp/x.png\" is absolute; files are written inside the output folder"},
    {"output named like the report",
     WithBall(R"("steps": [{"save": {"object": "Ball", "file": "report.json"}}])"),
     "steps[0].save.file: \"report.json\" is the report's own name"},
    {"picture without .png", R"({"steps": [{"render": {"file": "x.jpg"}}]})",
     "steps[0].render.file: \"x.jpg\" does not end in .png"},
    {"output name holding a NUL", R"({"steps": [{"render": {"file": "a\u0000b.png"}}]})",
     "steps[0].render.file: the file name holds a control character (U+0000)"},
    {"output name of half a surrogate pair", R"({"steps": [{"render": {"file": "a\ud800.png"}}]})",
     "steps[0].render.file: the file name is not valid Unicode"},
    {"key given twice", R"({"steps": [{"render": {"file": "a.png", "file": "b.png"}}]})",
     "steps[0].render: duplicate key \"file\""},
    {"top-level key given twice, once spelt with an escape",
     R"({"steps": [{"render": {"file": "a.png"}}], "st\u0065ps": []})", "duplicate key \"steps\""},
    {"face past the mesh", WithBall(R"("steps": [{"selectFaces": {"object": "Ball", "faces": [3, 24]}}])"),
     "steps[0].selectFaces: face 24 is past the 24 faces of \"Ball\""},
    {"view curve with normals",
     R"({"curves": [{"kind": "view", "points": [[0, 0, 0]], "normals": [[0, 0, 1]]}]})",
     "curves[0]: unknown key \"normals\""},
    {"normals not matching the points",
     R"({"curves": [{"kind": "surface", "points": [[0, 0, 0], [1, 0, 0]], "normals": [[0, 1, 0]]}]})",
     "curves[0].normals: 1 normals for 2 points"},
    {"view height on a perspective camera", R"({"camera": {"projection": "perspective", "height": 4}})",
     "camera: unknown key \"height\""},
    {"no undo at all", R"({"steps": [{"undo": 0}]})", "steps[0].undo: 0 is out of the range 1 to 100000"},
    {"files of earlier steps are not kept",
     R"({"steps": [{"render": {"file": "early.png"}}, {"close": "Nope"}]})",
     "steps[1].close: no open window titled \"Nope\""},
};

} // namespace

TEST_F(ScenarioTest, MalformedScenarioGivesOneMessageAndWritesNothing)
{
    // The tool window supplies the widgets that the set and click cases look up.
    BoxTool tool(QStringLiteral("Box Tool"));
    // This file serves the case that reads a triangle OBJ as quads. Its path is relative to the
    // scenario's folder, which is the temporary folder.
    WriteFile(dir.filePath("meshes/triangle.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    for (const MalformedCase& c : MalformedCases) {
        SCOPED_TRACE(c.name);
        // The scene is reset so that objects from one case cannot satisfy or break the next.
        host().Reset();
        // A report left from an earlier run must not survive a failed one.
        WriteFile(OutPath("report.json"), "{}");
        EXPECT_EQ(Run(c.json), minihost::RunMalformed);
        // The prefix is the program name and the full scenario path, each followed by a colon and
        // a space.
        const QString prefix = QStringLiteral("minihost: %1: ").arg(scenarioPath);
        EXPECT_TRUE(err.startsWith(prefix + QString::fromUtf8(c.message))) << err.toStdString();
        // One newline means the run stops at the first problem and prints a single line.
        EXPECT_EQ(err.count('\n'), 1) << "one message: " << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
        // The output folder must be empty, including the report.json written just before the run,
        // so a failed run leaves no report at all.
        EXPECT_TRUE(QDir(OutFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    // The message says why the triangle file does not fit.
    Run(R"({"objects": [{"name": "A", "obj": "meshes/triangle.obj"}]})");
    // The table entry for this case stops at the path, so the reason is checked here.
    EXPECT_TRUE(err.contains("face 1 has 3 corners; read it with \"faces\": \"triangles\""))
        << err.toStdString();
}

TEST_F(ScenarioTest, RoundTripReportsEveryStateOfTheSceneAndUndoGivesItBack)
{
    BoxTool tool(QStringLiteral("Box Tool"));
    // Crate is 1 by 2 by 3 scaled by 2, a box 2 by 4 by 6 centred on the origin, with 12
    // triangles, two for each side. The undo after btn_fail takes back the added box, so showing
    // the message adds no undo step.
    ASSERT_EQ(Run(R"({
        "objects": [
            {"name": "Ball", "shape": "sphere", "radius": 1, "segments": 3, "position": [-2, 0, 0]},
            {"name": "Crate", "shape": "box", "size": [1, 2, 3], "faces": "triangles", "scale": 2}
        ],
        "selection": ["Crate", "Ball"], "active": "Ball",
        "steps": [
            {"snapshot": "built"},
            {"set": "spin_size", "value": 4},
            {"set": "dspin_offset", "value": 0.1},
            {"click": "btn_add_box"},
            {"snapshot": "added"},
            {"click": "btn_fail"},
            {"undo": 1},
            {"snapshot": "undone"},
            {"redo": 1},
            {"move": {"object": "Ball", "position": [0.1, 0.2, 0.3]}},
            {"snapshot": "redone"}
        ]})"),
              minihost::RunOk)
        << err.toStdString();

    const QJsonArray snapshots = report.value("snapshots").toArray();
    QStringList labels;
    for (const QJsonValue& s : snapshots)
        labels << s.toObject().value("label").toString();
    // The runner adds a final "end" snapshot after the last step.
    EXPECT_EQ(labels, QStringList({"built", "added", "undone", "redone", "end"}));

    const QJsonObject built = Snapshot("built"), added = Snapshot("added"), undone = Snapshot("undone"),
                      redone = Snapshot("redone");
    EXPECT_EQ(Strings(built.value("menus").toObject().value("Tarvex")),
              QStringList({"DynaTools", "Mesh Extract", "Curve Sweep", "Object Align", "About"}));
    EXPECT_EQ(Strings(built.value("windows")), QStringList({"Box Tool"}));

    // The scene as built.
    const QJsonObject ball = ObjectIn(built, "Ball"), crate = ObjectIn(built, "Crate");
    EXPECT_EQ(built.value("objects").toArray().size(), 2);
    EXPECT_TRUE(ball.value("active").toBool());
    // Both objects are selected but only Ball is active, as the scenario's "active" key says.
    EXPECT_TRUE(ball.value("selected").toBool() && crate.value("selected").toBool());
    EXPECT_FALSE(crate.value("active").toBool());
    EXPECT_EQ(ball.value("faceKind").toString(), "quads");
    EXPECT_EQ(ball.value("faces").toInt(), 54);
    EXPECT_EQ(crate.value("faceKind").toString(), "triangles");
    EXPECT_EQ(crate.value("faces").toInt(), 12);
    EXPECT_TRUE(crate.value("closed").toBool() && crate.value("watertight").toBool());
    EXPECT_NEAR(crate.value("volume").toDouble(), 1 * 2 * 3 * 8.0, 1e-4); // scaled by 2 each way
    // The corners are compared exactly: scaling 0.5, 1 and 1.5 by 2 is exact in floating point.
    EXPECT_EQ(crate.value("bboxMin").toArray(), QJsonArray({-1.0, -2.0, -3.0}));
    EXPECT_EQ(built.value("undoDepth").toInt(), 0);

    // The tool's operation: the box of the form's size, active, one step to undo.
    const QJsonObject box = ObjectIn(added, "AddedBox");
    EXPECT_TRUE(box.value("inScene").toBool());
    EXPECT_TRUE(box.value("active").toBool());
    EXPECT_NEAR(box.value("volume").toDouble(), 64.0, 1e-4);
    // Positions are stored as float, so the report holds 0.1f widened to double and not 0.1.
    EXPECT_EQ(box.value("position").toArray()[0].toDouble(), double(0.1f));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(box.value("pivot").toArray()[i].toDouble(), box.value("centroid").toArray()[i].toDouble(),
                    1e-6);
    // Adding the box is one undoable step, and the host counts at least one redraw and one refresh
    // for it.
    EXPECT_EQ(added.value("undoDepth").toInt(), 1);
    EXPECT_GE(added.value("redraws").toInt(), 1);
    EXPECT_GE(added.value("refreshes").toInt(), 1);
    // The failure button is clicked after this snapshot, so no message has been shown yet.
    EXPECT_TRUE(added.value("messages").toArray().isEmpty());

    // Undo takes it out and leaves the rest as built (the box took the active slot and the
    // host leaves it empty once the box is gone); the message appears once.
    EXPECT_FALSE(ObjectIn(undone, "AddedBox").value("inScene").toBool());
    // The whole entry is compared, so undo must restore every field of the crate.
    EXPECT_EQ(ObjectIn(undone, "Crate"), crate);
    QJsonObject ballUndone = ObjectIn(undone, "Ball"), ballBuilt = ball;
    // take removes "active" from the undone entry, so the rest of Ball's entry can be compared
    // with the built one after "active" is dropped from it too.
    EXPECT_FALSE(ballUndone.take("active").toBool());
    ballBuilt.remove("active");
    EXPECT_EQ(ballUndone, ballBuilt);
    EXPECT_EQ(undone.value("undoDepth").toInt(), 0);
    EXPECT_EQ(undone.value("redoDepth").toInt(), 1);
    ASSERT_EQ(undone.value("messages").toArray().size(), 1);
    EXPECT_EQ(undone.value("messages").toArray()[0].toObject(),
              QJsonObject({{"title", "Tarvex Error"}, {"text", "Please select 1 object."}}));
    EXPECT_TRUE(redone.value("messages").toArray().isEmpty());

    // Redo puts back the same box; positions read back bit for bit.
    QJsonObject again = ObjectIn(redone, "AddedBox");
    // Every field of the redone box matches the added one, including its position, pivot and
    // volume.
    EXPECT_EQ(again, box);
    const QJsonArray moved = ObjectIn(redone, "Ball").value("position").toArray();
    // Each coordinate is the float value widened, compared exactly.
    EXPECT_EQ(moved[0].toDouble(), double(0.1f));
    EXPECT_EQ(moved[1].toDouble(), double(0.2f));
    EXPECT_EQ(moved[2].toDouble(), double(0.3f));
    // No step follows the "redone" snapshot, so the end snapshot's objects match it.
    EXPECT_EQ(Snapshot("end").value("objects"), redone.value("objects"));
}

TEST_F(ScenarioTest, SetWorksEachKindOfWidgetAsAUserWould)
{
    BoxTool tool(QStringLiteral("Box Tool"));
    // Starting unchecked makes the first set a real change and the second a repeat.
    tool.flag->setChecked(false);
    ASSERT_EQ(Run(R"({"steps": [
            {"set": "spin_size", "value": 7},
            {"set": "dspin_offset", "value": -2.5},
            {"set": "sldr_level", "value": 40},
            {"set": "chk_flag", "value": true},
            {"set": "chk_flag", "value": true},
            {"set": "cbo_mode", "value": "Difference"},
            {"click": "tbtn_header"}
        ]})"),
              minihost::RunOk)
        << err.toStdString();
    EXPECT_EQ(tool.size->value(), 7);
    // Exactly one editingFinished per set, not one per keystroke or digit.
    EXPECT_EQ(tool.sizeEdits, 1) << "leaving the field reports the edit";
    EXPECT_EQ(tool.offset->value(), -2.5);
    EXPECT_EQ(tool.level->value(), 40);
    EXPECT_EQ(tool.levelReleases, 1);
    EXPECT_TRUE(tool.flag->isChecked());
    EXPECT_EQ(tool.flagToggles, 1) << "a box already checked is left alone";
    EXPECT_EQ(tool.mode->currentText(), "Difference");
    // The pick arrives through activated, which setCurrentIndex does not send.
    EXPECT_EQ(tool.modePicks, 1);
    EXPECT_TRUE(tool.header->isToggled()) << "clicked with a press and a release";
}

TEST_F(ScenarioTest, ClickWrapperRunsAroundEachClickStepOnly)
{
    BoxTool tool(QStringLiteral("Box Tool"));
    QStringList pressed; // each wrapped button with the objects its press made
    // The wrapper receives the button and a function that does the press, and must call that
    // function itself. Geometries are counted before and after so each entry records the objects
    // its press added.
    const minihost::ClickWrapper around = [&](QWidget* button, const std::function<void()>& press) {
        const std::size_t before = host().AllGeometries().size();
        press();
        pressed
            << QStringLiteral("%1 +%2").arg(button->objectName()).arg(host().AllGeometries().size() - before);
    };
    ASSERT_EQ(Run(R"({"steps": [
            {"click": "btn_add_box"},
            {"set": "chk_flag", "value": true},
            {"click": "btn_fail"},
            {"click": "btn_add_box"}
        ]})",
                  QStringLiteral("scenario.json"), around),
              minihost::RunOk)
        << err.toStdString();
    // btn_fail adds no object, and the check box step never reaches the wrapper.
    EXPECT_EQ(pressed, QStringList({"btn_add_box +1", "btn_fail +0", "btn_add_box +1"}))
        << "a check box set is not a click step";
    // Two boxes in all means each press ran once, inside the wrapper, and not again outside it.
    EXPECT_EQ(host().AllGeometries().size(), 2u) << "each press runs once";
}

TEST_F(ScenarioTest, WidgetNamedInTwoWindowsNeedsTheWindow)
{
    BoxTool one(QStringLiteral("Box Tool")), two(QStringLiteral("Other Tool"));
    // A widget name found in two open windows is ambiguous, so the run is rejected as malformed.
    EXPECT_EQ(Run(R"({"steps": [{"set": "spin_size", "value": 3}]})"), minihost::RunMalformed);
    EXPECT_TRUE(err.contains(
        "steps[0].set: widget \"spin_size\" is in several open windows (\"Box Tool\", \"Other Tool\"); "
        "say which with \"window\""))
        << err.toStdString();
    EXPECT_EQ(Run(R"({"steps": [{"set": "spin_size", "value": 3, "window": "Other Tool"}]})"),
              minihost::RunOk);
    EXPECT_EQ(two.size->value(), 3);
    // The window not named keeps its starting value of 1.
    EXPECT_EQ(one.size->value(), 1);
}

TEST_F(ScenarioTest, NamesMeanTheObjectInTheSceneThenTheNewest)
{
    ASSERT_EQ(Run(R"({
        "objects": [
            {"name": "Twin", "shape": "box", "size": [1, 1, 1]},
            {"name": "Twin", "shape": "box", "size": [2, 2, 2]}
        ],
        "steps": [
            {"select": ["Twin"]},
            {"snapshot": "both in"},
            {"remove": "Twin"},
            {"select": ["Twin"]},
            {"snapshot": "newest out"},
            {"rename": {"object": "Twin", "name": "Single"}},
            {"save": {"object": "Twin", "file": "twin.obj"}}
        ]})"),
              minihost::RunOk)
        << err.toStdString();
    // Volumes are rounded, so the 1-unit and 2-unit boxes read as 1 and 8.
    auto volumes = [](const QJsonObject& snapshot, const char* key) {
        QList<double> v;
        for (const QJsonValue& o : snapshot.value("objects").toArray())
            if (o.toObject().value(key).toBool())
                v << std::round(o.toObject().value("volume").toDouble());
        return v;
    };
    // With both twins in the scene, "Twin" selects only the newest, the 2-unit box.
    EXPECT_EQ(volumes(Snapshot("both in"), "selected"), QList<double>({8.0}));
    // "remove" took the newest, leaving only the 1-unit twin in the scene. The next "select" then
    // finds that one.
    EXPECT_EQ(volumes(Snapshot("newest out"), "inScene"), QList<double>({1.0}));
    EXPECT_EQ(volumes(Snapshot("newest out"), "selected"), QList<double>({1.0}));
    // Once the one in the scene is renamed, the name reaches the one taken out, for saving.
    QFile saved(OutPath("twin.obj"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // "v 1 1 1" is a corner of the 2-unit box, whose corners lie at plus or minus 1, so the save
    // found the removed twin.
    EXPECT_TRUE(saved.readAll().contains("v 1 1 1\n"));
}

TEST_F(ScenarioTest, FilesAreReadBesideTheScenarioAndWrittenIntoTheOutputFolder)
{
    // An OBJ beside the scenario, in a folder the program was not started in.
    WriteFile(dir.filePath("scenes/meshes/quad.obj"),
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\n");
    // The scenario sits in scenes/, so "meshes/quad.obj" is read from scenes/meshes/, and the
    // output paths fall under out/.
    ASSERT_EQ(Run(R"({
        "objects": [
            {"name": "Sheet", "obj": "meshes/quad.obj", "position": [4, 1, 0]},
            {"name": "Split", "obj": "meshes/quad.obj", "faces": "triangles", "position": [-5, 1, 0]},
            {"name": "Ring", "shape": "torus", "radius": 2, "tube": 0.5, "segments": 12, "rotation": [90, 0, 0]}
        ],
        "camera": {"position": [0, 0, 10], "target": [0, 0, 0], "height": 6, "aspect": 2},
        "steps": [
            {"render": {"file": "pictures/scene.png"}},
            {"menu": "About"},
            {"grab": {"window": "About Tarvex", "file": "pictures/about.png"}},
            {"save": {"object": "Sheet", "file": "./sheet.obj"}}
        ]})",
                  QStringLiteral("scenes/tour.json")),
              minihost::RunOk)
        << err.toStdString();
    const QJsonObject end = Snapshot("end");
    // Read as quads the one square is one face, and read as triangles it is two.
    EXPECT_EQ(ObjectIn(end, "Sheet").value("faces").toInt(), 1);
    EXPECT_EQ(ObjectIn(end, "Split").value("faces").toInt(), 2);
    EXPECT_EQ(ObjectIn(end, "Split").value("faceKind").toString(), "triangles");
    EXPECT_FALSE(ObjectIn(end, "Sheet").value("closed").toBool());

    // The picture has the camera's shape and shows the ring in the middle of the background.
    const QImage scene(OutPath("pictures/scene.png"));
    ASSERT_FALSE(scene.isNull());
    // The camera's aspect of 2 makes the picture twice as wide as it is high.
    EXPECT_EQ(scene.width(), 2 * scene.height());
    const QRgb corner = scene.pixel(2, scene.height() / 2);
    // The view is 6 units high, so a ring of radius 2 turned to face the camera lies a third of
    // the height right of the centre: 200 pixels at a height of 600.
    const QRgb onRing = scene.pixel(scene.width() / 2 + scene.height() / 3, scene.height() / 2);
    EXPECT_NE(onRing, corner);
    EXPECT_EQ(scene.pixel(scene.width() / 2, scene.height() / 2), corner) << "the hole shows the background";
    // The grab has the size of the About window.
    EXPECT_EQ(QImage(OutPath("pictures/about.png")).size(), QSize(430, 450));

    // The saved object is in world space and reads back to the same points.
    const minihost::MeshData sheet = minihost::ReadObj(OutPath("sheet.obj"), true);
    ASSERT_EQ(sheet.positions.size(), 4u);
    // The file's second point (1, 0, 0) is moved by Sheet's position (4, 1, 0) to (5, 1, 0).
    EXPECT_EQ(sheet.positions[1], mudbox::Vector(5.0f, 1.0f, 0.0f));
    // QDir::Files leaves out folders, so scenes/ and out/ are allowed but no file may sit directly
    // beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList())
        << "nothing written beside the output folder";
    // The summary reports the picture as 1200 by 600, the 2 to 1 shape checked above.
    EXPECT_TRUE(out.contains("pictures/scene.png (1200 x 600 picture)")) << out.toStdString();
}

TEST_F(ScenarioTest, MenuPicksOpenTheWindowsThatExist)
{
    // Each item the plug-in has a window for, with that window's title. Items whose window is
    // not built yet must still be picked without failing.
    const struct {
        const char* item;
        const char* title;
    } windows[] = {{"About", "About Tarvex"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.item);
        // The step list is built from each item and title: the window is opened, recorded, then
        // closed.
        ASSERT_EQ(Run(QStringLiteral(R"({"steps": [{"menu": "%1"}, {"snapshot": "open"}, {"close": "%2"}]})")
                          .arg(w.item, w.title)
                          .toUtf8()),
                  minihost::RunOk)
            << err.toStdString();
        EXPECT_TRUE(Strings(Snapshot("open").value("windows")).contains(w.title));
        EXPECT_FALSE(Strings(Snapshot("end").value("windows")).contains(w.title));
    }
    // Every item the host lists under the menu is picked in turn, so an item without a window must
    // not fail the run.
    QByteArray everyItem = R"({"steps": [)";
    for (const QString& item : host().MenuItems("Tarvex"))
        everyItem += "{\"menu\": \"" + item.toUtf8() + "\"}, ";
    everyItem += R"({"snapshot": "all"}]})";
    ASSERT_EQ(Run(everyItem), minihost::RunOk) << err.toStdString();
    EXPECT_TRUE(Strings(Snapshot("all").value("windows")).contains("About Tarvex"));
}

TEST_F(ScenarioTest, ProgramExitsWithItsStatusAndPrintsTheSummary)
{
    QProcess program;
    // MINIHOST_PROGRAM is the program path the build passes in.
    program.setProgram(QStringLiteral(MINIHOST_PROGRAM));
    auto run = [&](const QByteArray& json) {
        WriteFile(dir.filePath("run.json"), json);
        program.setArguments({"--scenario", dir.filePath("run.json"), "--out", OutFolder()});
        program.start();
        // A run that takes longer than 20 seconds fails the check instead of hanging the test.
        EXPECT_TRUE(program.waitForFinished(20000));
        return program.exitCode();
    };
    // This earlier report must be gone after the malformed run below.
    WriteFile(OutPath("report.json"), "{}");
    // A malformed scenario makes the program exit with status 2.
    EXPECT_EQ(run(WithBall(R"("steps": [{"snapshot": "one"}, {"select": ["Ghost"]}])")), 2);
    const QString message = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(message.contains(": steps[1].select: no object named \"Ghost\"\n")) << message.toStdString();
    EXPECT_FALSE(QFile::exists(OutPath("report.json")));

    EXPECT_EQ(run(WithBall(R"("steps": [{"menu": "About"}, {"render": {"file": "ball.png"}}])")), 0);
    const QString summary = QString::fromUtf8(program.readAllStandardOutput());
    // The summary names the scenario by its file name and counts its 2 steps.
    EXPECT_TRUE(summary.startsWith("Ran run.json: 2 steps.\n")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Windows open at the end: About Tarvex.")) << summary.toStdString();
    EXPECT_TRUE(QFile::exists(OutPath("report.json")));
    EXPECT_TRUE(QFile::exists(OutPath("ball.png")));

    program.setArguments({"--scenario", dir.filePath("run.json")});
    program.start();
    ASSERT_TRUE(program.waitForFinished(20000));
    // Without --out the program exits with a nonzero status.
    EXPECT_NE(program.exitCode(), 0) << "a scenario needs an output folder";
}

TEST_F(ScenarioTest, AFileSizeLimitFailsTheRunWithItsReasonAndLeavesNothingBehind)
{
    // A real limit on the real program: the signal the system sends a process that writes past
    // it would otherwise end the run before it can take anything back.
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    // The test is skipped on systems that lack the prlimit tool.
    if (prlimit.isEmpty())
        GTEST_SKIP() << "needs prlimit (util-linux)";
    const QByteArray picture = R"({"render": {"file": "pics/deeper/ball.png"}})";
    const struct {
        const char* name;
        const char* earlier; // a file in the output folder before the run, or nullptr for no folder
    } cases[] = {
        {"folders to make", nullptr},
        {"over an earlier run's picture", "pics/deeper/ball.png"},
    };
    // The picture goes two folders deep, so a run that fails must also take back the folders it
    // made.
    WriteFile(dir.filePath("run.json"), WithBall("\"steps\": [" + picture + "]"));
    // Lists every entry under the temporary folder, hidden ones included, with a hash of its
    // contents. Entries that cannot be opened as files hash as empty, so any new, missing or
    // changed file or folder changes the list.
    const auto everything = [&] {
        QStringList all;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            all << QDir(dir.path()).relativeFilePath(path) + QLatin1Char(' ') +
                       QString::number(qHash(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()));
        }
        all.sort();
        return all;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output folder is removed for each case, so "folders to make" really starts with no
        // folders.
        QDir(OutFolder()).removeRecursively();
        if (c.earlier)
            WriteFile(OutPath(c.earlier), "earlier");
        const QStringList before = everything();

        QProcess program;
        // prlimit limits the size of any file the program writes to 3000 bytes, which the PNG
        // exceeds.
        program.start(prlimit, {"--fsize=3000", MINIHOST_PROGRAM, "--scenario", dir.filePath("run.json"),
                                "--out", OutFolder()});
        ASSERT_TRUE(program.waitForFinished(20000));
        const QString message = QString::fromLocal8Bit(program.readAllStandardError());
        // A normal exit shows the program handled the failed write itself instead of being killed
        // by a signal.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << message.toStdString();
        EXPECT_EQ(program.exitCode(), minihost::RunFailed) << message.toStdString();
        // A sanitized build's leak checker adds its own lines after the program's.
        EXPECT_TRUE(message.startsWith("minihost: cannot write " + OutPath("pics/deeper/ball.png") + ": " +
                                       QString::fromLocal8Bit(std::strerror(EFBIG)) + "\n"))
            << message.toStdString();
        EXPECT_EQ(message.count("minihost:"), 1) << message.toStdString();
        // Nothing may differ from before the run: no partial picture, the earlier picture
        // unchanged, and no new folders.
        EXPECT_EQ(everything(), before) << "no part of a file, no folder of the run";
    }
}

// The example tour from the source tree runs in this process without a click wrapper, and writes a
// report and a grab of the About window.
TEST_F(ScenarioTest, DemoTourRuns)
{
    QTextStream o(&out), e(&err);
    const QString tour = QStringLiteral(TARVEX_SOURCE_DIR "/examples/tour.json");
    ASSERT_EQ(minihost::RunScenario(tour, OutFolder(), o, e), minihost::RunOk) << err.toStdString();
    EXPECT_TRUE(QFile::exists(OutPath("report.json")));
    EXPECT_TRUE(QFile::exists(OutPath("window-about.png")));
}

TEST_F(ScenarioTest, RenderShowsTheNearestSurfaceWhereObjectsPassThroughEachOther)
{
    // Two boxes through each other: in the middle the turned box's front edge is nearest, at
    // x = 0.8 the straight box's front face. Sorting whole faces by their centres gets the
    // middle wrong (the straight box's face centre is the nearer one).
    ASSERT_EQ(Run(R"({
        "objects": [
            {"name": "Straight", "shape": "box", "size": [2, 2, 2]},
            {"name": "Turned", "shape": "box", "size": [2, 2, 2], "rotation": [0, 45, 0]}
        ],
        "selection": ["Turned"], "active": "Straight",
        "camera": {"position": [0, 0, 10], "target": [0, 0, 0], "height": 4, "aspect": 1},
        "steps": [{"render": {"file": "boxes.png"}}]})"),
              minihost::RunOk)
        << err.toStdString();
    const QImage image(OutPath("boxes.png"));
    // The view is 4 units high, giving a 600 by 600 picture at 150 pixels per unit.
    ASSERT_EQ(image.size(), QSize(600, 600));
    // The middle sample is at x = 10/150, where the turned box's edge is nearest at z of about
    // 1.41 against the straight face at z = 1. At x = 120/150 = 0.8 the turned box's surface is at
    // z of about 1.41 - 0.8 = 0.61, so the straight face is nearer.
    const QColor middle = image.pixelColor(300 + 10, 300), side = image.pixelColor(300 + 120, 300);
    EXPECT_GT(middle.blue(), middle.red()) << "the selected, turned box (blue)";
    EXPECT_GT(side.red(), side.blue()) << "the active, straight box (orange)";
}
