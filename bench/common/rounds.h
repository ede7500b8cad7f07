// Timing whole processes against their peers: each measure runs once per round, in turn, the
// order rotating from round to round, all on one processor; results are the processor times of
// every round, from which the least time and the least and median ratio of two measures taken
// in the same round are printed as rows of the benchmark table.
#pragma once

#include "bench/common/pin_processor.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kov::bench {

// Processor time (user and system) of one run of a shell command and everything it starts, in
// seconds; negative when it could not be run or failed. maxRssKb, when given, gets the largest
// resident size of the processes.
inline double RunCommand(const std::string& command, long* maxRssKb = nullptr)
{
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        return -1;
    }
    if (maxRssKb != nullptr) {
        *maxRssKb = usage.ru_maxrss;
    }
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each measure's time in every round (negative entries: failed runs).
inline std::vector<std::vector<double>>
RunRounds(const std::vector<std::function<double()>>& measures, int rounds)
{
    PinToOneProcessor();
    std::vector<std::vector<double>> times(measures.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < measures.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(r)) % measures.size();
            times[i].push_back(measures[i]());
        }
    }
    return times;
}

inline double Least(const std::vector<double>& v)
{
    return v.empty() ? -1 : *std::min_element(v.begin(), v.end());
}

inline double Median(std::vector<double> v)
{
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Per round: a - b (the cost of the work a does beyond b, both whole processes).
inline std::vector<double> Difference(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        d.push_back(a[i] - b[i]);
    }
    return d;
}

// One row of the benchmark table: ours against the peer's times of the same rounds, with the
// least and the median of the per-round ratios. Rows start with "ROW|" so that the table of
// all benchmarks can be gathered from their output. Our time shown is the least, or the median
// for times derived as differences of two processes (whose least is an outlier by nature).
inline void PrintRow(const char* bench, const std::string& work, const std::vector<double>& ours,
                     const std::string& peer, const std::vector<double>& theirs,
                     const std::string& goal, bool medianTime = false)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        if (ours[i] >= 0 && theirs[i] > 0) {
            ratios.push_back(ours[i] / theirs[i]);
        }
    }
    std::printf("ROW|%s|%s|%.3f%s|%s|%.3f|%.2f|%.2f|%s\n", bench, work.c_str(),
                medianTime ? Median(ours) : Least(ours), medianTime ? " (median)" : "",
                peer.c_str(), Least(theirs), Least(ratios), Median(ratios), goal.c_str());
}

// A row with a single figure (a ratio measured otherwise, or a size), no peer time.
inline void PrintFigure(const char* bench, const std::string& work, const std::string& figure,
                        const std::string& goal)
{
    std::printf("ROW|%s|%s|%s|||||%s\n", bench, work.c_str(), figure.c_str(), goal.c_str());
}

} // namespace kov::bench
