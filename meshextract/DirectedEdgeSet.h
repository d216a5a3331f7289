#pragma once
// A set of directed mesh edges for the shell builder's interior test: whether some face walks a
// given edge from a given start vertex, in constant expected time however many faces there are.

#include <cstddef>
#include <cstdint>
#include <vector>

class DirectedEdgeSet {
public:
    /// An empty set with room for expected edges without growing.
    explicit DirectedEdgeSet(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * expected) capacity *= 2;
        m_slots.assign(capacity, Empty);
        m_mask = capacity - 1;
    }

    /// Adds the edge from a to b; adding it again changes nothing.
    void Insert(std::uint32_t a, std::uint32_t b)
    {
        const std::uint64_t key = Key(a, b);
        if (key == Empty) {
            m_holdsEmptyKey = true;
            return;
        }
        if (2 * (m_count + 1) > m_slots.size()) Grow();
        if (Place(m_slots, m_mask, key)) ++m_count;
    }

    /// Whether the edge from a to b was added (the edge from b to a does not count).
    bool Contains(std::uint32_t a, std::uint32_t b) const
    {
        const std::uint64_t key = Key(a, b);
        if (key == Empty) return m_holdsEmptyKey;
        for (std::size_t i = Slot(key, m_mask);; i = (i + 1) & m_mask) {
            if (m_slots[i] == key) return true;
            if (m_slots[i] == Empty) return false;
        }
    }

private:
    // The one key that cannot be stored in a slot, since it marks a free one; kept in a flag.
    static constexpr std::uint64_t Empty = ~std::uint64_t(0);

    static std::uint64_t Key(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }

    // Neighbouring vertex indices make neighbouring keys; mixing the bits (splitmix64's finalizer)
    // spreads them over the table so probe runs stay short.
    static std::size_t Slot(std::uint64_t key, std::size_t mask)
    {
        key = (key ^ (key >> 30)) * 0xbf58476d1ce4e5b9ull;
        key = (key ^ (key >> 27)) * 0x94d049bb133111ebull;
        return static_cast<std::size_t>(key ^ (key >> 31)) & mask;
    }

    /// Puts key into its probe run; false when it was there already.
    static bool Place(std::vector<std::uint64_t>& table, std::size_t mask, std::uint64_t key)
    {
        for (std::size_t i = Slot(key, mask);; i = (i + 1) & mask) {
            if (table[i] == key) return false;
            if (table[i] == Empty) {
                table[i] = key;
                return true;
            }
        }
    }

    void Grow()
    {
        std::vector<std::uint64_t> grown(2 * m_slots.size(), Empty);
        const std::size_t mask = grown.size() - 1;
        for (const std::uint64_t key : m_slots)
            if (key != Empty) Place(grown, mask, key);
        m_slots.swap(grown);
        m_mask = mask;
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
    bool m_holdsEmptyKey = false;
};
