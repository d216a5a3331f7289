#include "dynatools/cutter/PolygonTriangulator.h"

#include "dynatools/cutter/WindingArea.h"

// Ear clipping over a doubly linked ring. An ear is a convex corner whose triangle holds no other
// corner; in a simple polygon only the corners that are not strictly convex can lie inside such a
// triangle, so those alone ("blockers") are kept in a uniform grid, and an ear test looks only at
// the grid cells its triangle crosses. Corners where the ring runs straight on count as blockers
// too: that keeps them as triangle corners and stops a diagonal from running along the boundary.
//
// Corners to test wait in a queue. A corner whose test fails waits on the blocker that failed it
// and is tested again only when that blocker stops being one or its own neighbours change; so a
// ring whose ears lie far apart (a long winding band) is not walked round again and again. Going
// through the queue in ring order, a cut requeues both neighbours, which then come after the rest
// of the round: the ring is cut evenly all round, the triangles stay small, and so do the look-ups.
//
// Spikes (the ring running out and straight back) enclose nothing and go first, also those that
// a cut leaves behind where a ring touches itself; otherwise a spike's base could be cut off as an
// ear over area outside the ring or already covered.
//
// A ring that crosses itself is split, before any cut, wherever two of its edges cross, a->b and
// c->d, into the rings b..c and d..a (closed by c->b and a->d), until no part crosses itself:
// cutting first could cut across a crossing, over area outside the ring. Each part is cut on its
// own with its own orientation, and the triangles of a part that turns the other way are emitted
// with their corners reversed. A figure eight thus gives both its loops, as a nonzero fill shows
// it, less a thin triangle on either side of the crossing, which no corners bound.
//
// Asked to, and when there are few crossings, it first adds each crossing point x of a->b and
// c->d as a corner of both edges and joins a->x->d and c->x->b instead: the same loops, now with
// x as a corner of each, so nothing is lost beside the crossing. All of them at once, in one pass:
// an edge crossed several times gets its crossing corners in order along it. A tangle, with more
// crossings than corners, is only split; should that leave nothing to cut while the ring winds
// round some area, it is done again with its crossings added, up to kMostTangleCrossings of them.
//
// A part can still run out of ears (it touches itself, or rounding misled a test). Then, in turn
// until one makes progress: drop corners where it runs straight on, split it at a crossing, turn it
// if what is left of it runs the other way, take an ear whose triangle only touches other corners,
// cut off any convex corner, drop a corner. A split makes one more part (at most one per corner), a
// turn needs a removal before the next one, and the others remove a corner: the loop always ends.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <utility>

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

struct Corner {
    double x = 0.0;
    double y = 0.0;
    std::uint32_t ringIndex = 0;
    std::uint32_t part = 0;      // which part of a split ring it belongs to
    std::uint32_t prev = kNone;  // live neighbours; both kNone once the corner is removed
    std::uint32_t next = kNone;
    bool convex = false;
    std::uint32_t queued = 0;  // stamp of this corner's latest queue entry; older ones are stale
    // While a blocker: its grid cell, its place in the cell's list and in the list of blockers,
    // and the first corner waiting on it.
    std::uint32_t cell = kNone;
    std::uint32_t cellPrev = kNone;
    std::uint32_t cellNext = kNone;
    std::uint32_t slot = kNone;
    std::uint32_t firstWaiter = kNone;
    // While waiting: the blocker waited on and the neighbours in its list of waiters.
    std::uint32_t waitingOn = kNone;
    std::uint32_t waitPrev = kNone;
    std::uint32_t waitNext = kNone;
};

/// One closed ring of live corners: the whole input ring, or a part of it after a split.
struct Part {
    std::uint32_t start = kNone;  // any live corner of it
    std::uint32_t live = 0;
    std::uint32_t convex = 0;  // how many of its corners are convex
    double sign = 1.0;         // +1 when it runs counter-clockwise (or encloses nothing), else -1
};

struct QueueEntry {
    std::uint32_t corner;
    std::uint32_t stamp;
};

