/*
 * Turns a parsed scene description into host objects. Meshes are made or read first. Then objects
 * are added and placed and curves are added. The camera is set from the description or framed
 * around the shown geometry. Last, the selection and active object are set by name. Every mesh is
 * read before anything is added, so an unreadable OBJ file stops BuildScene with nothing added to
 * the scene.
 */
#include "SceneBuilder.h"

#include "ObjFiles.h"

#include "minihost/Shapes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace minihost {

MeshData ObjectMesh(const ObjectDescription& spec)
{
    if (spec.shape == QLatin1String("sphere"))
        return MakeSphere(spec.radius, spec.segments, spec.quads);
    if (spec.shape == QLatin1String("box"))
        return MakeBox(spec.size, spec.quads);
    if (spec.shape == QLatin1String("torus"))
        return MakeTorus(spec.radius, spec.tube, spec.segments, spec.quads);
    if (spec.shape == QLatin1String("grid"))
        return MakeGrid(spec.size.x, spec.size.y, spec.divisions[0], spec.divisions[1], spec.quads);
    // Any shape other than the four names falls through to the OBJ file. ParseObject lets an
    // object through without a shape only when it has an obj file. Read errors become a
    // ScenarioError at the object's path plus ".obj".
    try {
        return ReadObj(spec.objFile, spec.quads);
    } catch (const std::exception& e) {
        throw ScenarioError(spec.where + QStringLiteral(".obj"), QString::fromStdString(e.what()));
    }
}

mudbox::Geometry* BuildObject(const ObjectDescription& spec, const MeshData& mesh)
{
    mudbox::Geometry* g = Host::Instance().AddObject(spec.name, mesh);
    // Placement is applied after the object is added, through its transform.
    g->Transform()->SetPosition(spec.position);
    g->Transform()->SetRotation(spec.rotation);
    g->Transform()->SetScale(spec.scale);
    return g;
}

void AddCurve(const CurveDescription& spec)
{
    mudbox::MudboxCurve* curve = Host::Instance().Scene()->AddCurve(spec.kind, spec.closed);
    // A point with no matching normal gets a default Vector. View curves are parsed without
    // normals, so all their points take that path.
    for (std::size_t i = 0; i < spec.points.size(); ++i)
        curve->AddPoint(spec.points[i], i < spec.normals.size() ? spec.normals[i] : mudbox::Vector());
}

void ApplyCamera(const CameraDescription& spec)
{
    mudbox::Camera* camera = Host::Instance().Scene()->ViewCamera();
    camera->LookAt(spec.position, spec.target, spec.up);
    camera->SetAspect(spec.aspect);
    if (spec.perspective)
        camera->SetPerspective(spec.fov);
    else
        camera->SetOrthographic(spec.height);
}

void FrameScene(float aspect)
{
    mudbox::Scene* scene = Host::Instance().Scene();
    mudbox::AxisAlignedBoundingBox box;
    // The box grows by every vertex of each shown geometry's current level, moved into world
    // space. Hidden geometry and geometry without a level are left out.
    for (std::uint32_t i = 0; i < scene->GeometryCount(); ++i) {
        const mudbox::Geometry* g = scene->GeometryAt(i);
        const mudbox::Mesh* mesh = g->CurrentLevel();
        if (!g->Shown() || !mesh)
            continue;
        const mudbox::Matrix m = g->Transform()->LocalToWorld();
        for (std::uint32_t v = 0; v < mesh->VertexCount(); ++v)
            box.Extend(m.Transform(mesh->VertexPosition(v), 1.0f));
    }
    mudbox::Camera* camera = scene->ViewCamera();
    *camera = mudbox::Camera();
    camera->SetAspect(aspect);
    if (box.IsEmpty())
        return;
    const mudbox::Vector centre = box.Center(), size = box.max - box.min;
    const float margin = 1.2f;
    // Height fits the larger of the y extent and the x extent at this aspect, with a floor of
    // 1e-3, plus 20%. For example, size (4, 2, 1) at aspect 2 gives max(2, 2, 0.001) * 1.2 = 2.4.
    const float height = std::max({size.y, size.x / aspect, 1e-3f}) * margin;
    // The camera stands half the depth in front of the centre plus at least 1 more, so it is in
    // front of the box along +z.
    const float distance = 0.5f * size.z + std::max(box.Size(), 1.0f);
    camera->LookAt(centre + mudbox::Vector(0.0f, 0.0f, distance), centre, mudbox::Vector(0.0f, 1.0f, 0.0f));
    camera->SetOrthographic(height);
}

std::vector<MeshData> SceneMeshes(const SceneDescription& spec)
{
    std::vector<MeshData> meshes;
    meshes.reserve(spec.objects.size());
    for (const ObjectDescription& o : spec.objects)
        meshes.push_back(ObjectMesh(o));
    return meshes;
}

void BuildScene(const SceneDescription& spec, const std::vector<MeshData>& meshes)
{
    // meshes must match spec.objects index for index, as SceneMeshes returns them.
    for (std::size_t i = 0; i < spec.objects.size(); ++i)
        BuildObject(spec.objects[i], meshes[i]);
    for (const CurveDescription& c : spec.curves)
        AddCurve(c);
    if (spec.camera)
        ApplyCamera(*spec.camera);
    else
        FrameScene(DefaultAspect);
    std::vector<mudbox::Geometry*> selection;
    for (const QString& name : spec.selection)
        selection.push_back(FindGeometry(name));
    mudbox::Scene* scene = Host::Instance().Scene();
    scene->SetSelection(selection);
    scene->SetActiveGeometry(spec.active ? FindGeometry(*spec.active) : nullptr);
}

void BuildScene(const SceneDescription& spec) { BuildScene(spec, SceneMeshes(spec)); }

mudbox::Geometry* FindGeometry(const QString& name)
{
    const std::vector<mudbox::Geometry*> all = Host::Instance().AllGeometries();
    mudbox::Scene* scene = Host::Instance().Scene();
    mudbox::Geometry* outside = nullptr;
    // Walks newest first. The first match in the scene wins at once; otherwise the newest match
    // outside the scene is kept as a fallback.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->Name() != name)
            continue;
        if (scene->Contains(*it))
            return *it;
        if (!outside)
            outside = *it;
    }
    return outside;
}

} // namespace minihost
