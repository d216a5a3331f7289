#pragma once
// Polygon faces split into triangles as the host reads them: each covered exactly once, wound as
// the face, whatever its shape and wherever its list of corners starts.

#include "EarClipping.h"

#include "mudbox/Math.h"

#include <cstdint>
#include <vector>

namespace minihost {

/// Splits faces into triangles; keeps its working memory from one face to the next.
class FaceTriangulator {
  public:
    /// Appends to triangles the n - 2 triangles of the face whose corners are the positions at
    /// corners[0] to corners[n - 1] (n at least 3, every index within positions, every
    /// coordinate finite), as three of those indices each:
    /// - a convex face (seen along its normal every corner turns the same way, or runs straight
    ///   on within what storing its own corners as floats may have bent it by) as the fan from
    ///   its first corner: corners 0 1 2, 0 2 3, ..., where no triangle of that fan is wound
    ///   backwards (a finely divided curve can be convex corner by corner and not as a whole);
    ///   so too a face that turns the other way only by a little beside its largest coordinate,
    ///   or that repeats a corner;
    /// - any other face as triangles that cover it once, each wound as the face, found as seen
    ///   along the face's Newell normal, so also for a face that is not flat; a corner at the
    ///   place of the one before it (or the first again at the end) gets a triangle of no area
    ///   there;
    /// - a face that, seen that way, crosses itself or has no area as the fan too.
    /// Throws only std::bad_alloc.
    void Split(const std::vector<mudbox::Vector>& positions, const std::uint32_t* corners, std::uint32_t n,
               std::vector<std::uint32_t>& triangles)
    {
        if (n == 3) {
            triangles.push_back(corners[0]);
            triangles.push_back(corners[1]);
            triangles.push_back(corners[2]);
            return;
        }
        SplitPolygon(positions, corners, n, triangles);
    }

  private:
    void SplitPolygon(const std::vector<mudbox::Vector>& positions, const std::uint32_t* corners,
                      std::uint32_t n, std::vector<std::uint32_t>& triangles);

    EarClipper m_clipper;
    std::vector<Vec3> m_face;          // the corners of the face being split
    std::vector<std::uint32_t> m_kept; // the corners that do not repeat the one before them
    std::vector<Vec3> m_ring;          // the face without its repeated corners
    std::vector<std::uint32_t> m_local;
};

} // namespace minihost