/// Twice the signed area of the triangle (a, b, p): positive when counter-clockwise.
double Orient(const Corner& a, const Corner& b, double px, double py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

double Orient(const Corner& a, const Corner& b, const Corner& c)
{
    return Orient(a, b, c.x, c.y);
}

bool SamePlace(const Corner& a, const Corner& b)
{
    return a.x == b.x && a.y == b.y;
}

/// Whether segments a-b and c-d cross at one point inside both (touching does not count).
bool CrossProperly(const Corner& a, const Corner& b, const Corner& c, const Corner& d)
{
    const double c1 = Orient(a, b, c);
    const double d1 = Orient(a, b, d);
    const double a2 = Orient(c, d, a);
    const double b2 = Orient(c, d, b);
    return ((c1 > 0.0 && d1 < 0.0) || (c1 < 0.0 && d1 > 0.0)) && ((a2 > 0.0 && b2 < 0.0) || (a2 < 0.0 && b2 > 0.0));
}

/// A uniform grid over a box: about `count` cells, square where the box has both extents. Any
/// point maps to a cell; points outside the box clamp to the border cells, so that a query clamped
/// the same way still finds them.
struct GridShape {
    std::uint32_t nx = 1;
    std::uint32_t ny = 1;
    double minX = 0.0;
    double minY = 0.0;
    double scaleX = 0.0;  // cells per unit; 0 with a single column
    double scaleY = 0.0;

    GridShape() = default;
    GridShape(std::uint32_t count, double minX_, double minY_, double maxX, double maxY)
    {
        const double width = maxX - minX_;
        const double height = maxY - minY_;
        const std::uint32_t cap = std::min<std::uint32_t>(std::max<std::uint32_t>(count, 1), 1u << 15);
        if (count > 1 && std::isfinite(width) && std::isfinite(height)) {
            if (width > 0.0 && height > 0.0) {
                const double cellSize = std::sqrt(width * height / count);
                if (cellSize > 0.0) {
                    nx = Cells(width / cellSize, cap);
                    ny = Cells(height / cellSize, cap);
                }
            } else if (width > 0.0) {
                nx = cap;
            } else if (height > 0.0) {
                ny = cap;
            }
        }
        minX = count > 0 ? minX_ : 0.0;
        minY = count > 0 ? minY_ : 0.0;
        scaleX = nx > 1 ? nx / width : 0.0;
        scaleY = ny > 1 ? ny / height : 0.0;
    }

    std::size_t CellCount() const { return std::size_t{nx} * ny; }
    std::uint32_t CellX(double x) const { return Clamp((x - minX) * scaleX, nx); }
    std::uint32_t CellY(double y) const { return Clamp((y - minY) * scaleY, ny); }
    std::uint32_t Cell(double x, double y) const { return CellY(y) * nx + CellX(x); }

private:
    static std::uint32_t Cells(double cells, std::uint32_t cap)
    {
        if (!(cells >= 1.0)) return 1;
        if (cells >= static_cast<double>(cap)) return cap;
        return std::min(cap, static_cast<std::uint32_t>(cells) + 1);
    }
    static std::uint32_t Clamp(double t, std::uint32_t count)
    {
        if (!(t > 0.0)) return 0;
        if (t >= count) return count - 1;
        return static_cast<std::uint32_t>(t);
    }
};

/// Which of the points where the ring's edges cross become corners: none; all, while there are no
/// more of them than corners; or all, up to kMostTangleCrossings, also past that.
enum class CrossingCorners { None, Few, PastBudget };

class EarClipper {
public:
    EarClipper(const std::vector<RingPoint>& ring, CrossingCorners crossingCorners);
    std::vector<std::uint32_t> Run();
    /// The crossing points made corners by Run, in the order of their indices.
    std::vector<RingPoint> TakeCrossings() { return std::move(crossingPoints_); }
    /// Whether Run left crossings out that a run past the budget would add.
    bool LeftCrossingsOut() const { return leftCrossingsOut_; }

private:
    // ---- parts and corners ----
    void CutPart(std::uint32_t part);
    void FinishPart(std::uint32_t part);
    void Emit(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void Classify(std::uint32_t id);
    void Touch(std::uint32_t id);
    void Unlink(std::uint32_t id);
    void Clip(std::uint32_t id);
    void Drop(std::uint32_t id);
    bool DropEmptyCorners(std::uint32_t part, bool straightToo);
    bool DropEmptyPending(bool straightToo);
    void Unstick(std::uint32_t part);
    void Reclassify(std::uint32_t part);
    bool SmallEnoughToCross() const;
    void InsertCrossings(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& crossings);
    void SplitAllCrossings(std::vector<std::pair<std::uint32_t, std::uint32_t>> crossings);
    bool SplitAtCrossing(std::uint32_t part);
    std::uint32_t SplitAt(std::uint32_t a, std::uint32_t c);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> FindCrossings(std::uint32_t onlyPart, bool firstOnly) const;
    void Relabel(std::uint32_t start, std::uint32_t part);

    // ---- queue and waiting ----
    void Enqueue(std::uint32_t id);
    void Wait(std::uint32_t id, std::uint32_t blocker);
    void StopWaiting(std::uint32_t id);

    // ---- blocker grid ----
    void BuildGrid();
    void AddBlocker(std::uint32_t id);
    void RemoveBlocker(std::uint32_t id);
    std::uint32_t FindBlocker(std::uint32_t id, bool touchingAllowed);
    void TriangleCellsInRow(const Corner& a, const Corner& b, const Corner& c, std::uint32_t y, bool first,
                            bool last, std::uint32_t& from, std::uint32_t& to) const;
    bool Blocks(std::uint32_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c, bool touchingAllowed) const;

    std::vector<Corner> corners_;
    std::vector<Part> parts_;
    std::size_t ringSize_ = 0;  // the input's points, the first index a crossing point can take
    CrossingCorners crossingCorners_ = CrossingCorners::None;
    bool leftCrossingsOut_ = false;
    std::vector<RingPoint> crossingPoints_;
    double sign_ = 1.0;  // orientation of the whole ring, which every emitted triangle gets
    bool classified_ = false;
    std::vector<std::uint32_t> triangles_;
    std::vector<std::uint32_t> pending_;  // corners still to be looked at by DropEmptyPending
    std::deque<QueueEntry> queue_;

    GridShape grid_;
    std::vector<std::uint32_t> cellHead_;
    std::vector<std::uint32_t> blockers_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows_;  // scratch of FindBlocker
};

/// Twice the signed area of the ring of live corners through `start`, relative to `start` so that
/// large offsets do not swamp the sum.
double TwiceArea(const std::vector<Corner>& corners, std::uint32_t start, std::uint32_t live)
{
    double area = 0.0;
    std::uint32_t id = corners[start].next;
    for (std::uint32_t k = 2; k < live; ++k, id = corners[id].next)
        area += Orient(corners[start], corners[id], corners[corners[id].next]);
    return area;
}

EarClipper::EarClipper(const std::vector<RingPoint>& ring, CrossingCorners crossingCorners)
    : ringSize_(ring.size()), crossingCorners_(crossingCorners)
{
    corners_.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        Corner c;
        c.x = ring[i][0];
        c.y = ring[i][1];
        c.ringIndex = static_cast<std::uint32_t>(i);
        if (!corners_.empty() && SamePlace(corners_.back(), c)) continue;
        corners_.push_back(c);
    }
    while (corners_.size() > 1 && SamePlace(corners_.back(), corners_.front())) corners_.pop_back();

    const auto count = static_cast<std::uint32_t>(corners_.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        corners_[i].prev = i == 0 ? count - 1 : i - 1;
        corners_[i].next = i + 1 == count ? 0 : i + 1;
    }
    Part whole;
    whole.start = count > 0 ? 0 : kNone;
    whole.live = count;
    if (count > 0) sign_ = whole.sign = TwiceArea(corners_, 0, count) < 0.0 ? -1.0 : 1.0;
    parts_.push_back(whole);
}

std::vector<std::uint32_t> EarClipper::Run()
{
    if (parts_[0].live < 3) return {};
    DropEmptyCorners(0, false);
    if (parts_[0].live < 3) return {};
    triangles_.reserve(3 * std::size_t{parts_[0].live - 2});
    auto crossings = FindCrossings(kNone, false);
    // A few crossings (a lasso drawn on past its start, a loop or two) cost little to add as
    // corners; a tangle can have millions, and each added pair of corners makes every later step
    // dearer, so past as many crossings as the ring has corners it is only split, unless asked to
    // go past that.
    constexpr std::size_t kMaxIndex = std::numeric_limits<std::uint32_t>::max();
    const auto within = [&](std::size_t wanted) {
        return std::min({wanted, kMaxIndex - ringSize_, (kMaxIndex - corners_.size()) / 2});
    };
    const std::size_t few = within(parts_[0].live);
    const std::size_t past = within(std::max<std::size_t>(parts_[0].live, kMostTangleCrossings));
    const std::size_t budget = crossingCorners_ == CrossingCorners::PastBudget ? past : few;
    const bool crossable =
        crossingCorners_ != CrossingCorners::None && !crossings.empty() && SmallEnoughToCross();
    leftCrossingsOut_ = crossingCorners_ == CrossingCorners::Few && crossable && crossings.size() > few &&
                        crossings.size() <= past;
    if (crossable && crossings.size() <= budget) {
        InsertCrossings(crossings);
        // Rounded crossing points can leave a crossing or make one, a long way below any corner.
        crossings = FindCrossings(kNone, false);
    }
    SplitAllCrossings(std::move(crossings));

    for (std::uint32_t part = 0; part < parts_.size(); ++part) {
        DropEmptyCorners(part, false);
        const Part& p = parts_[part];
        for (std::uint32_t id = p.start, k = 0; k < p.live; ++k, id = corners_[id].next) {
            Corner& c = corners_[id];
            c.convex = Orient(corners_[c.prev], c, corners_[c.next]) * p.sign > 0.0;
            if (c.convex) ++parts_[part].convex;
        }
    }
    classified_ = true;
    BuildGrid();

    // Splits while cutting add parts at the end; each is cut in turn.
    for (std::uint32_t part = 0; part < parts_.size(); ++part) {
        CutPart(part);
        FinishPart(part);
    }
    return std::move(triangles_);
}

// ---------------------------------------------------------------------------------------------
// parts and corners

void EarClipper::CutPart(std::uint32_t part)
{
    queue_.clear();
    for (std::uint32_t id = parts_[part].start, k = 0; k < parts_[part].live; ++k, id = corners_[id].next)
        if (corners_[id].convex) Enqueue(id);

    while (parts_[part].live > 3) {
        if (queue_.empty()) {
            Unstick(part);
            continue;
        }
        const QueueEntry entry = queue_.front();
        queue_.pop_front();
        const Corner& c = corners_[entry.corner];
        if (entry.stamp != c.queued || c.prev == kNone || c.part != part || !c.convex) continue;
        const std::uint32_t blocker = FindBlocker(entry.corner, false);
        if (blocker == kNone) Clip(entry.corner);
        else Wait(entry.corner, blocker);
    }
}

// The last triangle, if it has area, and the part's remaining corners leave the grid.
void EarClipper::FinishPart(std::uint32_t part)
{
    Part& p = parts_[part];
    if (p.live == 3) {
        const Corner& b = corners_[p.start];
        if (Orient(corners_[b.prev], b, corners_[b.next]) * p.sign > 0.0) Emit(b.prev, p.start, b.next);
    }
    while (p.live > 0) Unlink(p.start);
}

// Emits the triangle (a, b, c), which turns as its part does, in the whole ring's orientation.
void EarClipper::Emit(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    if (parts_[corners_[b].part].sign != sign_) std::swap(a, c);
    triangles_.push_back(corners_[a].ringIndex);
    triangles_.push_back(corners_[b].ringIndex);
    triangles_.push_back(corners_[c].ringIndex);
}

void EarClipper::Classify(std::uint32_t id)
{
    Corner& c = corners_[id];
    Part& part = parts_[c.part];
    const bool convex = Orient(corners_[c.prev], c, corners_[c.next]) * part.sign > 0.0;
    if (convex != c.convex) {
        c.convex = convex;
        if (convex) ++part.convex;
        else --part.convex;
    }
    if (convex && c.slot != kNone) RemoveBlocker(id);
    else if (!convex && c.slot == kNone) AddBlocker(id);
}

// A corner whose neighbour changed: new triangle, so whatever it waited on no longer applies.
void EarClipper::Touch(std::uint32_t id)
{
    Classify(id);
    StopWaiting(id);
    if (corners_[id].convex) Enqueue(id);
}

void EarClipper::Unlink(std::uint32_t id)
{
    Corner& c = corners_[id];
    Part& part = parts_[c.part];
    corners_[c.prev].next = c.next;
    corners_[c.next].prev = c.prev;
    if (part.start == id) part.start = c.next;
    StopWaiting(id);
    if (c.slot != kNone) RemoveBlocker(id);
    if (c.convex) --part.convex;
    c.convex = false;
    c.prev = kNone;
    c.next = kNone;
    --part.live;
}

void EarClipper::Clip(std::uint32_t id)
{
    const std::uint32_t a = corners_[id].prev;
    const std::uint32_t c = corners_[id].next;
    Emit(a, id, c);
    Unlink(id);
    Touch(a);
    Touch(c);
    // A ring that touches itself can be left with a spike where the ear was; it would otherwise
    // be cut off later as an ear over area that is already covered.
    pending_.push_back(a);
    pending_.push_back(c);
    DropEmptyPending(false);
}

void EarClipper::Drop(std::uint32_t id)
{
    const std::uint32_t a = corners_[id].prev;
    const std::uint32_t c = corners_[id].next;
    Unlink(id);
    if (!classified_) return;
    Touch(a);
    Touch(c);
}

// Removes every corner of the part that turns straight back (a spike) or repeats its neighbour,
// and with `straightToo` also every corner where the ring runs straight on, including those that
// become so as others go. None of them encloses any area. Returns whether any went.
bool EarClipper::DropEmptyCorners(std::uint32_t part, bool straightToo)
{
    pending_.clear();
    for (std::uint32_t id = parts_[part].start, k = 0; k < parts_[part].live; ++k, id = corners_[id].next)
        pending_.push_back(id);
    return DropEmptyPending(straightToo);
}

// The same for the corners in pending_ and those that become empty as they go; empties pending_.
bool EarClipper::DropEmptyPending(bool straightToo)
{
    bool dropped = false;
    while (!pending_.empty()) {
        const std::uint32_t id = pending_.back();
        pending_.pop_back();
        const Corner& b = corners_[id];
        if (b.prev == kNone || parts_[b.part].live <= 3) continue;
        const Corner& a = corners_[b.prev];
        const Corner& c = corners_[b.next];
        bool empty = SamePlace(a, b) || SamePlace(b, c);
        if (!empty) {
            const double area = Orient(a, b, c);
            const double ahead = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
            empty = straightToo ? area == 0.0 || std::isnan(area) : area == 0.0 && ahead < 0.0;
        }
        if (!empty) continue;
        pending_.push_back(b.prev);
        pending_.push_back(b.next);
        Drop(id);
        dropped = true;
    }
    return dropped;
}

// No corner of the part is left to test, yet more than a triangle remains: it crosses or touches
// itself, what is left of it turns the other way, or rounding misled a test. Splits it, turns it,
// or removes at least one corner.
void EarClipper::Unstick(std::uint32_t part)
{
    if (DropEmptyCorners(part, true) && (parts_[part].live <= 3 || !queue_.empty())) return;
    if (SplitAtCrossing(part)) return;
    const double sign = TwiceArea(corners_, parts_[part].start, parts_[part].live) < 0.0 ? -1.0 : 1.0;
    if (sign != parts_[part].sign) {
        parts_[part].sign = sign;
        Reclassify(part);
        return;
    }
    if (parts_[part].convex > 0) {
        const std::uint32_t live = parts_[part].live;
        for (std::uint32_t id = parts_[part].start, k = 0; k < live; ++k, id = corners_[id].next) {
            if (corners_[id].convex && FindBlocker(id, true) == kNone) {
                Clip(id);
                return;
            }
        }
        for (std::uint32_t id = parts_[part].start, k = 0; k < live; ++k, id = corners_[id].next) {
            if (corners_[id].convex) {
                Clip(id);
                return;
            }
        }
    }
    Drop(parts_[part].start);
}

// Classifies every corner of the part afresh (after its orientation or its corners changed) and
// queues the convex ones anew; nothing waits any more.
void EarClipper::Reclassify(std::uint32_t part)
{
    queue_.clear();
    for (std::uint32_t id = parts_[part].start, k = 0; k < parts_[part].live; ++k, id = corners_[id].next) {
        StopWaiting(id);
        Classify(id);
        if (corners_[id].convex) Enqueue(id);
    }
}

// Whether the ring's extent is small enough that no product of two coordinate differences can
// overflow, so that every crossing point can be placed along its edges.
bool EarClipper::SmallEnoughToCross() const
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Corner& c : corners_) {
        if (c.prev == kNone) continue;
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const double extent = (maxX - minX) + (maxY - minY);
    return std::isfinite(4.0 * extent * extent);
}

