/*
 * Shared helpers for operations: StreamGeometryRef moves one geometry reference in the stream's
 * direction, and RedrawAndRefresh ends every toggle.
 */
#include "plugin/Operation.h"

HostStream* StreamGeometryRef(HostStream* stream, mudbox::Geometry*& geometry)
{
    if (StreamIsWriting(stream))
        StreamWriteNodeRef(stream, geometry);
    else
        geometry = dynamic_cast<mudbox::Geometry*>(StreamReadNodeRef(stream));
    return stream;
}

void RedrawAndRefresh()
{
    HostViewPort()->Redraw(0, 0.0f, 0.0f, 0.0f, 0.0f);
    HostInterface()->RefreshUI();
}
