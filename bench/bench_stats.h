// The numbers the benchmark children print ("key value" lines), gathered
// over several runs, and the figures taken from them.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using OrvikBenchValues = std::multimap<std::string, double>;

// Every value of a key, sorted.
inline std::vector<double> ValuesOf(const OrvikBenchValues& values, const std::string& key)
{
    std::vector<double> found;
    const auto [begin, end] = values.equal_range(key);
    for (auto it = begin; it != end; ++it)
        found.push_back(it->second);
    std::sort(found.begin(), found.end());
    return found;
}

// The best of the runs, the least disturbed by other work; -1 without any.
inline double Lowest(const OrvikBenchValues& values, const std::string& key)
{
    const std::vector<double> found = ValuesOf(values, key);
    return found.empty() ? -1 : found.front();
}

inline double Median(const std::vector<double>& sorted)
{
    if (sorted.empty())
        return -1;
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