// Before any cut: adds every crossing point as a corner of both its edges, and joins the strands
// that meet there the other way round, each to the one that leaves along the other edge: the ring
// falls into loops that meet at these points without crossing, each of which its corners bound
// whole. The two corners of a crossing share its index. Corners are left unclassified.
void EarClipper::InsertCrossings(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& crossings)
{
    struct Stop {
        std::uint32_t edge;  // the edge's first corner
        double along;        // how far along the edge, in units of its squared length
        std::uint32_t corner;
    };
    std::vector<RingPoint> places;
    places.reserve(crossings.size());
    for (const auto& [a, c] : crossings) {
        const Corner& A = corners_[a];
        const Corner& B = corners_[A.next];
        const Corner& C = corners_[c];
        const Corner& D = corners_[C.next];
        const double fromA = Orient(C, D, A);
        const double t = fromA / (fromA - Orient(C, D, B));  // the edges cross: the signs differ
        // Kept inside both edges' boxes, where the point lies exactly; nearly parallel edges
        // could otherwise throw it far off by rounding.
        const auto withinBoth = [t](double a, double b, double c, double d) {
            return std::min(std::max(a + t * (b - a), std::max(std::min(a, b), std::min(c, d))),
                            std::min(std::max(a, b), std::max(c, d)));
        };
        places.push_back({withinBoth(A.x, B.x, C.x, D.x), withinBoth(A.y, B.y, C.y, D.y)});
    }
    // Where three or more edges cross at one point, joining them pair by pair in the order the
    // points happen to sort in can leave loops that cross there; such crossings are only split,
    // as past the budget.
    std::vector<std::uint32_t> order(crossings.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) { return places[l] < places[r]; });
    std::vector<bool> shared(crossings.size(), false);
    for (std::size_t k = 1; k < order.size(); ++k)
        if (places[order[k]] == places[order[k - 1]]) shared[order[k]] = shared[order[k - 1]] = true;

    const auto first = static_cast<std::uint32_t>(corners_.size());
    std::vector<Stop> stops;
    stops.reserve(2 * crossings.size());
    crossingPoints_.reserve(crossings.size());
    corners_.reserve(corners_.size() + 2 * crossings.size());
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        if (shared[k]) continue;
        const auto [x, y] = places[k];
        Corner corner;
        corner.x = x;
        corner.y = y;
        corner.ringIndex = static_cast<std::uint32_t>(ringSize_ + crossingPoints_.size());
        crossingPoints_.push_back(places[k]);
        for (const std::uint32_t edge : {crossings[k].first, crossings[k].second}) {
            const Corner& s = corners_[edge];
            const Corner& e = corners_[s.next];
            const double along = (x - s.x) * (e.x - s.x) + (y - s.y) * (e.y - s.y);
            stops.push_back({edge, along, static_cast<std::uint32_t>(corners_.size())});
            corners_.push_back(corner);
        }
    }

    // Each edge runs through its crossing points in order.
    std::sort(stops.begin(), stops.end(), [](const Stop& l, const Stop& r) {
        return l.edge != r.edge ? l.edge < r.edge : l.along != r.along ? l.along < r.along : l.corner < r.corner;
    });
    for (std::size_t k = 0; k < stops.size();) {
        const std::uint32_t edge = stops[k].edge;
        const std::uint32_t end = corners_[edge].next;
        std::uint32_t last = edge;
        for (; k < stops.size() && stops[k].edge == edge; ++k) {
            corners_[last].next = stops[k].corner;
            last = stops[k].corner;
        }
        corners_[last].next = end;
    }
    // Each strand arriving at a crossing leaves along the other one.
    for (std::uint32_t id = first; id < corners_.size(); id += 2) std::swap(corners_[id].next, corners_[id + 1].next);
    const auto live = [&](std::uint32_t id) { return id >= first || corners_[id].prev != kNone; };
    for (std::uint32_t id = 0; id < corners_.size(); ++id)
        if (live(id)) corners_[corners_[id].next].prev = id;

    // One part per loop.
    for (std::uint32_t id = 0; id < corners_.size(); ++id)
        if (live(id)) corners_[id].part = kNone;
    bool firstLoop = true;
    for (std::uint32_t id = 0; id < corners_.size(); ++id) {
        if (!live(id) || corners_[id].part != kNone) continue;
        const auto part = firstLoop ? 0u : static_cast<std::uint32_t>(parts_.size());
        if (!firstLoop) parts_.push_back(Part{});
        Relabel(id, part);
        firstLoop = false;
    }
}

