#include "EarClipping.h"

// An ear is a convex corner whose triangle holds no other corner; cutting it off leaves a simple
// polygon of one corner less. In a simple polygon, a corner inside such a triangle means a corner
// that is not convex inside it, so only those ("blockers") are looked for, through a tree of
// boxes by place and, where a triangle would cross many of those, a tree of runs along the ring.
// Corners where the ring runs straight on are blockers too: a diagonal through one would leave it
// on an edge of the rest. Cutting only makes corners more convex, so the blockers only get fewer,
// and one that turns convex leaves the trees. Once none turns the other way, what is
// left is convex, and a convex corner is an ear unless the rest of the ring runs straight from
// one of its neighbours to the other.
//
// That shortcut holds only for a ring that does not cross itself, which is checked first, by a
// sweep over the edges.
//
// Turns are decided from the corners themselves, not from their rounded shadows on the plane, so
// that corners exactly on a line are found so, and never make a triangle of no area; the shadows
// only rule out quickly what is clearly apart.

#include <algorithm>

namespace minihost {
namespace {

// Steps of one search before the other starts beside it: about what a triangle near few corners
// takes.
constexpr int LeadAlone = 64;

/// What two searches stepped in turn answered: Step's result, and whether the first gave it.
struct InTurn {
    int found = 0;
    bool byFirst = false;
};

/// Steps first and second a step each in turn, first leading, until one of them answers.
template <class First, class Second, class Visit>
InTurn StepInTurn(const First& first, const Second& second, const Visit& visit)
{
    for (;;) {
        if (const int found = first.Step(visit))
            return {found, true};
        if (const int found = second.Step(visit))
            return {found, false};
    }
}

bool Opposite(double s, double t) { return (s > 0.0 && t < 0.0) || (s < 0.0 && t > 0.0); }

/// Twice the signed area of the triangle a, b, c on the plane.
double PlaneTurn(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

/// Whether point a of corner p comes before point b of corner q from left to right on the plane
/// (then upwards, then by number).
bool Earlier(const PlanePoint& a, std::uint32_t p, const PlanePoint& b, std::uint32_t q)
{
    return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && p < q)));
}

} // namespace

bool EarClipper::Apart(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const
{
    const double s = PlaneTurn(m_plane[a], m_plane[b], m_plane[c]),
                 t = PlaneTurn(m_plane[a], m_plane[b], m_plane[d]);
    return (s > m_rounding && t > m_rounding) || (s < -m_rounding && t < -m_rounding);
}

double EarClipper::Turn(std::uint32_t a, std::uint32_t b, std::uint32_t c) const
{
    const std::vector<Vec3>& ring = *m_ring;
    return (ring[b] - ring[a]).Cross(ring[c] - ring[a]).Dot(m_normal);
}

void EarClipper::Project()
{
    const std::vector<Vec3>& ring = *m_ring;
    const Vec3 w = m_normal / m_normal.Length();
    const double size[3] = {std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)};
    const int least = int(std::min_element(size, size + 3) - size);
    const Vec3 axis{least == 0 ? 1.0 : 0.0, least == 1 ? 1.0 : 0.0, least == 2 ? 1.0 : 0.0};
    Vec3 u = axis.Cross(w);
    u = u / u.Length();
    const Vec3 v = w.Cross(u);
    m_plane.resize(ring.size());
    double reach = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec3 p = ring[i] - ring[0];
        m_plane[i] = {p.Dot(u), p.Dot(v)};
        reach = std::max({reach, std::fabs(m_plane[i].x), std::fabs(m_plane[i].y)});
    }
    // Far above what rounding the coordinates can change a turn on the plane by.
    m_reach = reach;
    m_rounding = 1e-12 * reach * reach;
}

bool EarClipper::Before(std::uint32_t p, std::uint32_t q) const
{
    return Earlier(m_plane[p], p, m_plane[q], q);
}

bool EarClipper::Below(const SweptEdge& s, const SweptEdge& t)
{
    if (s.edge == t.edge)
        return false;
    // Decided where the later of the two starts: which side of the other that start lies on, or
    // where they start together, which side the end does.
    const bool sLater = Earlier(t.left, t.leftCorner, s.left, s.leftCorner);
    const SweptEdge &under = sLater ? t : s, &over = sLater ? s : t;
    double side = PlaneTurn(under.left, under.right, over.left);
    if (side == 0.0)
        side = PlaneTurn(under.left, under.right, over.right);
    if (side != 0.0)
        return sLater ? side < 0.0 : side > 0.0;
    return s.edge < t.edge;
}

bool EarClipper::Cross(std::uint32_t a, std::uint32_t b) const
{
    const auto n = std::uint32_t(m_plane.size());
    const auto end = [n](std::uint32_t edge) { return edge + 1 == n ? 0 : edge + 1; };
    if (end(a) == b || end(b) == a)
        return false; // neighbours meet at their shared corner
    // Crossing at a point inside both edges; touching is not crossing.
    if (Apart(a, end(a), b, end(b)) || Apart(b, end(b), a, end(a)))
        return false;
    return Opposite(Turn(a, end(a), b), Turn(a, end(a), end(b))) &&
           Opposite(Turn(b, end(b), a), Turn(b, end(b), end(a)));
}

