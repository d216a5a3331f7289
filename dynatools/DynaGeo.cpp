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

void SetFlags(mudbox::Geometry* g, bool shown, bool secondary)
{
    SetShown(g, shown);
    SetSecondaryFlag(g, secondary);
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
    // The flags come after the older fields, which keep their offsets; state stays last, as in
    // every operation's record.
    StreamField(stream, sourceAShown);
    StreamField(stream, sourceASecondary);
    StreamField(stream, sourceBShown);
    StreamField(stream, sourceBSecondary);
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
    // Recorded at every apply, not once in Run: what undo must give back is the state this apply
    // found, and a source may already be hidden by an earlier operation (a split's first part,
    // a second DynaSkin of the same source).
    sourceAShown = GeometryShown(sourceA);
    sourceASecondary = GeometrySecondaryFlag(sourceA);
    if (sourceB) {
        sourceBShown = GeometryShown(sourceB);
        sourceBSecondary = GeometrySecondaryFlag(sourceB);
    }
    if (replaceSources) {
        SceneDetachGeometry(sourceA);
        if (sourceB)
            SceneDetachGeometry(sourceB);
    } else {
        SetFlags(sourceA, false, true);
        if (sourceB)
            SetFlags(sourceB, false, true);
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
        SetFlags(sourceA, sourceAShown, sourceASecondary);
        if (sourceB)
            SetFlags(sourceB, sourceBShown, sourceBSecondary);
    }
    HostScene()->SetActiveGeometry(sourceA);
}
