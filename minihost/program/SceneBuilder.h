#pragma once
// Putting a scenario's scene into the host.

#include "SceneDescription.h"

#include "minihost/Host.h"

namespace minihost {

/// The mesh an object description asks for (a built-in shape, or the OBJ file read).
/// Throws ScenarioError naming the object when its OBJ file cannot be read.
MeshData ObjectMesh(const ObjectDescription& spec);

/// Makes the object, places it and puts it into the scene, outside the undo history.
/// Throws ScenarioError as ObjectMesh does.
mudbox::Geometry* BuildObject(const ObjectDescription& spec);

/// Adds the curve to the scene.
void AddCurve(const CurveDescription& spec);

/// Places the scene's camera as described.
void ApplyCamera(const CameraDescription& spec);

/// Places the scene's camera in front of the scene (looking along -z, y up), orthographic,
/// framing every shown object in the scene with a margin, at the given width over height.
/// An empty scene gets the host's default camera with that aspect.
void FrameScene(float aspect);

/// Builds the whole scene into the host (which should be empty): objects, curves, camera (or
/// the framing camera), selection and active object. Throws ScenarioError.
void BuildScene(const SceneDescription& spec);

/// The geometry with that name: those in the scene first, and among several of one name the
/// most recently made. Null when none has that name.
mudbox::Geometry* FindGeometry(const QString& name);

} // namespace minihost
