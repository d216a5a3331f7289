#pragma once
// Curves, the view camera and the scene.

#include "mudbox/Math.h"
#include "mudbox/Mesh.h"
#include "mudbox/Node.h"

#include <cstdint>
#include <vector>

namespace mudbox {

/// Where a curve point sits on a mesh surface. A point off every mesh has the zero normal.
class SurfacePoint {
public:
    SurfacePoint() = default;
    explicit SurfacePoint(const Vector& normal) : m_normal(normal) {}
    Vector WorldNormal() const { return m_normal; }

private:
    Vector m_normal;
};

/// One control point of a curve: its position and its surface record.
struct CurvePoint {
    Vector position;
    SurfacePoint surfacePoint;
};

class CurveBase : public Node {
public:
    bool Closed() const { return m_closed; }
    void SetClosed(bool closed) { m_closed = closed; }

private:
    bool m_closed = false;
};

/// A curve drawn by the user. Kind 0: drawn on a mesh surface (world positions, each with a
/// surface normal). Kind 1: drawn on the screen; x and y are view-plane coordinates (see Camera),
/// z is 0.
class MudboxCurve : public CurveBase {
public:
    enum Kind { OnSurface = 0, OnView = 1 };

    explicit MudboxCurve(int kind) : m_kind(kind) {}
    int Kind() const { return m_kind; }
    std::uint32_t PointCount() const { return static_cast<std::uint32_t>(m_points.size()); }
    const CurvePoint& Point(std::uint32_t i) const { return m_points[i]; }
    void AddPoint(const Vector& position, const Vector& normal = Vector()) { m_points.push_back({position, SurfacePoint(normal)}); }

private:
    int m_kind;
    std::vector<CurvePoint> m_points;
};

/// The camera of the 3D view.
///
/// View space: x and y are normalised screen coordinates, (0, 0) at the centre of the view,
/// x = +1 at its right edge and y = +1 at its top edge; z is the depth, the distance from the
/// camera's position along the view direction. A view curve's points carry x in units of the
/// view's height instead (x = Aspect() at the right edge), so the plug-in divides a view-curve
/// x by Aspect() before unprojecting it.
///
/// Orthographic (default): world = position + side * (x * height/2 * aspect) + up * (y * height/2)
/// + direction * z. Perspective: the same with height/2 replaced by z * tan(fov/2).
/// ProjectToView and UnprojectFromView are exact inverses of each other (up to float rounding).
class Camera {
public:
    enum Projection { Orthographic, Perspective };

    Camera();

    /// Places the camera; up need only be roughly perpendicular to target - position.
    void LookAt(const Vector& position, const Vector& target, const Vector& up);
    void SetOrthographic(float viewHeight);
    void SetPerspective(float fovDegrees);
    void SetAspect(float aspect) { m_aspect = aspect; }

    Projection GetProjection() const { return m_projection; }
    float ViewHeight() const { return m_height; }
    float FieldOfView() const { return m_fov; }
    Vector Position() const { return m_position; }

    /// Unit vector along which the view looks.
    Vector Direction() const { return m_direction; }
    /// Unit vector pointing up on the screen; perpendicular to Direction and Side.
    Vector Up() const { return m_up; }
    /// Unit vector pointing right on the screen: Direction x Up.
    Vector Side() const { return m_side; }
    /// Width over height of the view.
    float Aspect() const { return m_aspect; }

    Vector ProjectToView(const Vector& world) const;
    Vector UnprojectFromView(const Vector& view) const;

private:
    Projection m_projection = Orthographic;
    Vector m_position{0.0f, 0.0f, 10.0f};
    Vector m_direction{0.0f, 0.0f, -1.0f};
    Vector m_up{0.0f, 1.0f, 0.0f};
    Vector m_side{1.0f, 0.0f, 0.0f};
    float m_aspect = 1.0f;
    float m_height = 10.0f;
    float m_fov = 45.0f;
};

/// The scene: geometries in order, the selection in order, the active geometry, the curves
/// and the view camera. Geometries taken out of the scene stay alive and can be put back.
class Scene : public Node {
public:
    Scene();
    ~Scene() override;

    std::uint32_t GeometryCount() const { return static_cast<std::uint32_t>(m_geometries.size()); }
    Geometry* GeometryAt(std::uint32_t i) const { return m_geometries[i]; }
    bool Contains(const Geometry* g) const;
    /// Appends g to the scene (index is accepted and unused); no effect when it is in already.
    void InsertGeometry(Geometry* g, int index = 0);
    /// Takes g out of the scene, the selection and the active slot; g stays alive.
    void DetachGeometry(Geometry* g);

    std::uint32_t SelectionCount() const { return static_cast<std::uint32_t>(m_selection.size()); }
    Geometry* SelectionAt(std::uint32_t i) const { return m_selection[i]; }
    /// Replaces the selection; geometries not in the scene are ignored.
    void SetSelection(const std::vector<Geometry*>& selection);

    Geometry* ActiveGeometry() const { return m_active; }
    void SetActiveGeometry(Geometry* g) { m_active = g; }

    std::uint32_t CurveCount() const { return static_cast<std::uint32_t>(m_curves.size()); }
    MudboxCurve* CurveAt(std::uint32_t i) const { return m_curves[i]; }
    /// Adds a curve; the scene owns it.
    MudboxCurve* AddCurve(int kind, bool closed);
    void ClearCurves();

    Camera* ViewCamera() { return &m_camera; }

    /// Empties the scene, the selection, the active slot and the curves; resets the camera.
    void Clear();

    /// Makes a new empty mesh of the face type (0 triangles, 1 quads), owned by the host.
    Mesh* CreateMesh(int faceType);

private:
    std::vector<Geometry*> m_geometries;
    std::vector<Geometry*> m_selection;
    Geometry* m_active = nullptr;
    std::vector<MudboxCurve*> m_curves;
    Camera m_camera;
};

} // namespace mudbox