bool EarClipper::CrossesItself()
{
    // A sweep from left to right over the edges (Shamos and Hoey): the first crossing is between
    // two edges that are next to each other across the sweep just before it, so only edges that
    // come next to each other are checked.
    const auto n = std::uint32_t(m_plane.size());
    m_left.resize(n);
    m_right.resize(n);
    m_events.clear();
    for (std::uint32_t e = 0; e < n; ++e) {
        const std::uint32_t f = e + 1 == n ? 0 : e + 1;
        m_left[e] = Before(e, f) ? e : f;
        m_right[e] = Before(e, f) ? f : e;
        // An edge whose corners fall on one place on the plane (it runs along the normal, or is
        // shorter than the plane's rounding) has no point inside it to cross at; swept, it would
        // be taken out before it is put in, since at one place ends come first.
        const PlanePoint &p = m_plane[e], &q = m_plane[f];
        if (p.x == q.x && p.y == q.y)
            continue;
        m_events.push_back({m_plane[m_left[e]], 2 * e + 1}); // starts
        m_events.push_back({m_plane[m_right[e]], 2 * e});    // ends
    }
    // At one place, edges end before others start there, so that edges meeting end to end are
    // never taken for a crossing.
    std::sort(m_events.begin(), m_events.end(), [](const Event& s, const Event& t) {
        const PlanePoint &p = s.at, &q = t.at;
        if (p.x != q.x)
            return p.x < q.x;
        if (p.y != q.y)
            return p.y < q.y;
        const std::uint32_t u = s.event, v = t.event;
        return u % 2 != v % 2 ? u % 2 < v % 2 : u < v;
    });
    Sweep sweep;
    m_place.resize(n);
    const auto crosses = [&](Sweep::iterator s, Sweep::iterator t) {
        return s != sweep.end() && t != sweep.end() && Cross(s->edge, t->edge);
    };
    for (const Event& swept : m_events) {
        const std::uint32_t event = swept.event;
        const std::uint32_t edge = event / 2;
        if (event % 2 == 1) {
            const Sweep::iterator it =
                sweep.insert({m_plane[m_left[edge]], m_plane[m_right[edge]], m_left[edge], edge}).first;
            m_place[edge] = it;
            if (crosses(it, std::next(it)) || (it != sweep.begin() && crosses(std::prev(it), it)))
                return true;
        } else {
            const Sweep::iterator it = m_place[edge];
            const Sweep::iterator next = std::next(it);
            const bool crossing = it != sweep.begin() && crosses(std::prev(it), next);
            sweep.erase(it);
            if (crossing)
                return true;
        }
    }
    return false;
}

bool EarClipper::IsEar(std::uint32_t corner)
{
    const std::uint32_t a = m_prev[corner], c = m_next[corner];
    if (Turn(a, corner, c) <= 0.0)
        return false;
    if (m_reflex == 0)
        return Turn(a, c, m_next[c]) != 0.0;
    const std::vector<Vec3>& ring = *m_ring;
    const PlanePoint &pa = m_plane[a], &pb = m_plane[corner], &pc = m_plane[c];
    // What rounding can change a turn on the plane by grows with the plane's reach (which the
    // corners' places on it are rounded to) and the triangle's size, not with the reach alone:
    // a small triangle among crowded corners near the middle of a large face tells them apart.
    const double perimeter = std::hypot(pb.x - pa.x, pb.y - pa.y) + std::hypot(pc.x - pb.x, pc.y - pb.y) +
                             std::hypot(pa.x - pc.x, pa.y - pc.y);
    const double margin = std::min(m_rounding, 1e-12 * m_reach * perimeter);
    const auto blocks = [&](std::uint32_t p) {
        if (m_blocker[p] == Convex || p == a || p == corner || p == c)
            return false;
        const PlanePoint& q = m_plane[p];
        if (PlaneTurn(pa, pb, q) < -margin || PlaneTurn(pb, pc, q) < -margin ||
            PlaneTurn(pc, pa, q) < -margin)
            return false; // clearly outside
        // A corner met again at one of the triangle's own (a ring touching itself there, or the
        // same point twice in a row) does not block it.
        const Vec3& at = ring[p];
        const auto same = [&at](const Vec3& o) { return at.x == o.x && at.y == o.y && at.z == o.z; };
        if (same(ring[a]) || same(ring[corner]) || same(ring[c]))
            return false;
        return Turn(a, corner, p) >= 0.0 && Turn(corner, c, p) >= 0.0 && Turn(c, a, p) >= 0.0;
    };
    // Both trees list the same corners, so either, searched to its end, answers. The one that
    // answered the last triangle that took both first is searched alone a few steps, which most
    // triangles take; past those, the two a step each in turn, so that a triangle costs about
    // what the tree that suits it better takes.
    if (!m_runsLead) {
        m_blockersByPlace.Start(pa, pb, pc, margin);
        for (int step = 0; step < LeadAlone; ++step)
            if (const int found = m_blockersByPlace.Step(blocks))
                return found < 0;
        // Not worth building until searches by place have overrun by as many steps as the ring
        // has corners.
        while (!m_runsBuilt) {
            if (const int found = m_blockersByPlace.Step(blocks))
                return found < 0;
            if (++m_overrun > m_plane.size())
                BuildRuns();
        }
        m_blockersByRun.Start(pa, pb, pc, margin);
        const InTurn answer = StepInTurn(m_blockersByRun, m_blockersByPlace, blocks);
        m_runsLead = answer.byFirst;
        return answer.found < 0;
    }
    m_blockersByRun.Start(pa, pb, pc, margin);
    for (int step = 0; step < LeadAlone; ++step)
        if (const int found = m_blockersByRun.Step(blocks))
            return found < 0;
    m_blockersByPlace.Start(pa, pb, pc, margin);
    const InTurn answer = StepInTurn(m_blockersByPlace, m_blockersByRun, blocks);
    m_runsLead = !answer.byFirst;
    return answer.found < 0;
}

