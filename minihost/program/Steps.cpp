/*
 * Turns each JSON step of a scenario into a checked Step that holds a closure, which later acts on
 * the host. ParseStep finds the step's single action key in the Kinds table, rejects members the
 * action does not take, and calls that kind's parser. Each parser reads and checks its arguments
 * at parse time and captures them by value in the Action it returns. Checks that depend on the
 * host's state at run time, such as object, window and widget names or face counts, happen inside
 * the closure and throw ScenarioError with an empty location through Fail.
 */
#include "Steps.h"

#include "ObjFiles.h"
#include "OutputFiles.h"
#include "Renderer.h"
#include "Report.h"
#include "SceneBuilder.h"
#include "SceneDescription.h"
#include "WidgetDriver.h"

#include "minihost/Host.h"

#include <QBuffer>
#include <QPixmap>

#include <optional>

namespace minihost {
namespace {

using Action = std::function<void(StepContext&)>;

// Run-time failures carry no JSON path, because the closure no longer has the reader that knows
// it.
[[noreturn]] void Fail(const QString& what) { throw ScenarioError(QString(), what); }

/// The geometry of that name in the scene; steps work on what a user can reach.
mudbox::Geometry* SceneObject(const QString& name)
{
    // FindGeometry can return objects that are out of the scene, so the Contains check keeps steps
    // from acting on an object that was removed.
    mudbox::Geometry* g = FindGeometry(name);
    if (!g)
        Fail(QStringLiteral("no object named %1").arg(Quoted(name)));
    if (!Host::Instance().Scene()->Contains(g))
        Fail(QStringLiteral("object %1 is not in the scene").arg(Quoted(name)));
    return g;
}

std::vector<std::uint32_t> Indices(const QJsonValue& value, const QString& path)
{
    // Each index is checked as an integer from 0 to 0x7fffffff under its own path, such as
    // "faces[2]" appended to the step's path, so the uint32_t cast never wraps a negative number.
    const QJsonArray a = ArrayAt(value, path);
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < a.size(); ++i)
        indices.push_back(
            std::uint32_t(IntegerAt(a[i], QStringLiteral("%1[%2]").arg(path).arg(i), 0, 0x7fffffff)));
    return indices;
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes are kept in memory and handed to the step's OutputFiles by the grab and render
    // closures.
    image.save(&buffer, "PNG");
    return bytes;
}

/// The checked name of the file a grab, render or save step writes.
QString FileName(const JsonObjectReader& r, const QString& key, const char* suffix)
{
    // Reads the action's object again to take its "file" member and checks the name against the
    // suffix; ParseStep calls this too, so Step::file matches the name the closure writes.
    const JsonObjectReader s(r.Object().value(key), r.PathOf(key));
    return OutputFiles::CheckName(s.Required(QStringLiteral("file")), s.PathOf(QStringLiteral("file")),
                                  QString::fromLatin1(suffix));
}

// ---- one parser per action; each checks what it can before the run and returns the action ----

Action ParseMenu(const JsonObjectReader& r, const QString& key)
{
    const QString label = r.String(key);
    // The label is checked only at run time against the items the menu has then, and the failure
    // lists those items.
    return [label](StepContext&) {
        if (!Host::Instance().PickMenuItem(QStringLiteral("Tarvex"), label))
            Fail(QStringLiteral("the \"Tarvex\" menu has no item %1 (items: %2)")
                     .arg(Quoted(label),
                          Host::Instance().MenuItems(QStringLiteral("Tarvex")).join(QStringLiteral(", "))));
    };
}

QString OptionalWindow(const JsonObjectReader& r)
{
    return r.Has(QStringLiteral("window")) ? r.String(QStringLiteral("window")) : QString();
}

Action ParseSet(const JsonObjectReader& r, const QString& key)
{
    // Only set and click take members besides their key, so they check their members here, and
    // ParseStep skips its own AllowOnly for them.
    r.AllowOnly({key, "value", "window"});
    const QString name = r.String(key), window = OptionalWindow(r);
    const QJsonValue value = r.Required(QStringLiteral("value"));
    // The value's type and range are checked only when the step runs, since they depend on which
    // widget the name finds.
    return [name, window, value](StepContext&) { SetWidget(FindWidget(name, window), value); };
}

Action ParseClick(const JsonObjectReader& r, const QString& key)
{
    r.AllowOnly({key, "window"});
    const QString name = r.String(key), window = OptionalWindow(r);
    return [name, window](StepContext& c) {
        QWidget* const button = FindWidget(name, window);
        // When a wrapper is given, it must run the press once itself.
        if (c.aroundClick)
            c.aroundClick(button, [button] { ClickButton(button); });
        else
            ClickButton(button);
    };
}

Action ParseClose(const JsonObjectReader& r, const QString& key)
{
    const QString title = r.String(key);
    return [title](StepContext&) { CloseWindow(FindWindow(title)); };
}

Action ParseSelect(const JsonObjectReader& r, const QString& key)
{
    const QStringList names = r.Strings(key);
    // Every name is looked up before SetSelection, so one unknown or removed name fails the step
    // without changing the selection.
    return [names](StepContext&) {
        std::vector<mudbox::Geometry*> selection;
        for (const QString& n : names)
            selection.push_back(SceneObject(n));
        Host::Instance().Scene()->SetSelection(selection);
    };
}

Action ParseActivate(const JsonObjectReader& r, const QString& key)
{
    std::optional<QString> name;
    // A JSON null clears the active object; any other value is read as a string naming one.
    if (!r.Object().value(key).isNull())
        name = r.String(key);
    return [name](StepContext&) {
        Host::Instance().Scene()->SetActiveGeometry(name ? SceneObject(*name) : nullptr);
    };
}

Action ParseSelectFaces(const JsonObjectReader& r, const QString& key)
{
    const JsonObjectReader s(r.Object().value(key), r.PathOf(key));
    s.AllowOnly({"object", "faces", "vertices"});
    const QString object = s.String(QStringLiteral("object"));
    const QJsonValue facesValue = s.Required(QStringLiteral("faces"));
    // "faces" is either the string "all" or a list of indices; "all" leaves faces empty here and
    // fills in every face at run time, when the count is known.
    const bool all = facesValue.isString();
    if (all && facesValue.toString() != QLatin1String("all"))
        throw ScenarioError(s.PathOf(QStringLiteral("faces")),
                            QStringLiteral("expected a list of face indices or \"all\""));
    const std::vector<std::uint32_t> faces =
        all ? std::vector<std::uint32_t>() : Indices(facesValue, s.PathOf(QStringLiteral("faces")));
    const std::vector<std::uint32_t> vertices =
        s.Has(QStringLiteral("vertices"))
            ? Indices(s.Object().value(QStringLiteral("vertices")), s.PathOf(QStringLiteral("vertices")))
            : std::vector<std::uint32_t>();
    return [object, all, faces, vertices](StepContext&) {
        mudbox::Geometry* g = SceneObject(object);
        // A geometry with no current level counts as having no faces and no vertices, so any index
        // given for it fails.
        const mudbox::Mesh* mesh = g->CurrentLevel();
        const std::uint32_t faceCount = mesh ? mesh->FaceCount() : 0,
                            vertexCount = mesh ? mesh->VertexCount() : 0;
        std::vector<std::uint32_t> chosen = faces;
        // For example, "all" on a mesh of 6 faces adds indices 0 to 5.
        if (all)
            for (std::uint32_t f = 0; f < faceCount; ++f)
                chosen.push_back(f);
        // Every face and vertex is checked before SelectFaces runs, so one bad index leaves the
        // existing selection untouched.
        for (std::uint32_t f : chosen)
            if (f >= faceCount)
                Fail(QStringLiteral("face %1 is past the %2 faces of %3")
                         .arg(f)
                         .arg(faceCount)
                         .arg(Quoted(object)));
        for (std::uint32_t v : vertices)
            if (v >= vertexCount)
                Fail(QStringLiteral("vertex %1 is past the %2 vertices of %3")
                         .arg(v)
                         .arg(vertexCount)
                         .arg(Quoted(object)));
        Host::Instance().SelectFaces(g, chosen, vertices);
    };
}

Action ParseClearFaceSelection(const JsonObjectReader& r, const QString& key)
{
    const QString object = r.String(key);
    return [object](StepContext&) { Host::Instance().ClearFaceSelection(SceneObject(object)); };
}

Action ParseMove(const JsonObjectReader& r, const QString& key)
{
    const JsonObjectReader s(r.Object().value(key), r.PathOf(key));
    s.AllowOnly({"object", "position"});
    const QString object = s.String(QStringLiteral("object"));
    const mudbox::Vector position = s.Vector3(QStringLiteral("position"));
    return [object, position](StepContext&) { SceneObject(object)->Transform()->SetPosition(position); };
}

Action ParseRename(const JsonObjectReader& r, const QString& key)
{
    const JsonObjectReader s(r.Object().value(key), r.PathOf(key));
    s.AllowOnly({"object", "name"});
    const QString object = s.String(QStringLiteral("object")), name = s.String(QStringLiteral("name"));
    return [object, name](StepContext&) { SceneObject(object)->SetName(name); };
}

Action ParseRemove(const JsonObjectReader& r, const QString& key)
{
    const QString object = r.String(key);
    // After detaching, the object is out of the scene, so later steps that go through SceneObject
    // refuse its name, while save can still reach it.
    return [object](StepContext&) { Host::Instance().Scene()->DetachGeometry(SceneObject(object)); };
}

Action ParseAddCurve(const JsonObjectReader& r, const QString& key)
{
    const CurveDescription curve = ParseCurve(r.Object().value(key), r.PathOf(key));
    return [curve](StepContext&) { AddCurve(curve); };
}

Action ParseClearCurves(const JsonObjectReader& r, const QString& key)
{
    // Only true is accepted; false is refused rather than read as a step that does nothing.
    if (!r.Bool(key))
        throw ScenarioError(r.PathOf(key), QStringLiteral("only true is meaningful here"));
    return [](StepContext&) { Host::Instance().Scene()->ClearCurves(); };
}

Action ParseUndoRedo(const JsonObjectReader& r, const QString& key)
{
    // count runs from 1 to 100000; undo and redo share this parser and are told apart by their
    // key.
    const int count = r.Integer(key, 1, 100000);
    const bool undo = key == QLatin1String("undo");
    // As pressing Undo or Redo count times: presses with nothing left to take back do nothing.
    return [count, undo](StepContext&) {
        for (int i = 0; i < count; ++i)
            if (!(undo ? Host::Instance().Undo() : Host::Instance().Redo()))
                break;
    };
}

Action ParseGrab(const JsonObjectReader& r, const QString& key)
{
    const JsonObjectReader s(r.Object().value(key), r.PathOf(key));
    s.AllowOnly({"window", "file"});
    const QString window = s.String(QStringLiteral("window"));
    // The step's own members are checked first, and then FileName reads and checks "file" with the
    // .png suffix.
    const QString file = FileName(r, key, ".png");
    return [window, file](StepContext& c) { c.files.Put(file, Png(FindWindow(window)->grab().toImage())); };
}

Action ParseRender(const JsonObjectReader& r, const QString& key)
{
    const JsonObjectReader s(r.Object().value(key), r.PathOf(key));
    s.AllowOnly({"file"});
    const QString file = FileName(r, key, ".png");
    return [file](StepContext& c) { c.files.Put(file, Png(RenderScene(Host::Instance().Scene()))); };
}

Action ParseSave(const JsonObjectReader& r, const QString& key)
{
    const JsonObjectReader s(r.Object().value(key), r.PathOf(key));
    s.AllowOnly({"object", "file"});
    const QString object = s.String(QStringLiteral("object"));
    const QString file = FileName(r, key, ".obj");
    // Saving inspects the host, so it reaches objects out of the scene too.
    return [object, file](StepContext& c) {
        // Uses FindGeometry without SceneObject's Contains check, as the comment above explains.
        const mudbox::Geometry* g = FindGeometry(object);
        if (!g)
            Fail(QStringLiteral("no object named %1").arg(Quoted(object)));
        c.files.Put(file, WriteObj(g));
    };
}

Action ParseSnapshot(const JsonObjectReader& r, const QString& key)
{
    const QString label = r.String(key);
    return [label](StepContext& c) { c.report.AddSnapshot(label); };
}

// One row of the step table: its action key, whether it takes members besides that key, its
// parser, and the suffix of any file it writes. Row order is the order StepKinds reports and the
// order in which ParseStep tries the keys.
struct Kind {
    const char* key;
    bool extraMembers; // takes members besides its action key ("set": "value", "window")
    Action (*parse)(const JsonObjectReader&, const QString& key);
    const char* fileSuffix = nullptr; // of the file it writes, for steps that write one
};

// undo and redo share one parser; only grab, render and save give a file suffix, which ParseStep
// uses to fill Step::file.
const Kind Kinds[] = {
    {"menu", false, ParseMenu},
    {"set", true, ParseSet},
    {"click", true, ParseClick},
    {"close", false, ParseClose},
    {"select", false, ParseSelect},
    {"activate", false, ParseActivate},
    {"selectFaces", false, ParseSelectFaces},
    {"clearFaceSelection", false, ParseClearFaceSelection},
    {"move", false, ParseMove},
    {"rename", false, ParseRename},
    {"remove", false, ParseRemove},
    {"addCurve", false, ParseAddCurve},
    {"clearCurves", false, ParseClearCurves},
    {"undo", false, ParseUndoRedo},
    {"redo", false, ParseUndoRedo},
    {"grab", false, ParseGrab, ".png"},
    {"render", false, ParseRender, ".png"},
    {"save", false, ParseSave, ".obj"},
    {"snapshot", false, ParseSnapshot},
};

} // namespace

