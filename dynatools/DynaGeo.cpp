#include "dynatools/DynaGeo.h"

#include "plugin/Registration.h"
#include "plugin/ReportError.h"

namespace {

mudbox::Vector RecordedPosition(mudbox::Geometry* source)
{
    // The transformation's own position, not the centroid: undo writes it back, and any other
    // value would move the restored object.
    return TransformPosition(TransformOfGeometry(source));
}

void Hide(mudbox::Geometry* g, bool hidden)
{
    SetShown(g, !hidden);
    SetSecondaryFlag(g, hidden);
}

} // namespace

bool DynaGeo::StreamFields(HostStream* stream)
{
    StreamGeometryRef(stream, result);
    StreamField(stream, resultPosition);
    StreamGeometryRef(stream, sourceA);
    StreamField(stream, sourceAPosition);
    StreamGeometryRef(stream, sourceB);
    StreamField(stream, sourceBPosition);
    StreamField(stream, replaceSources);
    return StreamField(stream, state);
}

const mudbox::ClassDesc* DynaGeo::ClassDescriptor() const { return &DynaGeoClassDesc; }

bool DynaGeo::ToggleApplied()
{
    return ToggleOperation(state, [this] { Apply(); }, [this] { Revert(); });
}

mudbox::Node* DynaGeo::CreateInstances(unsigned int count)
{
    return CreateOperationInstances<DynaGeo>(count);
}

void DynaGeo::Run(mudbox::Geometry* newResult, const mudbox::Vector& newResultPosition,
                  mudbox::Geometry* newSourceA, mudbox::Geometry* newSourceB, bool replace)
{
    if (!newResult) {
        ReportError(QStringLiteral("A target geometry must be provided."));
        return;
    }
    if (!newSourceA) {
        ReportError(QStringLiteral("A source geometry must be provided."));
        return;
    }
    Commit(newResult, newResultPosition, newSourceA, newSourceB, replace);
}

void DynaGeo::RunSingleSource(mudbox::Geometry* newResult, mudbox::Vector newResultPosition,
                              mudbox::Geometry* newSourceA, bool replace)
{
    Run(newResult, newResultPosition, newSourceA, nullptr, replace);
}

void DynaGeo::Commit(mudbox::Geometry* newResult, const mudbox::Vector& newResultPosition,
                     mudbox::Geometry* newSourceA, mudbox::Geometry* newSourceB, bool replace)
{
    state = Initial;
    result = newResult;
    resultPosition = newResultPosition;
    sourceAPosition = RecordedPosition(newSourceA);
    if (newSourceB)
        sourceBPosition = RecordedPosition(newSourceB);
    sourceA = newSourceA;
    sourceB = newSourceB;
    replaceSources = replace;
    HostKernel()->DoOperation(this, false, false);
}

void DynaGeo::Apply()
{
    if (replaceSources) {
        SceneDetachGeometry(sourceA);
        if (sourceB)
            SceneDetachGeometry(sourceB);
    } else {
        Hide(sourceA, true);
        if (sourceB)
            Hide(sourceB, true);
    }
    SceneInsertGeometry(result, 0);
    SetTransformPosition(TransformOfGeometry(result), resultPosition);
    HostScene()->SetActiveGeometry(result);
}

void DynaGeo::Revert()
{
    SceneDetachGeometry(result);
    if (replaceSources) {
        SceneInsertGeometry(sourceA, 0);
        SetTransformPosition(TransformOfGeometry(sourceA), sourceAPosition);
        if (sourceB) {
            SceneInsertGeometry(sourceB, 0);
            SetTransformPosition(TransformOfGeometry(sourceB), sourceBPosition);
        }
    } else {
        Hide(sourceA, false);
        if (sourceB)
            Hide(sourceB, false);
    }
    HostScene()->SetActiveGeometry(sourceA);
}
