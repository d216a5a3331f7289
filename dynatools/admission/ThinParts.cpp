#include "dynatools/admission/ThinParts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

ThinParts::ThinParts(std::uint32_t vertexTotal) : part_(vertexTotal)
{
    std::iota(part_.begin(), part_.end(), 0u);
}

std::uint32_t ThinParts::Find(std::uint32_t v)
{
    while (part_[v] != v) {
        part_[v] = part_[part_[v]];
        v = part_[v];
    }
    return v;
}

void ThinParts::Join(std::uint32_t a, std::uint32_t b)
{
    // Neighbouring faces mostly join vertices already joined.
    if (part_[a] == part_[b])
        return;
    a = Find(a);
    b = Find(b);
    if (a != b)
        part_[std::max(a, b)] = std::min(a, b);
}

void ThinParts::Decide(const std::vector<mudbox::Vector>& world, double across)
{
    const auto vertexTotal = std::uint32_t(part_.size());
    for (std::uint32_t v = 0; v < vertexTotal; ++v)
        part_[v] = Find(v);
    // A part's root is its smallest vertex, so in increasing order each root is numbered before
    // any other vertex of its part reads that number in the root's place.
    std::vector<float> boxes; // lowest x, y, z, then highest, of each part
    for (std::uint32_t v = 0; v < vertexTotal; ++v) {
        const float p[3] = {world[v].x, world[v].y, world[v].z};
        if (part_[v] == v) {
            part_[v] = std::uint32_t(boxes.size() / 6);
            boxes.insert(boxes.end(), {p[0], p[1], p[2], p[0], p[1], p[2]});
            continue;
        }
        part_[v] = part_[part_[v]];
        float* const box = &boxes[6 * std::size_t(part_[v])];
        for (int k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], p[k]);
            box[3 + k] = std::max(box[3 + k], p[k]);
        }
    }
    thin_.resize(boxes.size() / 6);
    for (std::size_t i = 0; i < thin_.size(); ++i) {
        int thinAxes = 0;
        for (int k = 0; k < 3; ++k)
            thinAxes += double(boxes[6 * i + 3 + k]) - double(boxes[6 * i + k]) <= across ? 1 : 0;
        thin_[i] = thinAxes >= 2 ? 1 : 0;
    }
}
