#include "objectalign/AlignedGeo.h"

#include "plugin/Registration.h"
#include "plugin/ReportError.h"

#include <algorithm>
#include <unordered_map>

namespace {

using GeometryIndex = std::unordered_map<std::uint32_t, mudbox::Geometry*>;

/// Every geometry of the scene by its NodeId, read in one pass over the scene. NodeIds are
/// unique, so a lookup finds the geometry a scan of the scene for that id would find, and a
/// pass over n ids costs n lookups instead of n scans.
GeometryIndex IndexSceneGeometries()
{
    const std::uint32_t total = SceneGeometryTotal();
    GeometryIndex index;
    index.reserve(total);
    for (std::uint32_t j = 0; j < total; ++j) {
        mudbox::Geometry* geometry = SceneGeometryAt(j);
        index.emplace(NodeId(geometry), geometry);
    }
    return index;
}

/// The scene geometry bearing id, or null when none does.
mudbox::Geometry* FindGeometry(const GeometryIndex& index, std::uint32_t id)
{
    const auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

} // namespace

AlignedGeo::AlignedGeo() = default;

AlignedGeo::~AlignedGeo()
{
    recordedPositions.Clear();
    nodeIds.Clear();
}

mudbox::Node* AlignedGeo::CreateInstances(unsigned int count) { return CreateOperationInstances<AlignedGeo>(count); }

const mudbox::ClassDesc* AlignedGeo::ClassDescriptor() const { return &AlignedGeoClassDesc; }

void AlignedGeo::Run(BlockArray<std::uint32_t> ids, const mudbox::Vector& goal, std::int32_t mode)
{
    nodeIds.TakeOver(ids);
    axisMode = mode;

    // Apply and Restore read entry i of the record for id i, so an id without a geometry is
    // dropped here rather than left without its entry.
    const GeometryIndex index = IndexSceneGeometries();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < nodeIds.Count(); ++i) {
        const mudbox::Geometry* geometry = FindGeometry(index, nodeIds[i]);
        if (!geometry) continue;
        nodeIds[kept++] = nodeIds[i];
        recordedPositions.Add(TransformPosition(TransformOfGeometry(geometry)));
    }
    nodeIds.SetCount(kept);

    if (nodeIds.IsEmpty()) {
        ReportError(QStringLiteral("A selected geometry must be provided."));
        return;
    }
    goalX = goal.x;
    goalY = goal.y;
    goalZ = goal.z;
    HostKernel()->DoOperation(this, false, false);
}

void AlignedGeo::Apply()
{
    const GeometryIndex index = IndexSceneGeometries();
    // A record read from a stream may carry lists of different lengths; never read past either.
    const std::uint32_t count = std::min(nodeIds.Count(), recordedPositions.Count());
    for (std::uint32_t i = 0; i < count; ++i) {
        mudbox::Geometry* geometry = FindGeometry(index, nodeIds[i]);
        if (!geometry) continue;
        mudbox::Vector position = recordedPositions[i];
        switch (axisMode) {
        case 0: position.x = goalX; break;
        case 1: position.y = goalY; break;
        case 2: position.z = goalZ; break;
        default: position.Set(goalX, goalY, goalZ); break;
        }
        SetTransformPosition(TransformOfGeometry(geometry), position);
    }
}

void AlignedGeo::Restore()
{
    const GeometryIndex index = IndexSceneGeometries();
    const std::uint32_t count = std::min(nodeIds.Count(), recordedPositions.Count());
    for (std::uint32_t i = 0; i < count; ++i)
        if (mudbox::Geometry* geometry = FindGeometry(index, nodeIds[i]))
            SetTransformPosition(TransformOfGeometry(geometry), recordedPositions[i]);
}

bool AlignedGeo::ToggleApplied()
{
    return ToggleOperation(state, [this] { Apply(); }, [this] { Restore(); });
}

bool AlignedGeo::StreamFields(HostStream* stream)
{
    nodeIds.StreamData(stream);
    recordedPositions.StreamData(stream);
    StreamField(stream, goalX);
    StreamField(stream, goalY);
    StreamField(stream, goalZ);
    // Without the axis mode a host that keeps its copy through the stream would redo an
    // X-only snap on all three axes.
    StreamField(stream, axisMode);
    return StreamField(stream, state);
}
