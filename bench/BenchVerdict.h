#pragma once

// What every benchmark ends with: the figure, its reference measured in the same run, and the
// verdict against the target. A Google Benchmark program collects its runs' times with
// `TCollectingReporter` and judges them after the runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Keeps each run's mean real time in milliseconds, by the run's name, and prints as usual.
class TCollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred)
                m_ms[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 when no run of that name finished.
    double Ms(const std::string &name) const
    {
        const auto it = m_ms.find(name);
        return it == m_ms.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_ms;
};

// One line: "<what>: <figure> ms (reference <name> <ms> ms, <ratio>x), target <= <target> ms: MET".
// Returns whether the target is met.
inline bool PrintVerdictMs(const char *what, double figureMs, const char *referenceName, double referenceMs,
                           double targetMs)
{
    const bool met = figureMs > 0 && figureMs <= targetMs;
    std::printf("%s: %.3f ms (reference, %s: %.3f ms, %.2fx), target <= %.1f ms: %s\n", what, figureMs, referenceName,
                referenceMs, referenceMs > 0 ? figureMs / referenceMs : 0.0, targetMs, met ? "MET" : "NOT MET");
    return met;
}

// The same, judged as a ratio to the reference.
inline bool PrintRatioVerdict(const char *what, double figure, const char *unit, const char *referenceName,
                              double reference, double targetRatio)
{
    const double ratio = reference > 0 ? figure / reference : 0;
    const bool met = reference > 0 && ratio <= targetRatio;
    std::printf("%s: %.3f %s (reference, %s: %.3f %s), %.2fx, target <= %.2fx: %s\n", what, figure, unit, referenceName,
                reference, unit, ratio, targetRatio, met ? "MET" : "NOT MET");
    return met;
}
