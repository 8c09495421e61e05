#pragma once

// Summaries of timing samples, shared by the benchmarks.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

template <typename T> T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T{} : v[v.size() / 2];
}

// The sample at quantile `q` (0 the least, 1 the most) of `v`, nearest rank.
inline double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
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

// The window widths named on the command line from argument `first` on; the wide and the
// narrow window when none is named.
inline std::vector<int> widthsFrom(int argc, char **argv, int first) {
    std::vector<int> widths;
    for (int i = first; i < argc; ++i) {
        widths.push_back(std::atoi(argv[i]));
    }
    if (widths.empty()) {
        widths = {1280, 420};
    }
    return widths;
}
