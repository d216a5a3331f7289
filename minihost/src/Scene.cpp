/*
 * Gives the camera an orthonormal frame from LookAt and maps points between world and view space.
 * Keeps the scene's lists of geometries, selection, active geometry and curves. The scene points
 * at geometries the host owns without owning them, but owns and deletes its curves.
 */
#include "minihost/Host.h"
#include "mudbox/Scene.h"

#include <algorithm>
#include <cmath>

namespace mudbox {
namespace {
Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
} // namespace

// ---- Camera ----
Camera::Camera() = default;

void Camera::LookAt(const Vector& position, const Vector& target, const Vector& up)
{
    m_position = position;
    Vector direction = (target - position).Normalized();
    // A direction that tests false falls back to looking down -Z.
    if (!direction) direction = Vector(0.0f, 0.0f, -1.0f);
    Vector side = Cross(direction, up).Normalized();
    if (!side) { // up parallel to the view: pick any perpendicular
        // Any axis not near the view direction will do: Y, unless the view is within about 26
        // degrees of it, then X.
        side = Cross(direction, std::fabs(direction.y) < 0.9f ? Vector(0, 1, 0) : Vector(1, 0, 0)).Normalized();
    }
    m_direction = direction;
    m_side = side;
    // Recomputed so the three axes are perpendicular even when the given up was not.
    m_up = Cross(side, direction).Normalized();
}

void Camera::SetOrthographic(float viewHeight)
{
    m_projection = Orthographic;
    m_height = viewHeight;
}

void Camera::SetPerspective(float fovDegrees)
{
    m_projection = Perspective;
    m_fov = fovDegrees;
}

Vector Camera::ProjectToView(const Vector& world) const
{
    const Vector d = world - m_position;
    const float depth = d.Dot(m_direction);
    float halfHeight = 0.5f * m_height;
    if (m_projection == Perspective)
        halfHeight = depth * float(std::tan(m_fov * 3.14159265358979323846 / 360.0));
    if (halfHeight == 0.0f) return {0.0f, 0.0f, depth};
    return {d.Dot(m_side) / (halfHeight * m_aspect), d.Dot(m_up) / halfHeight, depth};
}

Vector Camera::UnprojectFromView(const Vector& view) const
{
    float halfHeight = 0.5f * m_height;
    if (m_projection == Perspective)
        halfHeight = view.z * float(std::tan(m_fov * 3.14159265358979323846 / 360.0));
    return m_position + m_side * (view.x * halfHeight * m_aspect) + m_up * (view.y * halfHeight) +
           m_direction * view.z;
}

// ---- Scene ----
Scene::Scene() = default;

Scene::~Scene() { ClearCurves(); }

bool Scene::Contains(const Geometry* g) const
{
    return std::find(m_geometries.begin(), m_geometries.end(), g) != m_geometries.end();
}

void Scene::InsertGeometry(Geometry* g, int)
{
    // The index is ignored; null and already-held geometries are not added.
    if (g && !Contains(g)) m_geometries.push_back(g);
}

void Scene::DetachGeometry(Geometry* g)
{
    m_geometries.erase(std::remove(m_geometries.begin(), m_geometries.end(), g), m_geometries.end());
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), g), m_selection.end());
    if (m_active == g) m_active = nullptr;
}

void Scene::SetSelection(const std::vector<Geometry*>& selection)
{
    m_selection.clear();
    // Keeps the given order, dropping geometries not in the scene and repeats.
    for (Geometry* g : selection)
        if (Contains(g) && std::find(m_selection.begin(), m_selection.end(), g) == m_selection.end())
            m_selection.push_back(g);
}

MudboxCurve* Scene::AddCurve(int kind, bool closed)
{
    auto* curve = new MudboxCurve(kind);
    curve->SetClosed(closed);
    m_curves.push_back(curve);
    return curve;
}

void Scene::ClearCurves()
{
    for (MudboxCurve* c : m_curves) delete c;
    m_curves.clear();
}

void Scene::Clear()
{
    m_geometries.clear();
    m_selection.clear();
    m_active = nullptr;
    // Forgets the geometries without deleting them, but deletes the curves, and resets the camera.
    ClearCurves();
    m_camera = Camera();
}

Mesh* Scene::CreateMesh(int faceType)
{
    // Face type 1 gives quads and anything else triangles; the host owns the mesh.
    auto mesh = std::make_unique<SubdivisionLevel>(faceType == 1 ? Topology::typeQuadric : Topology::typeTriangular);
    mesh->Initialize();
    Mesh* raw = mesh.get();
    minihost::Host::Instance().AdoptMesh(std::move(mesh));
    return raw;
}

} // namespace mudbox
