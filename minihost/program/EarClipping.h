#pragma once
// Ear clipping of one polygon seen along its normal: how the host splits a polygon face that is
// not convex.

#include "PointTree.h"
#include "RunTree.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace minihost {

/// A point or direction in space, in double precision.
struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator/(double f) const { return {x / f, y / f, z / f}; }
    double Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double Length() const { return std::sqrt(Dot(*this)); }
};

/// Splits simple polygons into triangles. Keeps its working memory from one polygon to the next,
/// so that splitting many faces allocates little.
class EarClipper {
  public:
    /// Appends to triangles the triangles, three indices into ring each, that cover the polygon
    /// bounded by ring, seen along normal, exactly once, each wound like the ring: n - 2
    /// triangles for n points, every point a corner, also where the ring runs straight on.
    /// Preconditions: ring has at least three points, all finite, and is closed from its last
    /// point back to its first; normal is not zero and the ring runs counter-clockwise seen
    /// against it (as it does round its Newell normal). A ring that is not flat is split as its
    /// shadow on the plane across normal.
    /// Returns false, appending nothing, when two of the ring's edges cross, or when it finds no
    /// such cover (the ring touches itself, or rounding misled a test). Time n log n for the
    /// crossing check; each ear test takes about what the better suited of a search by place and
    /// a search along the ring takes, which is a few steps down each tree for the shapes faces
    /// have (stars of long thin spikes too); at worst quadratic. Throws only std::bad_alloc.
    bool Triangulate(const std::vector<Vec3>& ring, const Vec3& normal,
                     std::vector<std::uint32_t>& triangles);

  private:
    /// Twice the area of the triangle a, b, c seen along the normal, times the normal's length:
    /// positive when it turns counter-clockwise. Exactly 0 for points exactly on a line.
    double Turn(std::uint32_t a, std::uint32_t b, std::uint32_t c) const;
    /// Whether c and d are clearly on the same side of the line through a and b, on the plane.
    bool Apart(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const;
    void Project();
    /// Whether corner p comes before corner q from left to right on the plane (then upwards, then
    /// by number).
    bool Before(std::uint32_t p, std::uint32_t q) const;
    /// An edge in the sweep, with what ordering it needs at hand.
    struct SweptEdge {
        PlanePoint left, right;       // its ends from left to right on the plane
        std::uint32_t leftCorner = 0; // the corner at its left end
        std::uint32_t edge = 0;       // from corner edge to the next
    };
    /// Whether edge s lies below edge t across the sweep where both are met (edges that do not
    /// cross keep that order while both are met).
    static bool Below(const SweptEdge& s, const SweptEdge& t);
    /// Whether edges a and b cross at a point inside both.
    bool Cross(std::uint32_t a, std::uint32_t b) const;
    bool CrossesItself();
    /// Whether corner is an ear now (builds the tree of runs when it first needs it).
    bool IsEar(std::uint32_t corner);
    /// Lists the corners that are not convex now in the tree of runs.
    void BuildRuns();
    /// Takes a cut beside corner into account: it may have become straight or convex.
    void Recheck(std::uint32_t corner);

    // How a corner turns; all but convex ones may lie in another corner's ear. Ordered by how
    // far they are from convex, which cutting only brings nearer.
    enum : char { Convex, Straight, Reflex };

    const std::vector<Vec3>* m_ring = nullptr;
    Vec3 m_normal;
    std::vector<PlanePoint> m_plane; // the ring on the plane across the normal, for quick tests
    double m_reach = 0.0;            // the largest coordinate on the plane
    double m_rounding = 0.0;         // a turn on the plane this close to 0 is decided by Turn
    // The corners that are not convex, twice: by place, and in runs along the ring.
    PointTree m_blockersByPlace;
    RunTree m_blockersByRun;
    bool m_runsBuilt = false;  // only once the tree by place is slow for many triangles
    bool m_runsLead = false;   // the tree of runs answered the last triangle that took both first
    std::size_t m_overrun = 0; // steps by place past the first few of each search, runs unbuilt
    std::vector<std::uint32_t> m_listed;
    std::vector<std::uint32_t> m_prev, m_next; // the live neighbours of each corner
    std::vector<char> m_live;                  // not cut off yet
    struct EdgeOrder {
        bool operator()(const SweptEdge& s, const SweptEdge& t) const { return Below(s, t); }
    };
    using Sweep = std::set<SweptEdge, EdgeOrder>;
    std::vector<std::uint32_t> m_left, m_right; // each edge's corners, from left to right
    struct Event {
        PlanePoint at;
        std::uint32_t event; // twice the edge, and 1 more where it starts
    };
    std::vector<Event> m_events;          // each edge's start and end, from left to right,
                                          // but those of edges of no length on the plane
    std::vector<Sweep::iterator> m_place; // each edge's place in the sweep
    std::vector<std::uint32_t> m_queue;   // corners to test, in turn
    std::vector<char> m_blocker;          // how each corner turns
    std::uint32_t m_reflex = 0;           // corners that turn the other way
};

} // namespace minihost
