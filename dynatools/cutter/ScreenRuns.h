#pragma once
// Runs of a line across the screen, (from, to), as the outline measures gather them.

#include <algorithm>
#include <utility>
#include <vector>

/// Sorts the runs in [begin, end) and sets united to their union, merged and in order: runs that
/// touch or overlap become one.
template <typename Iterator>
void UniteRuns(Iterator begin, Iterator end, std::vector<std::pair<double, double>>& united)
{
    std::sort(begin, end);
    united.clear();
    for (Iterator run = begin; run != end; ++run) {
        if (!united.empty() && run->first <= united.back().second)
            united.back().second = std::max(united.back().second, run->second);
        else
            united.push_back(*run);
    }
}
