#pragma once

// Summaries of timing samples, shared by the benchmarks.

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T{} : v[v.size() / 2];
}

struct Stats {
    double median = 0, p95 = 0, worst = 0;
};

inline Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        return {};
    }
    return {v[v.size() / 2], v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.95))], v.back()};
}
