#pragma once
// Putting a scenario's scene into the host.

#include "SceneDescription.h"

#include "minihost/Host.h"

#include <vector>

namespace minihost {

/// The mesh an object description asks for (a built-in shape, or the OBJ file read).
/// Throws ScenarioError naming the object when its OBJ file cannot be read.
MeshData ObjectMesh(const ObjectDescription& spec);

/// Makes the object of mesh (the object's ObjectMesh), places it and puts it into the scene,
/// outside the undo history.
mudbox::Geometry* BuildObject(const ObjectDescription& spec, const MeshData& mesh);

/// Adds the curve to the scene.
void AddCurve(const CurveDescription& spec);

/// Places the scene's camera as described.
void ApplyCamera(const CameraDescription& spec);

/// Places the scene's camera in front of the scene (looking along -z, y up), orthographic,
/// framing every shown object in the scene with a margin, at the given width over height.
/// An empty scene gets the host's default camera with that aspect.
void FrameScene(float aspect);

/// The mesh of every object of the scene, in order: everything a scene reads, read and checked
/// before any of it is built. Throws ScenarioError as ObjectMesh does.
std::vector<MeshData> SceneMeshes(const SceneDescription& spec);

/// Builds the whole scene into the host (which should be empty) from its meshes (SceneMeshes):
/// objects, curves, camera (or the framing camera), selection and active object.
void BuildScene(const SceneDescription& spec, const std::vector<MeshData>& meshes);
/// Reads the scene's meshes, then builds it as above. Throws ScenarioError, having built
/// nothing, when a mesh cannot be read.
void BuildScene(const SceneDescription& spec);

/// The geometry with that name: those in the scene first, and among several of one name the
/// most recently made. Null when none has that name.
mudbox::Geometry* FindGeometry(const QString& name);

} // namespace minihost
