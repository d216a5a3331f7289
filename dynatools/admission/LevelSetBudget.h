#pragma once
// What a DynaTools action may ask of the level-set library, decided before any level set is
// built: sources with coordinates that are not numbers, or whose level sets would leave the
// library's 32-bit voxel coordinates or outgrow the memory within the process's reach, are
// refused with one error box while nothing has changed yet.
//
// The memory is estimated step by step as each action runs: what each conversion needs while it
// runs, beside the level sets and meshes still held from the steps before it, and the largest of
// these is the action's peak. Each level set is sized by the narrow band round the surface it is
// made from (the band of the faces' areas, or of the cutter prism's caps and walls as clipped),
// and parts of a mesh thinner than the library's leaves by the leaves their bands touch.

#include "dynatools/admission/ProcessMemory.h"
#include "host/HostInterface.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

/// What one action's level-set work asks for.
struct LevelSetEstimate {
    /// False when a source has a world position that is not a finite number.
    bool finite = true;
    /// The largest voxel coordinate any of its level sets reaches, its band included.
    double reachInVoxels = 0.0;
    /// The most memory the action adds at any one time, in bytes.
    double peakBytes = 0.0;
    /// The quads of the largest mesh the action hands to the host, which the host takes over
    /// right after it.
    double resultQuads = 0.0;
};

/// DynaSkin of source at voxelSize. Source: not null, with a current level. Reads only; one pass
/// over the vertices and one over the faces. Throws std::bad_alloc.
LevelSetEstimate EstimateDynaSkin(const mudbox::Geometry* source, double voxelSize);

/// DynaBool of a and b at voxelSize (any of the three operations). As EstimateDynaSkin.
LevelSetEstimate EstimateDynaBool(const mudbox::Geometry* a, const mudbox::Geometry* b, double voxelSize);

/// DynaCut of object at voxelSize with the view curve's points (as the view curve gives them),
/// seen by the scene's camera, with the prism's images in mirrorModes (0 across the side axis, 1
/// across the up axis, 2 across both) united into the cutter, and with splitOnly both parts
/// made. As EstimateDynaSkin; also reads the camera. With profileObject the object is also laid
/// out on the screen (another pass over its vertices and faces) so that the cutter's walls count
/// only where they run through it and the parts' surfaces only where they lie: an estimate never
/// above the one without.
LevelSetEstimate EstimateDynaCut(const mudbox::Geometry* object, double voxelSize,
                                 const QList<mudbox::Vector>& curve,
                                 const std::vector<std::int32_t>& mirrorModes, bool splitOnly,
                                 bool profileObject = true);

/// Upper bounds of EstimateDynaSkin, EstimateDynaBool and EstimateDynaCut (same arguments) from
/// the sources' vertices and boxes alone: every band taken as its box's voxels and every mesh as
/// a quad a voxel. Not finite, and the reach, exactly as the estimates have them when the reach
/// is within the voxel coordinates. One pass over each source's vertices, nothing allocated; they
/// let the common action that plainly fits skip the estimate's passes over the faces and the
/// screen.
LevelSetEstimate BoundDynaSkin(const mudbox::Geometry* source, double voxelSize);
LevelSetEstimate BoundDynaBool(const mudbox::Geometry* a, const mudbox::Geometry* b, double voxelSize);
LevelSetEstimate BoundDynaCut(const mudbox::Geometry* object, double voxelSize, bool splitOnly);

/// Whether an action with this estimate may run, given withinReach bytes of memory (see
/// MemoryWithinReach). Otherwise shows one error box and returns false: the invalid-position one
/// when it is not finite, the memory one naming actionName when its level sets leave the voxel
/// coordinates or its peak, with room for the host to take over the result, exceeds withinReach.
bool AcceptEstimate(const QString& actionName, const LevelSetEstimate& estimate, std::uint64_t withinReach);

/// An action let run by AcceptLevelSetWork, for the watch on its work (see MemoryWatch).
struct LevelSetAdmission {
    /// What the process held as the action was admitted, before its estimates ran.
    ProcessFootprint before;
    /// What the action may add to it: the memory within reach then, less the room the host needs
    /// to take over the result.
    std::uint64_t allowedBytes = 0;
};

/// Decides against the memory within reach now, estimate after estimate, each never below the
/// next and dearer to make: the first that is finite, within the voxel coordinates and fits lets
/// the action run; the last decides with AcceptEstimate. Memory running out for an estimate itself
/// is refused with the memory message. Only what surely cannot fit is refused, since the work is
/// watched while it runs: the allocator's pools are not charged the heaps they may never fill,
/// and under an address-space limit the closest estimate is not charged the host's room (the
/// watch keeps it). Empty when refused.
std::optional<LevelSetAdmission>
AcceptLevelSetWork(const QString& actionName,
                   std::initializer_list<std::function<LevelSetEstimate()>> estimates);
