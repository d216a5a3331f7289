#pragma once
// The scene part of a scenario: objects, curves, camera, selection and active object, as read
// from JSON and checked, before anything is built.

#include "Json.h"

#include "mudbox/Math.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace minihost {

/// One object of the scene: a built-in shape or a Wavefront OBJ file, and its placement.
struct ObjectDescription {
    QString where; // "objects[i]", for messages
    QString name;
    QString shape;   // "sphere", "box", "torus", "grid"; empty for an OBJ file
    QString objFile; // absolute path of the OBJ file (resolved against the scenario's folder)
    bool quads = true;
    float radius = 0.0f, tube = 0.0f;
    int segments = 0;
    mudbox::Vector size;       // box: x, y, z; grid: x, z (in x and y)
    int divisions[2] = {0, 0}; // grid: along x, along z
    mudbox::Vector position, rotation, scale{1.0f, 1.0f, 1.0f};
};

/// A curve: kind 0 on a surface (world points and normals), kind 1 on the view (view-space
/// points, see mudbox::Camera).
struct CurveDescription {
    int kind = 0;
    bool closed = false;
    std::vector<mudbox::Vector> points;
    std::vector<mudbox::Vector> normals; // surface curves; empty means all zero (off the mesh)
};

struct CameraDescription {
    bool perspective = false;
    mudbox::Vector position{0.0f, 0.0f, 10.0f}, target, up{0.0f, 1.0f, 0.0f};
    float aspect = 4.0f / 3.0f;
    float height = 10.0f; // orthographic view height
    float fov = 45.0f;    // perspective, degrees
};

/// The width over height of the default camera and of a camera that gives no "aspect".
constexpr float DefaultAspect = 4.0f / 3.0f;

struct SceneDescription {
    std::vector<ObjectDescription> objects;
    std::vector<CurveDescription> curves;
    std::optional<CameraDescription> camera; // none: frame the scene from the front
    QStringList selection;
    std::optional<QString> active; // none or a name
};

/// Reads one object description at path; relative OBJ paths are resolved against folder.
/// Throws ScenarioError.
ObjectDescription ParseObject(const QJsonValue& value, const QString& path, const QString& folder);
/// Reads one curve description at path. Throws ScenarioError.
CurveDescription ParseCurve(const QJsonValue& value, const QString& path);
/// Reads the camera description at path. Throws ScenarioError.
CameraDescription ParseCamera(const QJsonValue& value, const QString& path);

/// Resolves a path a scenario gives for a file it reads: relative to folder; absolute paths
/// are refused. Throws ScenarioError naming path.
QString ResolveInputFile(const QJsonValue& value, const QString& path, const QString& folder);

} // namespace minihost
