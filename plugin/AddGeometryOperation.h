#pragma once
// Operations that put one prepared geometry into the scene: Mesh Extract's shell and Curve
// Sweep's tube. The geometry is built in world coordinates; applying only moves its pivot.

#include "plugin/Operation.h"

class AddGeometryOperation : public mudbox::Operation {
public:
    AddGeometryOperation() = default;
    ~AddGeometryOperation() override = default;
    bool StreamFields(HostStream* stream) override;
    bool ToggleApplied() override;

    /// Commits the change for a geometry that is built, named and given its level but not in
    /// the scene. A null geometry reports "A target geometry must be provided." and commits nothing.
    void Run(mudbox::Geometry* geometry);

    std::int32_t state = Initial;
    mudbox::Geometry* target = nullptr;

private:
    /// Puts target into the scene, sets its pivot to its world centroid, makes it active.
    void Apply();
    void Revert();
};

class ExtractedGeo final : public AddGeometryOperation {
public:
    const mudbox::ClassDesc* ClassDescriptor() const override;
    static mudbox::Node* CreateInstances(unsigned int count);
};

class SweepGeo final : public AddGeometryOperation {
public:
    const mudbox::ClassDesc* ClassDescriptor() const override;
    static mudbox::Node* CreateInstances(unsigned int count);
};
