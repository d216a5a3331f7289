#pragma once
// What a DynaTools action may ask of the level-set library, decided before any level set is
// built: sources with coordinates that are not numbers, or whose level sets would leave the
// library's 32-bit voxel coordinates or outgrow the memory within the process's reach, are
// refused with one error box while nothing has changed yet.

#include "host/HostInterface.h"

#include <QString>

#include <cstddef>
#include <initializer_list>

/// Checks, in order, that every source's vertices lie at finite world positions, then that the
/// level sets of all sources together fit the voxel coordinates and the memory within reach at
/// voxelSize. Returns true when the action may go on; otherwise shows one error box (the memory
/// one naming actionName) and returns false. Sources: not null, each with a current level.
/// Reads only; one pass over each source's vertices and one over its faces.
bool AcceptLevelSetSources(const QString& actionName, double voxelSize,
                           std::initializer_list<const mudbox::Geometry*> sources);

/// As AcceptLevelSetSources for DynaCut's object, with room also for its cutter prisms: the
/// prism and each of its mirrorImages, each bounded by the object's world box grown by the
/// narrow band; with splitOnly both level sets are copied, so twice the room.
bool AcceptCutSource(const mudbox::Geometry* object, double voxelSize, std::size_t mirrorImages,
                     bool splitOnly);
