#pragma once
// A console reporter that also keeps each benchmark's time, so a program can print ratios of
// two benchmarks measured in the same run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

/// Prints as usual and keeps, per benchmark ("Name/args", or "Name/" without arguments), the median
/// real time per iteration of the repetitions (or the one run's time without repetitions).
class MedianTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median) times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};
