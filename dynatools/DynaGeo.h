#pragma once
// The undoable operation of every DynaTools action: puts a new geometry into the scene at its
// centroid and takes its source geometries out (or hides them), and back on undo.

#include "plugin/Operation.h"

class DynaGeo final : public mudbox::Operation {
  public:
    DynaGeo() = default;
    ~DynaGeo() override = default;

    /// Transfers result, resultPosition, sourceA, sourceAPosition, sourceB, sourceBPosition,
    /// replaceSources, sourceAShown, sourceASecondary, sourceBShown, sourceBSecondary (one byte
    /// each) and state, in this order; returns the last transfer's result.
    bool StreamFields(HostStream* stream) override;
    const mudbox::ClassDesc* ClassDescriptor() const override;
    /// Applies from Initial or Undone, reverts from Applied, does neither from any other state;
    /// then redraws and refreshes. Returns true.
    bool ToggleApplied() override;

    /// The creator the host is given: one initialized DynaGeo for a count below 2, otherwise
    /// an array of count, each initialized in turn. Returns the first; the host owns them.
    static mudbox::Node* CreateInstances(unsigned int count);

    /// Commits the change for result (built, named and meshed, outside the scene) made from
    /// sourceA and, when not null, sourceB. Records each source's transformation position so
    /// undo can put it back there. A null result reports "A target geometry must be provided.",
    /// else a null sourceA "A source geometry must be provided."; nothing is stored or
    /// committed then.
    void Run(mudbox::Geometry* result, const mudbox::Vector& resultPosition, mudbox::Geometry* sourceA,
             mudbox::Geometry* sourceB, bool replaceSources);
    /// Run with no source B; sourceBPosition is left as it is.
    void RunSingleSource(mudbox::Geometry* result, mudbox::Vector resultPosition, mudbox::Geometry* sourceA,
                         bool replaceSources);

    std::int32_t state = Initial;
    /// True: the sources leave the scene while applied; false: they stay hidden and secondary.
    bool replaceSources = false;
    mudbox::Geometry* result = nullptr;
    mudbox::Geometry* sourceA = nullptr;
    mudbox::Geometry* sourceB = nullptr;
    mudbox::Vector resultPosition;
    mudbox::Vector sourceAPosition;
    mudbox::Vector sourceBPosition;
    /// Each source's shown and secondary flags as the last apply found them; revert gives them
    /// back, so a source that another operation still hides stays hidden.
    bool sourceAShown = true;
    bool sourceASecondary = false;
    bool sourceBShown = true;
    bool sourceBSecondary = false;

  private:
    /// Stores the inputs and hands the operation to the host; inputs already checked.
    void Commit(mudbox::Geometry* newResult, const mudbox::Vector& newResultPosition,
                mudbox::Geometry* newSourceA, mudbox::Geometry* newSourceB, bool replace);
    /// Records the sources' flags, takes the sources out (or hides them), puts the result in at
    /// resultPosition, active.
    void Apply();
    /// Takes the result out, puts the sources back (or gives them their recorded flags), makes
    /// source A active.
    void Revert();
};