void EarClipper::BuildRuns()
{
    // The corners not convex now, in their order along the ring.
    m_listed.clear();
    for (std::uint32_t i = 0; i < m_blocker.size(); ++i)
        if (m_blocker[i] != Convex)
            m_listed.push_back(i);
    m_blockersByRun.Build(m_plane, m_listed);
    m_runsBuilt = true;
}

void EarClipper::Recheck(std::uint32_t corner)
{
    if (m_blocker[corner] == Convex)
        return;
    const double turn = Turn(m_prev[corner], corner, m_next[corner]);
    const char now = turn > 0.0 ? Convex : turn == 0.0 ? Straight : Reflex;
    if (m_blocker[corner] == Reflex && now != Reflex)
        --m_reflex;
    if (now == Convex) {
        m_blockersByPlace.Remove(corner);
        if (m_runsBuilt)
            m_blockersByRun.Remove(corner);
    }
    m_blocker[corner] = std::min(m_blocker[corner], now);
}

bool EarClipper::Triangulate(const std::vector<Vec3>& ring, const Vec3& normal,
                             std::vector<std::uint32_t>& triangles)
{
    m_ring = &ring;
    m_normal = normal;
    const auto n = std::uint32_t(ring.size());
    Project();
    if (CrossesItself())
        return false;

    m_prev.resize(n);
    m_next.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        m_prev[i] = i == 0 ? n - 1 : i - 1;
        m_next[i] = i + 1 == n ? 0 : i + 1;
    }
    m_blocker.assign(n, Convex);
    m_reflex = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double turn = Turn(m_prev[i], i, m_next[i]);
        if (turn <= 0.0)
            m_blocker[i] = turn == 0.0 ? Straight : Reflex;
        m_reflex += m_blocker[i] == Reflex;
    }
    m_listed.clear();
    for (std::uint32_t i = 0; i < n; ++i)
        if (m_blocker[i] != Convex)
            m_listed.push_back(i);
    m_blockersByPlace.Build(m_plane, m_listed);
    m_runsBuilt = false;
    m_runsLead = false;
    m_overrun = 0;

    // Corners are tested in rounds, in ring order. A cut queues both neighbours again after the
    // rest of the round, since their ears have changed: the ring is cut evenly all round, which
    // keeps the triangles, and so the cells each test looks at, small, and where ears come one
    // after another (along a winding band) they are cut one after another. A corner that is no
    // ear waits for the next round, which tests every corner again; a round without a cut ends.
    const std::size_t first = triangles.size();
    m_live.assign(n, 1);
    m_queue.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        m_queue[i] = i;
    std::size_t next = 0;
    std::uint32_t left = n, corner = 0;
    bool cut = false;
    while (left > 3) {
        if (next == m_queue.size()) {
            if (!cut) {
                triangles.resize(first);
                return false;
            }
            cut = false;
            next = 0;
            m_queue.clear();
            for (std::uint32_t i = 0, c = corner; i < left; ++i, c = m_next[c])
                m_queue.push_back(c);
        }
        const std::uint32_t candidate = m_queue[next++];
        if (!m_live[candidate] || !IsEar(candidate))
            continue;
        const std::uint32_t a = m_prev[candidate], c = m_next[candidate];
        triangles.insert(triangles.end(), {a, candidate, c});
        m_next[a] = c;
        m_prev[c] = a;
        m_live[candidate] = 0;
        --left;
        Recheck(a);
        Recheck(c);
        m_queue.push_back(a);
        m_queue.push_back(c);
        corner = a;
        cut = true;
    }
    // Wound backwards only when a ring touching itself misled the ear tests.
    if (Turn(m_prev[corner], corner, m_next[corner]) < 0.0) {
        triangles.resize(first);
        return false;
    }
    triangles.insert(triangles.end(), {m_prev[corner], corner, m_next[corner]});
    return true;
}

} // namespace minihost