// Splits the ring wherever two of its edges cross (`crossings`, then any that splitting leaves),
// until no part crosses itself. Cutting first would cut across a crossing, over area outside the
// ring, and lose what lies beyond it.
void EarClipper::SplitAllCrossings(std::vector<std::pair<std::uint32_t, std::uint32_t>> crossings)
{
    for (;; crossings = FindCrossings(kNone, false)) {
        bool split = false;
        for (const auto& [a, c] : crossings) {
            // Earlier splits in this round may have replaced either edge or parted them.
            const std::uint32_t b = corners_[a].next;
            const std::uint32_t d = corners_[c].next;
            if (corners_[a].part != corners_[c].part || b == c || d == a) continue;
            if (!CrossProperly(corners_[a], corners_[b], corners_[c], corners_[d])) continue;
            SplitAt(a, c);
            split = true;
        }
        if (!split) return;
    }
}

// While cutting: splits the part at a crossing, if it has one, and classifies both halves afresh.
bool EarClipper::SplitAtCrossing(std::uint32_t part)
{
    const auto crossings = FindCrossings(part, true);
    if (crossings.empty()) return false;
    const auto [a, c] = crossings.front();
    const std::uint32_t b = corners_[a].next;
    const std::uint32_t d = corners_[c].next;
    const std::uint32_t newPart = SplitAt(a, c);
    Reclassify(newPart);
    Reclassify(part);
    pending_.assign({a, b, c, d});
    DropEmptyPending(false);
    return true;
}

