#pragma once

#include <cstdint>

/// One vertex taken into the collected mesh: which scene geometry (its index among all scene
/// geometries) and which vertex of that geometry's current level. Its position in the collection's
/// vertex list is its index in the new mesh; each pair occurs at most once.
struct SelectedVertexRef {
    std::uint32_t geometry;
    std::uint32_t vertex;
};
