#include "dynatools/PolygonTriangulator.h"

// Ear clipping over a doubly linked ring. An ear is a convex corner whose triangle holds no other
// corner; in a simple polygon only the corners that are not strictly convex can lie inside such a
// triangle, so those alone ("blockers") are kept in a uniform grid, and an ear test looks only at
// the grid cells its triangle covers. Corners where the ring runs straight on count as blockers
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
// ear over area outside the ring or already covered. A ring that crosses itself can run out of
// ears. Then, in turn until one makes progress: drop corners that enclose nothing (now also
// straight runs), take an ear whose triangle only touches other corners, cut off any convex corner,
// drop a corner. Each removes a corner, so the loop always ends.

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

/// Number of grid cells along one axis for `span / cellSize` = `cells`, at least 1, at most `cap`.
std::uint32_t AxisCells(double cells, std::uint32_t cap)
{
    if (!(cells >= 1.0)) return 1;
    if (cells >= static_cast<double>(cap)) return cap;
    return std::min(cap, static_cast<std::uint32_t>(cells) + 1);
}

class EarClipper {
public:
    explicit EarClipper(const std::vector<RingPoint>& ring);
    std::vector<std::uint32_t> Run();

private:
    // ---- ring ----
    void Classify(std::uint32_t id);
    void Touch(std::uint32_t id);
    void Unlink(std::uint32_t id);
    void Clip(std::uint32_t id);
    void Drop(std::uint32_t id);
    bool DropEmptyCorners(bool straightToo);
    bool DropEmptyPending(bool straightToo);
    void Unstick();

    // ---- queue and waiting ----
    void Enqueue(std::uint32_t id);
    void Wait(std::uint32_t id, std::uint32_t blocker);
    void StopWaiting(std::uint32_t id);

    // ---- blocker grid ----
    void BuildGrid();
    std::uint32_t CellX(double x) const;
    std::uint32_t CellY(double y) const;
    void AddBlocker(std::uint32_t id);
    void RemoveBlocker(std::uint32_t id);
    std::uint32_t FindBlocker(std::uint32_t id, bool touchingAllowed);
    void TriangleCellsInRow(const Corner& a, const Corner& b, const Corner& c, std::uint32_t y, bool first,
                            bool last, std::uint32_t& from, std::uint32_t& to) const;
    bool Blocks(std::uint32_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c, bool touchingAllowed) const;

    std::vector<Corner> corners_;
    std::uint32_t live_ = 0;
    std::uint32_t anyLive_ = kNone;
    std::uint32_t convexCount_ = 0;
    bool classified_ = false;
    double sign_ = 1.0;  // +1 for a counter-clockwise ring, -1 for a clockwise one
    std::vector<std::uint32_t> triangles_;
    std::vector<std::uint32_t> pending_;  // corners still to be looked at by DropEmptyPending
    std::deque<QueueEntry> queue_;

    std::vector<std::uint32_t> blockers_;
    std::vector<std::uint32_t> cellHead_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows_;  // scratch of FindBlocker
    std::uint32_t nx_ = 1;
    std::uint32_t ny_ = 1;
    double minX_ = 0.0;
    double minY_ = 0.0;
    double scaleX_ = 0.0;
    double scaleY_ = 0.0;
};

EarClipper::EarClipper(const std::vector<RingPoint>& ring)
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
    live_ = count;
    anyLive_ = count > 0 ? 0 : kNone;

    // Relative to the first corner, so that large offsets do not swamp the sum.
    double area = 0.0;
    for (std::uint32_t i = 1; i + 1 < count; ++i) area += Orient(corners_[0], corners_[i], corners_[i + 1]);
    sign_ = area < 0.0 ? -1.0 : 1.0;
}

// ---------------------------------------------------------------------------------------------
// ring

