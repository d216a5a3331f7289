#pragma once
// The pattern every undoable operation of the plug-in follows.

#include "host/HostInterface.h"

#include <cstdint>

enum OperationState : std::int32_t { Initial = 0, Applied = 1, Undone = 2 };

/// Transfers one geometry reference in the stream's direction; reading stores the node read
/// cast to a geometry (null for a null node or one that is no geometry). Returns the stream.
HostStream* StreamGeometryRef(HostStream* stream, mudbox::Geometry*& geometry);

/// Transfers one fixed-width field in the stream's direction; returns the transfer's result.
template <typename T>
bool StreamField(HostStream* stream, T& field)
{
    return StreamIsWriting(stream) ? StreamWriteBytes(stream, &field, sizeof field)
                                   : StreamReadBytes(stream, &field, sizeof field);
}

/// Redraws the view and refreshes the interface: the end of every ToggleApplied.
void RedrawAndRefresh();

/// The toggle every operation's ToggleApplied runs: from Initial or Undone apply and become
/// Applied, from Applied revert and become Undone, any other state neither; then redraw and
/// refresh. Returns true.
template <typename ApplyStep, typename RevertStep>
bool ToggleOperation(std::int32_t& state, ApplyStep apply, RevertStep revert)
{
    if (state == Initial || state == Undone) {
        apply();
        state = Applied;
    } else if (state == Applied) {
        revert();
        state = Undone;
    }
    RedrawAndRefresh();
    return true;
}

/// The creator every operation class hands to the host: one initialized object for a count
/// below 2, otherwise an array of count objects, each initialized in order; returns the first.
template <typename T>
mudbox::Node* CreateOperationInstances(unsigned int count)
{
    if (count < 2) {
        T* one = new T; // owned by the host from here on
        one->Initialize();
        return one;
    }
    T* many = new T[count]; // owned by the host from here on
    for (unsigned int i = 0; i < count; ++i) many[i].Initialize();
    return many;
}