// Splits the part of the crossing edges a->b and c->d: it goes on as d..a, closed by a->d, and
// b..c, closed by c->b, becomes a new part. Returns the new part. Corners are left unclassified.
std::uint32_t EarClipper::SplitAt(std::uint32_t a, std::uint32_t c)
{
    const std::uint32_t part = corners_[a].part;
    const std::uint32_t b = corners_[a].next;
    const std::uint32_t d = corners_[c].next;
    corners_[a].next = d;
    corners_[d].prev = a;
    corners_[c].next = b;
    corners_[b].prev = c;
    const auto newPart = static_cast<std::uint32_t>(parts_.size());
    parts_.push_back(Part{});
    Relabel(b, newPart);
    Relabel(d, part);
    return newPart;
}

// Gives every corner of the ring through `start` to `part` and sets the part's count and
// orientation; every corner is left unclassified (not convex).
void EarClipper::Relabel(std::uint32_t start, std::uint32_t part)
{
    std::uint32_t live = 0;
    std::uint32_t id = start;
    do {
        Corner& c = corners_[id];
        if (c.convex) --parts_[c.part].convex;
        c.convex = false;
        c.part = part;
        ++live;
        id = c.next;
    } while (id != start);
    Part& p = parts_[part];
    p.start = start;
    p.live = live;
    p.convex = 0;
    p.sign = TwiceArea(corners_, start, live) < 0.0 ? -1.0 : 1.0;
}

