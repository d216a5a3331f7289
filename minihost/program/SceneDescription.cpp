/*
 * Parses the object, curve and camera entries of a scenario into descriptions. It checks each
 * value's type and range and throws ScenarioError with the JSON path of the first bad value. Each
 * parser builds the list of keys its case accepts and hands it to AllowOnly, so a key that belongs
 * to another shape, curve kind or projection is refused. Input file names are resolved against the
 * scenario's folder.
 */
#include "SceneDescription.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace minihost {
namespace {

// Upper bound for lengths, radii, scale and camera height. Tiny is the lower bound that keeps such
// lengths above 0.
const double Big = 1e6;
const double Tiny = 1e-6;

bool ReadFaces(const JsonObjectReader& r)
{
    // A missing "faces" means quads, and only the two exact words are accepted.
    if (!r.Has(QStringLiteral("faces")))
        return true;
    const QString faces = r.String(QStringLiteral("faces"));
    if (faces == QLatin1String("quads"))
        return true;
    if (faces == QLatin1String("triangles"))
        return false;
    throw ScenarioError(r.PathOf(QStringLiteral("faces")),
                        QStringLiteral("%1 is neither \"quads\" nor \"triangles\"").arg(Quoted(faces)));
}

mudbox::Vector ReadScale(const JsonObjectReader& r)
{
    const QString key = QStringLiteral("scale");
    if (!r.Has(key))
        return {1.0f, 1.0f, 1.0f};
    const QJsonValue v = r.Object().value(key);
    mudbox::Vector s;
    // A single number scales all three axes alike, so 2 gives (2, 2, 2). Anything else is read as
    // a three-number list.
    if (v.isDouble()) {
        const float f = static_cast<float>(NumberAt(v, r.PathOf(key), -Big, Big));
        s = {f, f, f};
    } else {
        s = Vector3At(v, r.PathOf(key));
    }
    // Negative factors pass; only a zero on any axis is refused.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f)
        throw ScenarioError(r.PathOf(key), QStringLiteral("a scale of 0 flattens the object"));
    return s;
}

/// Two positive numbers, as [x, y].
void ReadPair(const JsonObjectReader& r, const QString& key, double min, double max, bool whole,
              double out[2])
{
    const QJsonValue v = r.Required(key);
    if (!v.isArray() || v.toArray().size() != 2)
        throw ScenarioError(r.PathOf(key),
                            QStringLiteral("expected a list of 2 numbers, found %1").arg(JsonTypeName(v)));
    for (int i = 0; i < 2; ++i) {
        const QString p = QStringLiteral("%1[%2]").arg(r.PathOf(key)).arg(i);
        // With whole set, the bounds are cast to int and each entry must be an integer. The result
        // is still stored as a double for the caller to convert.
        out[i] =
            whole ? IntegerAt(v.toArray()[i], p, int(min), int(max)) : NumberAt(v.toArray()[i], p, min, max);
    }
}

} // namespace

