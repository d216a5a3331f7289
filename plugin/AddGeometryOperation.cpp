/*
 * Commits one prepared geometry to the scene as an undoable step. Run resets state, keeps the
 * geometry and hands the operation to the host. Each ToggleApplied then alternates Apply (which
 * inserts the geometry, moves its pivot to its centroid and makes it active) with Revert.
 * ExtractedGeo and SweepGeo share all of this and add only their descriptor and creator.
 */
#include "plugin/AddGeometryOperation.h"

#include "plugin/GeometryHelpers.h"
#include "plugin/Registration.h"
#include "plugin/ReportError.h"

bool AddGeometryOperation::StreamFields(HostStream* stream)
{
    StreamGeometryRef(stream, target);
    return StreamField(stream, state);
}

bool AddGeometryOperation::ToggleApplied()
{
    return ToggleOperation(state, [this] { Apply(); }, [this] { Revert(); });
}

void AddGeometryOperation::Run(mudbox::Geometry* geometry)
{
    if (!geometry) {
        ReportError(QStringLiteral("A target geometry must be provided."));
        return;
    }
    state = Initial;
    target = geometry;
    HostKernel()->DoOperation(this, false, false);
}

void AddGeometryOperation::Apply()
{
    SceneInsertGeometry(target, 0);
    const mudbox::Vector centroid = GeometryCentroid(target);
    SetTransformPivot(TransformOfGeometry(target), centroid);
    HostScene()->SetActiveGeometry(target);
}

// This only detaches the geometry; the pivot keeps the value Apply set.
void AddGeometryOperation::Revert() { SceneDetachGeometry(target); }

const mudbox::ClassDesc* ExtractedGeo::ClassDescriptor() const { return &ExtractedGeoClassDesc; }
mudbox::Node* ExtractedGeo::CreateInstances(unsigned int count) { return CreateOperationInstances<ExtractedGeo>(count); }

const mudbox::ClassDesc* SweepGeo::ClassDescriptor() const { return &SweepGeoClassDesc; }
mudbox::Node* SweepGeo::CreateInstances(unsigned int count) { return CreateOperationInstances<SweepGeo>(count); }