void EarClipper::Classify(std::uint32_t id)
{
    Corner& c = corners_[id];
    const bool convex = Orient(corners_[c.prev], c, corners_[c.next]) * sign_ > 0.0;
    if (convex != c.convex) {
        c.convex = convex;
        if (convex) ++convexCount_;
        else --convexCount_;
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
    corners_[c.prev].next = c.next;
    corners_[c.next].prev = c.prev;
    if (anyLive_ == id) anyLive_ = c.next;
    StopWaiting(id);
    if (c.slot != kNone) RemoveBlocker(id);
    if (c.convex) --convexCount_;
    c.convex = false;
    c.prev = kNone;
    c.next = kNone;
    --live_;
}

void EarClipper::Clip(std::uint32_t id)
{
    const std::uint32_t a = corners_[id].prev;
    const std::uint32_t c = corners_[id].next;
    triangles_.push_back(corners_[a].ringIndex);
    triangles_.push_back(corners_[id].ringIndex);
    triangles_.push_back(corners_[c].ringIndex);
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

// Removes every corner that turns straight back (a spike) or repeats its neighbour, and with
// `straightToo` also every corner where the ring runs straight on, including those that become so
// as others go. None of them encloses any area. Returns whether any went.
bool EarClipper::DropEmptyCorners(bool straightToo)
{
    pending_.clear();
    for (std::uint32_t id = anyLive_, k = 0; k < live_; ++k, id = corners_[id].next) pending_.push_back(id);
    return DropEmptyPending(straightToo);
}

// The same for the corners in pending_ and those that become empty as they go; empties pending_.
bool EarClipper::DropEmptyPending(bool straightToo)
{
    bool dropped = false;
    while (!pending_.empty() && live_ > 3) {
        const std::uint32_t id = pending_.back();
        pending_.pop_back();
        const Corner& b = corners_[id];
        if (b.prev == kNone) continue;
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
    pending_.clear();
    return dropped;
}

// No corner is left to test, yet more than a triangle remains: the ring touches or crosses itself
// (or rounding misled a test). Removes at least one corner.
void EarClipper::Unstick()
{
    if (convexCount_ > 0) {
        if (DropEmptyCorners(true) && (live_ <= 3 || !queue_.empty())) return;
        for (std::uint32_t id = anyLive_, k = 0; k < live_; ++k, id = corners_[id].next) {
            if (corners_[id].convex && FindBlocker(id, true) == kNone) {
                Clip(id);
                return;
            }
        }
        for (std::uint32_t id = anyLive_, k = 0; k < live_; ++k, id = corners_[id].next) {
            if (corners_[id].convex) {
                Clip(id);
                return;
            }
        }
    }
    Drop(anyLive_);
}

std::vector<std::uint32_t> EarClipper::Run()
{
    if (live_ < 3) return {};
    DropEmptyCorners(false);
    if (live_ < 3) return {};
    triangles_.reserve(3 * std::size_t{live_ - 2});

    for (std::uint32_t id = anyLive_, k = 0; k < live_; ++k, id = corners_[id].next) {
        Corner& c = corners_[id];
        c.convex = Orient(corners_[c.prev], c, corners_[c.next]) * sign_ > 0.0;
        if (c.convex) ++convexCount_;
    }
    classified_ = true;
    BuildGrid();
    for (std::uint32_t id = anyLive_, k = 0; k < live_; ++k, id = corners_[id].next)
        if (corners_[id].convex) Enqueue(id);

    while (live_ > 3) {
        if (queue_.empty()) {
            Unstick();
            continue;
        }
        const QueueEntry entry = queue_.front();
        queue_.pop_front();
        const Corner& c = corners_[entry.corner];
        if (entry.stamp != c.queued || c.prev == kNone || !c.convex) continue;
        const std::uint32_t blocker = FindBlocker(entry.corner, false);
        if (blocker == kNone) Clip(entry.corner);
        else Wait(entry.corner, blocker);
    }

    if (live_ == 3) {
        const Corner& b = corners_[anyLive_];
        if (Orient(corners_[b.prev], b, corners_[b.next]) * sign_ > 0.0) {
            triangles_.push_back(corners_[b.prev].ringIndex);
            triangles_.push_back(b.ringIndex);
            triangles_.push_back(corners_[b.next].ringIndex);
        }
    }
    return std::move(triangles_);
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

void EarClipper::BuildGrid()
{
    std::uint32_t count = 0;
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (std::uint32_t id = anyLive_, k = 0; k < live_; ++k, id = corners_[id].next) {
        if (corners_[id].convex) continue;
        ++count;
        minX = std::min(minX, corners_[id].x);
        maxX = std::max(maxX, corners_[id].x);
        minY = std::min(minY, corners_[id].y);
        maxY = std::max(maxY, corners_[id].y);
    }

    // About one blocker per cell; cells square where the blockers spread in both directions.
    nx_ = 1;
    ny_ = 1;
    const double width = maxX - minX;
    const double height = maxY - minY;
    const std::uint32_t cap = std::min<std::uint32_t>(std::max<std::uint32_t>(count, 1), 1u << 15);
    if (count > 1 && std::isfinite(width) && std::isfinite(height)) {
        if (width > 0.0 && height > 0.0) {
            const double cellSize = std::sqrt(width * height / count);
            if (cellSize > 0.0) {
                nx_ = AxisCells(width / cellSize, cap);
                ny_ = AxisCells(height / cellSize, cap);
            }
        } else if (width > 0.0) {
            nx_ = cap;
        } else if (height > 0.0) {
            ny_ = cap;
        }
    }
    minX_ = count > 0 ? minX : 0.0;
    minY_ = count > 0 ? minY : 0.0;
    scaleX_ = nx_ > 1 ? nx_ / width : 0.0;
    scaleY_ = ny_ > 1 ? ny_ / height : 0.0;
    cellHead_.assign(std::size_t{nx_} * ny_, kNone);
    blockers_.reserve(count);

    for (std::uint32_t id = anyLive_, k = 0; k < live_; ++k, id = corners_[id].next)
        if (!corners_[id].convex) AddBlocker(id);
}

// Cells clamp to the grid, so blockers that fall outside it (possible once a self-crossing ring
// turns a corner reflex) sit in border cells, where the same clamping finds them.
std::uint32_t EarClipper::CellX(double x) const
{
    const double t = (x - minX_) * scaleX_;
    if (!(t > 0.0)) return 0;
    if (t >= nx_) return nx_ - 1;
    return static_cast<std::uint32_t>(t);
}

std::uint32_t EarClipper::CellY(double y) const
{
    const double t = (y - minY_) * scaleY_;
    if (!(t > 0.0)) return 0;
    if (t >= ny_) return ny_ - 1;
    return static_cast<std::uint32_t>(t);
}

void EarClipper::AddBlocker(std::uint32_t id)
{
    Corner& c = corners_[id];
    c.cell = CellY(c.y) * nx_ + CellX(c.x);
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
    const std::uint32_t x0 = CellX(std::min({a.x, b.x, c.x}));
    const std::uint32_t x1 = CellX(std::max({a.x, b.x, c.x}));
    const std::uint32_t y0 = CellY(std::min({a.y, b.y, c.y}));
    const std::uint32_t y1 = CellY(std::max({a.y, b.y, c.y}));

    // Per row of cells, only the cells that the triangle crosses: a long thin ear along the ring
    // crosses a few cells per row where its bounding box covers many.
    // Not worth it for a small box.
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
            for (std::uint32_t other = cellHead_[std::size_t{y} * nx_ + x]; other != kNone;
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
    const double rowHeight = 1.0 / scaleY_;
    double low = first ? -std::numeric_limits<double>::infinity() : minY_ + y * rowHeight;
    double high = last ? std::numeric_limits<double>::infinity() : minY_ + (y + 1) * rowHeight;
    const double slackY = 1e-9 * (std::fabs(minY_) + std::fabs(high - minY_)) + 1e-6 * rowHeight;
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
    const double slackX = 1e-9 * (std::fabs(left) + std::fabs(right)) + (scaleX_ > 0.0 ? 1e-6 / scaleX_ : 0.0);
    from = std::max(from, CellX(left - slackX));
    to = std::min(to, CellX(right + slackX));
    if (from > to) from = to;
}

// Whether corner `id` lies in the triangle (a, b, c) of the ring's orientation: on its boundary
// counts too unless touching is allowed. A corner at the same place as a, b or c never blocks,
// which lets rings that meet themselves at a point still be cut there.
bool EarClipper::Blocks(std::uint32_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                        bool touchingAllowed) const
{
    if (id == a || id == b || id == c) return false;
    const Corner& p = corners_[id];
    const Corner& A = corners_[a];
    const Corner& B = corners_[b];
    const Corner& C = corners_[c];
    if (SamePlace(p, A) || SamePlace(p, B) || SamePlace(p, C)) return false;
    const double ab = Orient(A, B, p.x, p.y) * sign_;
    const double bc = Orient(B, C, p.x, p.y) * sign_;
    const double ca = Orient(C, A, p.x, p.y) * sign_;
    if (touchingAllowed) return ab > 0.0 && bc > 0.0 && ca > 0.0;
    return ab >= 0.0 && bc >= 0.0 && ca >= 0.0;
}

}  // namespace

std::vector<std::uint32_t> TriangulatePolygonRing(const std::vector<RingPoint>& ring)
{
    if (ring.size() < 3 || ring.size() > std::numeric_limits<std::uint32_t>::max()) return {};
    for (const RingPoint& p : ring)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return {};
    return EarClipper(ring).Run();
}