QString ResolveInputFile(const QJsonValue& value, const QString& path, const QString& folder)
{
    const QString name = StringAt(value, path);
    // Empty and absolute names are refused, so every input name is taken relative to the
    // scenario's folder.
    if (name.isEmpty())
        throw ScenarioError(path, QStringLiteral("the file name is empty"));
    if (QDir::isAbsolutePath(name))
        throw ScenarioError(
            path,
            QStringLiteral("%1 is absolute; give it relative to the scenario's folder").arg(Quoted(name)));
    // cleanPath collapses "." and ".." after joining. For example, folder "/s" and name
    // "m/../a.obj" give "/s/a.obj".
    return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

ObjectDescription ParseObject(const QJsonValue& value, const QString& path, const QString& folder)
{
    const JsonObjectReader r(value, path);
    ObjectDescription o;
    o.where = path;
    // Every object needs a name, whatever its kind.
    o.name = r.String(QStringLiteral("name"));
    QStringList keys = {"name", "faces", "position", "rotation", "scale"};
    const bool hasShape = r.Has(QStringLiteral("shape")), hasObj = r.Has(QStringLiteral("obj"));
    // Giving both keys, or neither, is refused.
    if (hasShape == hasObj)
        throw ScenarioError(path, QStringLiteral("give exactly one of \"shape\" and \"obj\""));
    if (hasObj) {
        o.objFile = ResolveInputFile(r.Object().value(QStringLiteral("obj")), r.PathOf(QStringLiteral("obj")),
                                     folder);
        keys << QStringLiteral("obj");
    } else {
        o.shape = r.String(QStringLiteral("shape"));
        keys << QStringLiteral("shape");
        // Each shape adds its own keys to the allowed list and reads them as required. Sphere
        // segments run from 1 to 256.
        if (o.shape == QLatin1String("sphere")) {
            keys << QStringLiteral("radius") << QStringLiteral("segments");
            o.radius = float(r.Number(QStringLiteral("radius"), Tiny, Big));
            o.segments = r.Integer(QStringLiteral("segments"), 1, 256);
        } else if (o.shape == QLatin1String("box")) {
            keys << QStringLiteral("size");
            o.size = r.Vector3(QStringLiteral("size"));
            if (!(o.size.x > 0.0f && o.size.y > 0.0f && o.size.z > 0.0f))
                throw ScenarioError(r.PathOf(QStringLiteral("size")),
                                    QStringLiteral("every edge length must be above 0"));
        } else if (o.shape == QLatin1String("torus")) {
            keys << QStringLiteral("radius") << QStringLiteral("tube") << QStringLiteral("segments");
            o.radius = float(r.Number(QStringLiteral("radius"), Tiny, Big));
            o.tube = float(r.Number(QStringLiteral("tube"), Tiny, Big));
            // A torus needs at least 3 segments and allows up to 512.
            o.segments = r.Integer(QStringLiteral("segments"), 3, 512);
        } else if (o.shape == QLatin1String("grid")) {
            keys << QStringLiteral("size") << QStringLiteral("divisions");
            // Grid size is two lengths, and divisions are two whole counts from 1 to 1024. The
            // size's z is set to 0, and ObjectMesh passes only x and y to MakeGrid.
            double size[2], divisions[2];
            ReadPair(r, QStringLiteral("size"), Tiny, Big, false, size);
            ReadPair(r, QStringLiteral("divisions"), 1, 1024, true, divisions);
            o.size = mudbox::Vector(float(size[0]), float(size[1]), 0.0f);
            o.divisions[0] = int(divisions[0]);
            o.divisions[1] = int(divisions[1]);
        } else {
            throw ScenarioError(
                r.PathOf(QStringLiteral("shape")),
                QStringLiteral("unknown shape %1 (known: sphere, box, torus, grid)").arg(Quoted(o.shape)));
        }
    }
    // Called only after the shape's keys are added, so a key of another shape is refused. A
    // missing required key of this shape is reported first.
    r.AllowOnly(keys);
    o.quads = ReadFaces(r);
    // Position and rotation default to mudbox::Vector() when absent.
    o.position = r.Vector3(QStringLiteral("position"), mudbox::Vector());
    o.rotation = r.Vector3(QStringLiteral("rotation"), mudbox::Vector());
    o.scale = ReadScale(r);
    return o;
}

CurveDescription ParseCurve(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader r(value, path);
    CurveDescription c;
    const QString kind = r.String(QStringLiteral("kind"));
    // kind 0 is a surface curve and 1 a view curve; AddCurve passes this value to the host.
    if (kind == QLatin1String("surface"))
        c.kind = 0;
    else if (kind == QLatin1String("view"))
        c.kind = 1;
    else
        throw ScenarioError(r.PathOf(QStringLiteral("kind")),
                            QStringLiteral("%1 is neither \"surface\" nor \"view\"").arg(Quoted(kind)));
    // Only surface curves may carry normals.
    r.AllowOnly(c.kind == 0 ? QStringList{"kind", "closed", "points", "normals"}
                            : QStringList{"kind", "closed", "points"});
    c.closed = r.Bool(QStringLiteral("closed"), false);
    c.points = PointsAt(r.Required(QStringLiteral("points")), r.PathOf(QStringLiteral("points")));
    if (r.Has(QStringLiteral("normals"))) {
        c.normals =
            PointsAt(r.Object().value(QStringLiteral("normals")), r.PathOf(QStringLiteral("normals")));
        // When normals are given, there must be exactly one per point.
        if (c.normals.size() != c.points.size())
            throw ScenarioError(
                r.PathOf(QStringLiteral("normals")),
                QStringLiteral("%1 normals for %2 points").arg(c.normals.size()).arg(c.points.size()));
    }
    return c;
}

CameraDescription ParseCamera(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader r(value, path);
    CameraDescription c;
    // Projection defaults to orthographic.
    const QString projection = r.Has(QStringLiteral("projection")) ? r.String(QStringLiteral("projection"))
                                                                   : QStringLiteral("orthographic");
    if (projection == QLatin1String("perspective"))
        c.perspective = true;
    else if (projection != QLatin1String("orthographic"))
        throw ScenarioError(
            r.PathOf(QStringLiteral("projection")),
            QStringLiteral("%1 is neither \"orthographic\" nor \"perspective\"").arg(Quoted(projection)));
    // Only the size key of the chosen projection is allowed: fov for perspective, height for
    // orthographic.
    r.AllowOnly({"projection", "position", "target", "up", "aspect", c.perspective ? "fov" : "height"});
    // Each of these falls back to the value CameraDescription already holds.
    c.position = r.Vector3(QStringLiteral("position"), c.position);
    c.target = r.Vector3(QStringLiteral("target"), c.target);
    c.up = r.Vector3(QStringLiteral("up"), c.up);
    // Equal position and target give no view direction, so they are refused.
    if (c.position == c.target)
        throw ScenarioError(path, QStringLiteral("\"position\" and \"target\" are the same point"));
    if (!c.up)
        throw ScenarioError(r.PathOf(QStringLiteral("up")),
                            QStringLiteral("the up direction is the zero vector"));
    c.aspect = float(r.Number(QStringLiteral("aspect"), 0.1, 10.0, c.aspect));
    // Both height and fov are read, but AllowOnly has already refused the key that does not fit
    // the projection, so that one keeps its default.
    c.height = float(r.Number(QStringLiteral("height"), Tiny, Big, c.height));
    // The field of view is limited to the range 1 to 170.
    c.fov = float(r.Number(QStringLiteral("fov"), 1.0, 170.0, c.fov));
    return c;
}

} // namespace minihost
