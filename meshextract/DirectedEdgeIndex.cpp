/*
 * Groups directed edges by their start vertex with a counting sort, then sorts each group so a
 * lookup becomes one binary search inside one bucket.
 */
#include "meshextract/DirectedEdgeIndex.h"

#include <algorithm>

DirectedEdgeIndex::DirectedEdgeIndex(const BlockArray<FaceEdge>& edges)
{
    std::uint32_t buckets = 0;
    for (std::uint32_t e = 0; e < edges.Count(); ++e) buckets = std::max(buckets, edges[e].vA + 1);

    m_first.assign(std::size_t(buckets) + 1, 0);
    for (std::uint32_t e = 0; e < edges.Count(); ++e) ++m_first[edges[e].vA + 1];
    // Prefix sums turn the counts into bucket starts; counts 2, 0, 1 for vertices 0, 1, 2 give
    // m_first 0, 2, 2, 3.
    for (std::uint32_t v = 0; v < buckets; ++v) m_first[v + 1] += m_first[v];

    m_ends.resize(edges.Count());
    std::vector<std::uint32_t> next(m_first.begin(), m_first.end() - 1);
    for (std::uint32_t e = 0; e < edges.Count(); ++e) m_ends[next[edges[e].vA]++] = edges[e].vB;
    for (std::uint32_t v = 0; v < buckets; ++v)
        std::sort(m_ends.begin() + m_first[v], m_ends.begin() + m_first[v + 1]);
}

bool DirectedEdgeIndex::Contains(std::uint32_t a, std::uint32_t b) const
{
    // A start vertex beyond every bucket has no edges.
    if (std::size_t(a) + 1 >= m_first.size()) return false;
    return std::binary_search(m_ends.begin() + m_first[a], m_ends.begin() + m_first[a + 1], b);
}