QStringList StepKinds()
{
    QStringList keys;
    for (const Kind& k : Kinds)
        keys << QString::fromLatin1(k.key);
    return keys;
}

Step ParseStep(const QJsonValue& value, int index)
{
    const QString where = QStringLiteral("steps[%1]").arg(index);
    const JsonObjectReader r(value, where);
    const Kind* kind = nullptr;
    // Scans every kind rather than stopping at the first match, so an object with two action keys
    // is refused; for example, {"undo": 1, "redo": 1} names both "undo" and "redo".
    for (const Kind& k : Kinds) {
        if (!r.Has(QLatin1String(k.key)))
            continue;
        if (kind)
            throw ScenarioError(where,
                                QStringLiteral("a step does one thing, but this one has both %1 and %2")
                                    .arg(Quoted(kind->key), Quoted(k.key)));
        kind = &k;
    }
    // With no known key, the message names the object's first key, in QJsonObject's sorted key
    // order, as the unknown step.
    if (!kind) {
        const QStringList keys = r.Object().keys();
        throw ScenarioError(
            where, keys.isEmpty() ? QStringLiteral("the step is empty")
                                  : QStringLiteral("unknown step %1 (known: %2)")
                                        .arg(Quoted(keys.first()), StepKinds().join(QStringLiteral(", "))));
    }
    const QString key = QString::fromLatin1(kind->key);
    // Kinds without extra members take only their key; parsers that read a nested object check
    // that object's members themselves.
    if (!kind->extraMembers)
        r.AllowOnly({key});
    Action action = kind->parse(r, key);
    // For kinds that write a file, FileName runs a second time here to store the checked name in
    // the Step.
    return Step{where, key, kind->fileSuffix ? FileName(r, key, kind->fileSuffix) : QString(),
                std::move(action)};
}

} // namespace minihost