// Pairs of edges of one part that cross properly, as their first corners (a, c): of `onlyPart`,
// or of every part with kNone; with `firstOnly` at most one. Each edge goes into the cells of a grid
// that its bounding box covers, and only edges sharing a cell are compared.
std::vector<std::pair<std::uint32_t, std::uint32_t>> EarClipper::FindCrossings(std::uint32_t onlyPart,
                                                                               bool firstOnly) const
{
    std::vector<std::uint32_t> starts;  // the first corner of every edge to look at
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (std::uint32_t part = 0; part < parts_.size(); ++part) {
        if (onlyPart != kNone && part != onlyPart) continue;
        for (std::uint32_t id = parts_[part].start, k = 0; k < parts_[part].live; ++k, id = corners_[id].next) {
            if (parts_[part].live < 4) break;  // fewer edges cannot cross
            starts.push_back(id);
            minX = std::min(minX, corners_[id].x);
            maxX = std::max(maxX, corners_[id].x);
            minY = std::min(minY, corners_[id].y);
            maxY = std::max(maxY, corners_[id].y);
        }
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    if (starts.empty()) return found;
    // About one edge per cell, but cells no smaller than an average edge: long edges in a crowded
    // box would otherwise fill so many cells each that every cell holds most of them.
    double length = 0.0;
    for (const std::uint32_t id : starts) {
        const Corner& s = corners_[id];
        const Corner& e = corners_[s.next];
        length += std::max(std::fabs(e.x - s.x), std::fabs(e.y - s.y));
    }
    length /= static_cast<double>(starts.size());
    double cells = static_cast<double>(starts.size());
    const double boxArea = (maxX - minX) * (maxY - minY);
    const double fit = boxArea > 0.0 ? boxArea / (length * length) : std::max(maxX - minX, maxY - minY) / length;
    if (length > 0.0 && fit < cells) cells = fit;
    const GridShape grid(cells >= 1.0 ? static_cast<std::uint32_t>(cells) : 1u, minX, minY, maxX, maxY);

    // Edges by cell, counted first and then placed; each with its box, for a quick rejection.
    struct EdgeBox {
        double minX, maxX, minY, maxY;
        std::uint32_t start, end, part;
    };
    const auto boxOf = [&](std::uint32_t id) {
        const Corner& s = corners_[id];
        const Corner& e = corners_[s.next];
        return EdgeBox{std::min(s.x, e.x), std::max(s.x, e.x), std::min(s.y, e.y), std::max(s.y, e.y), id, s.next, s.part};
    };
    const auto forEachCell = [&](const EdgeBox& box, auto&& visit) {
        const std::uint32_t x0 = grid.CellX(box.minX), x1 = grid.CellX(box.maxX);
        const std::uint32_t y0 = grid.CellY(box.minY), y1 = grid.CellY(box.maxY);
        for (std::uint32_t y = y0; y <= y1; ++y)
            for (std::uint32_t x = x0; x <= x1; ++x) visit(std::size_t{y} * grid.nx + x);
    };
    std::vector<std::uint32_t> begin(grid.CellCount() + 1, 0);
    for (const std::uint32_t id : starts) forEachCell(boxOf(id), [&](std::size_t cell) { ++begin[cell + 1]; });
    for (std::size_t cell = 0; cell < grid.CellCount(); ++cell) begin[cell + 1] += begin[cell];
    std::vector<EdgeBox> edges(begin.back());
    std::vector<std::uint32_t> fill(begin.begin(), begin.end() - 1);
    for (const std::uint32_t id : starts) {
        const EdgeBox box = boxOf(id);
        forEachCell(box, [&](std::size_t cell) { edges[fill[cell]++] = box; });
    }

    for (std::size_t cell = 0; cell < grid.CellCount(); ++cell) {
        for (std::uint32_t i = begin[cell]; i < begin[cell + 1]; ++i) {
            const EdgeBox& e = edges[i];
            for (std::uint32_t j = i + 1; j < begin[cell + 1]; ++j) {
                const EdgeBox& f = edges[j];
                if (e.maxX < f.minX || f.maxX < e.minX || e.maxY < f.minY || f.maxY < e.minY) continue;
                // Two edges can share many cells; only the one holding the low corner of the
                // overlap of their boxes reports them.
                if (grid.Cell(std::max(e.minX, f.minX), std::max(e.minY, f.minY)) != cell) continue;
                if (e.part != f.part || e.end == f.start || f.end == e.start) continue;
                if (!CrossProperly(corners_[e.start], corners_[e.end], corners_[f.start], corners_[f.end])) continue;
                found.emplace_back(e.start, f.start);
                if (firstOnly) return found;
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// queue and waiting

void EarClipper::Enqueue(std::uint32_t id)
{
    queue_.push_back({id, ++corners_[id].queued});
}

void EarClipper::Wait(std::uint32_t id, std::uint32_t blocker)
{
    StopWaiting(id);
    Corner& c = corners_[id];
    Corner& b = corners_[blocker];
    c.waitingOn = blocker;
    c.waitPrev = kNone;
    c.waitNext = b.firstWaiter;
    if (c.waitNext != kNone) corners_[c.waitNext].waitPrev = id;
    b.firstWaiter = id;
}

void EarClipper::StopWaiting(std::uint32_t id)
{
    Corner& c = corners_[id];
    if (c.waitingOn == kNone) return;
    if (c.waitPrev != kNone) corners_[c.waitPrev].waitNext = c.waitNext;
    else corners_[c.waitingOn].firstWaiter = c.waitNext;
    if (c.waitNext != kNone) corners_[c.waitNext].waitPrev = c.waitPrev;
    c.waitingOn = kNone;
    c.waitPrev = kNone;
    c.waitNext = kNone;
}

// ---------------------------------------------------------------------------------------------
// blocker grid

// About one blocker per cell, over the blockers' bounding box. A corner that becomes a blocker
// later (possible once a self-crossing ring turns a corner reflex) clamps into a border cell.
void EarClipper::BuildGrid()
{
    std::uint32_t count = 0;
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Corner& c : corners_) {
        if (c.prev == kNone || c.convex) continue;
        ++count;
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    grid_ = GridShape(count, minX, minY, maxX, maxY);
    cellHead_.assign(grid_.CellCount(), kNone);
    blockers_.reserve(count);
    for (std::uint32_t id = 0; id < corners_.size(); ++id)
        if (corners_[id].prev != kNone && !corners_[id].convex) AddBlocker(id);
}

void EarClipper::AddBlocker(std::uint32_t id)
{
    Corner& c = corners_[id];
    c.cell = grid_.Cell(c.x, c.y);
    c.cellPrev = kNone;
    c.cellNext = cellHead_[c.cell];
    if (c.cellNext != kNone) corners_[c.cellNext].cellPrev = id;
    cellHead_[c.cell] = id;
    c.slot = static_cast<std::uint32_t>(blockers_.size());
    blockers_.push_back(id);
}

// Also wakes every corner that waited on this one: its ear may be free now.
void EarClipper::RemoveBlocker(std::uint32_t id)
{
    Corner& c = corners_[id];
    if (c.cellPrev != kNone) corners_[c.cellPrev].cellNext = c.cellNext;
    else cellHead_[c.cell] = c.cellNext;
    if (c.cellNext != kNone) corners_[c.cellNext].cellPrev = c.cellPrev;

    const std::uint32_t last = blockers_.back();
    blockers_[c.slot] = last;
    corners_[last].slot = c.slot;
    blockers_.pop_back();

    c.cell = kNone;
    c.cellPrev = kNone;
    c.cellNext = kNone;
    c.slot = kNone;

    while (corners_[id].firstWaiter != kNone) {
        const std::uint32_t waiter = corners_[id].firstWaiter;
        StopWaiting(waiter);
        Enqueue(waiter);
    }
}

// A blocker inside the ear at corner `id` (a convex corner), or kNone when the ear is free.
std::uint32_t EarClipper::FindBlocker(std::uint32_t id, bool touchingAllowed)
{
    if (blockers_.empty()) return kNone;
    const Corner& a = corners_[corners_[id].prev];
    const Corner& b = corners_[id];
    const Corner& c = corners_[b.next];
    const std::uint32_t x0 = grid_.CellX(std::min({a.x, b.x, c.x}));
    const std::uint32_t x1 = grid_.CellX(std::max({a.x, b.x, c.x}));
    const std::uint32_t y0 = grid_.CellY(std::min({a.y, b.y, c.y}));
    const std::uint32_t y1 = grid_.CellY(std::max({a.y, b.y, c.y}));

    // Per row of cells, only the cells that the triangle crosses: a long thin ear along the ring
    // crosses a few cells per row where its bounding box covers many. Not worth it for a small box.
    rows_.clear();
    const bool smallBox = std::size_t{x1 - x0 + 1} * std::size_t{y1 - y0 + 1} <= 8;
    std::size_t cellCount = 0;
    for (std::uint32_t y = y0; y <= y1; ++y) {
        std::uint32_t from = x0;
        std::uint32_t to = x1;
        if (!smallBox) TriangleCellsInRow(a, b, c, y, y == y0, y == y1, from, to);
        rows_.push_back({from, to});
        cellCount += to - from + 1;
    }
    if (cellCount > blockers_.size()) {
        // A large triangle over few blockers: asking each blocker is cheaper than walking the cells.
        for (const std::uint32_t other : blockers_)
            if (Blocks(other, b.prev, id, b.next, touchingAllowed)) return other;
        return kNone;
    }
    for (std::uint32_t y = y0; y <= y1; ++y) {
        const auto [from, to] = rows_[y - y0];
        for (std::uint32_t x = from; x <= to; ++x) {
            for (std::uint32_t other = cellHead_[std::size_t{y} * grid_.nx + x]; other != kNone;
                 other = corners_[other].cellNext) {
                if (Blocks(other, b.prev, id, b.next, touchingAllowed)) return other;
            }
        }
    }
    return kNone;
}

// The columns [from, to] of the cells in row y that the triangle (a, b, c) may touch: the x extent
// of its edges clipped to the row, widened a little so that rounding never loses a corner on the
// triangle's boundary. The first and last rows reach out to the triangle's ends. Leaves from and
// to (the triangle's bounding columns) when the clipped extent is empty.
void EarClipper::TriangleCellsInRow(const Corner& a, const Corner& b, const Corner& c, std::uint32_t y,
                                    bool first, bool last, std::uint32_t& from, std::uint32_t& to) const
{
    const double rowHeight = 1.0 / grid_.scaleY;
    double low = first ? -std::numeric_limits<double>::infinity() : grid_.minY + y * rowHeight;
    double high = last ? std::numeric_limits<double>::infinity() : grid_.minY + (y + 1) * rowHeight;
    const double slackY = 1e-9 * (std::fabs(grid_.minY) + std::fabs(high - grid_.minY)) + 1e-6 * rowHeight;
    low -= slackY;
    high += slackY;

    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    const Corner* const ends[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& edge : ends) {
        const Corner& p = *edge[0];
        const Corner& q = *edge[1];
        if (std::max(p.y, q.y) < low || std::min(p.y, q.y) > high) continue;
        if (p.y == q.y) {
            left = std::min({left, p.x, q.x});
            right = std::max({right, p.x, q.x});
            continue;
        }
        const double t0 = std::clamp((low - p.y) / (q.y - p.y), 0.0, 1.0);
        const double t1 = std::clamp((high - p.y) / (q.y - p.y), 0.0, 1.0);
        const double xs[2] = {p.x + t0 * (q.x - p.x), p.x + t1 * (q.x - p.x)};
        left = std::min({left, xs[0], xs[1]});
        right = std::max({right, xs[0], xs[1]});
    }
    if (!(left <= right)) return;
    const double slackX =
        1e-9 * (std::fabs(left) + std::fabs(right)) + (grid_.scaleX > 0.0 ? 1e-6 / grid_.scaleX : 0.0);
    from = std::max(from, grid_.CellX(left - slackX));
    to = std::min(to, grid_.CellX(right + slackX));
    if (from > to) from = to;
}

// Whether corner `id` lies in the triangle (a, b, c), which turns as its part does: on its boundary
// counts too unless touching is allowed. Corners of other parts never block, and neither does a
// corner at the same place as a, b or c, which lets rings that meet themselves at a point still be
// cut there.
bool EarClipper::Blocks(std::uint32_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                        bool touchingAllowed) const
{
    if (id == a || id == b || id == c) return false;
    const Corner& p = corners_[id];
    const Corner& A = corners_[a];
    const Corner& B = corners_[b];
    const Corner& C = corners_[c];
    if (p.part != B.part || SamePlace(p, A) || SamePlace(p, B) || SamePlace(p, C)) return false;
    const double sign = parts_[B.part].sign;
    const double ab = Orient(A, B, p.x, p.y) * sign;
    const double bc = Orient(B, C, p.x, p.y) * sign;
    const double ca = Orient(C, A, p.x, p.y) * sign;
    if (touchingAllowed) return ab > 0.0 && bc > 0.0 && ca > 0.0;
    return ab >= 0.0 && bc >= 0.0 && ca >= 0.0;
}

}  // namespace

namespace {

/// Whether the ring can have a triangle at all: three points or more, indexable in 32 bits, and
/// every coordinate finite.
bool Triangulable(const std::vector<RingPoint>& ring)
{
    if (ring.size() < 3 || ring.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    return std::all_of(ring.begin(), ring.end(),
                       [](const RingPoint& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); });
}

}  // namespace

std::vector<std::uint32_t> TriangulatePolygonRing(const std::vector<RingPoint>& ring)
{
    if (!Triangulable(ring)) return {};
    return EarClipper(ring, CrossingCorners::None).Run();
}

RingTriangulation TriangulateRingWithCrossings(const std::vector<RingPoint>& ring)
{
    RingTriangulation result;
    if (!Triangulable(ring)) return result;
    EarClipper clipper(ring, CrossingCorners::Few);
    result.triangles = clipper.Run();
    result.crossings = clipper.TakeCrossings();
    // Split at its crossings, a tangle can fall into parts that each still cross or touch
    // themselves until nothing is left to cut; made corners, its crossings bound its loops whole.
    if (result.triangles.empty() && clipper.LeftCrossingsOut() && WindingArea(ring) > 0.0) {
        EarClipper past(ring, CrossingCorners::PastBudget);
        result.triangles = past.Run();
        result.crossings = past.TakeCrossings();
    }
    return result;
}
