/*
 * Turns scenario JSON into a Scenario. The raw bytes are checked for repeated keys and parsed.
 * Each top-level key is then read by its own parser with a path such as "objects[2]", which ends
 * up in any ScenarioError. Objects are read before the selection and the active object, whatever
 * their order in the text, so those names can be checked against the object list. LoadScenario
 * reads the file and passes its absolute folder as the base for relative input paths.
 */
#include "Scenario.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace minihost {
namespace {

/// "line L, column C" of a byte offset, for JSON syntax errors.
QString LineAndColumn(const QByteArray& text, int offset)
{
    int line = 1, column = 1;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Linear search by exact name through the scene's object descriptions. It throws at path when none
// matches, so a selection or active name with no object is rejected while parsing.
void CheckNamesAnObject(const SceneDescription& scene, const QString& name, const QString& path)
{
    for (const ObjectDescription& o : scene.objects)
        if (o.name == name)
            return;
    throw ScenarioError(path, QStringLiteral("no object named %1 in \"objects\"").arg(Quoted(name)));
}

} // namespace

Scenario ParseScenario(const QByteArray& json, const QString& folder)
{
    // Before the JSON reader sees the text: Qt's reader, given a key twice, loses track of the
    // memory of the value it drops.
    CheckNoDuplicateKeys(json);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // error.offset is a byte offset into json, which LineAndColumn turns into a readable position.
    if (error.error != QJsonParseError::NoError)
        throw ScenarioError(QString(), QStringLiteral("not valid JSON at %1: %2")
                                           .arg(LineAndColumn(json, error.offset), error.errorString()));
    if (!document.isObject())
        throw ScenarioError(QString(), QStringLiteral("the scenario must be a JSON object"));

    const JsonObjectReader r(document.object(), QString());
    // Any other top-level key is refused. Every listed key is optional.
    r.AllowOnly({"objects", "curves", "camera", "selection", "active", "steps"});
    Scenario s;
    s.folder = folder;
    if (r.Has(QStringLiteral("objects"))) {
        const QJsonArray objects =
            ArrayAt(r.Object().value(QStringLiteral("objects")), QStringLiteral("objects"));
        // Each element's path carries its index, so an error names the entry at fault.
        for (int i = 0; i < objects.size(); ++i)
            s.scene.objects.push_back(ParseObject(objects[i], QStringLiteral("objects[%1]").arg(i), folder));
    }
    if (r.Has(QStringLiteral("curves"))) {
        const QJsonArray curves =
            ArrayAt(r.Object().value(QStringLiteral("curves")), QStringLiteral("curves"));
        for (int i = 0; i < curves.size(); ++i)
            s.scene.curves.push_back(ParseCurve(curves[i], QStringLiteral("curves[%1]").arg(i)));
    }
    if (r.Has(QStringLiteral("camera")))
        s.scene.camera = ParseCamera(r.Object().value(QStringLiteral("camera")), QStringLiteral("camera"));
    if (r.Has(QStringLiteral("selection"))) {
        s.scene.selection = r.Strings(QStringLiteral("selection"));
        for (int i = 0; i < s.scene.selection.size(); ++i)
            CheckNamesAnObject(s.scene, s.scene.selection[i], QStringLiteral("selection[%1]").arg(i));
    }
    // An explicit null for "active" is treated like a missing key and leaves no active object.
    if (r.Has(QStringLiteral("active")) && !r.Object().value(QStringLiteral("active")).isNull()) {
        s.scene.active = r.String(QStringLiteral("active"));
        CheckNamesAnObject(s.scene, *s.scene.active, QStringLiteral("active"));
    }
    if (r.Has(QStringLiteral("steps"))) {
        const QJsonArray steps = ArrayAt(r.Object().value(QStringLiteral("steps")), QStringLiteral("steps"));
        // Each step gets its index, which later forms the place printed in run errors.
        for (int i = 0; i < steps.size(); ++i)
            s.steps.push_back(ParseStep(steps[i], i));
    }
    return s;
}

Scenario LoadScenario(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw ScenarioError(QString(), QStringLiteral("cannot read the scenario: %1").arg(in.errorString()));
    // folder is absolute, while file is kept as given for messages.
    Scenario s = ParseScenario(in.readAll(), QFileInfo(file).absolutePath());
    s.file = file;
    return s;
}

} // namespace minihost
