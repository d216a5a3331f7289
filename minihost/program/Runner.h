#pragma once
// Running a scenario file headless: build its scene, run its steps, write the report and the
// files the steps asked for.

#include "Steps.h"

#include <QString>
#include <QTextStream>

namespace minihost {

/// Exit statuses of a scenario run.
enum RunStatus { RunOk = 0, RunFailed = 1, RunMalformed = 2 };

/// Runs the scenario in file against the host (whose scene must be empty, with the plug-in
/// loaded) and writes outFolder/report.json plus the files the steps ask for. A report.json
/// already in outFolder is removed first, and nothing is written unless every step ran and
/// every file can be written, so a failed run leaves no report and no file. The files the steps
/// name are checked against outFolder before the first step runs. On success prints a short
/// summary to out and returns RunOk. A malformed scenario, an output path leading out of
/// outFolder through a link among them, prints one message naming where it is wrong (the
/// step's index for a step) to err and returns RunMalformed; a file that cannot be written, or
/// an exception out of the plug-in, returns RunFailed with its message. aroundClick, when given,
/// wraps the press of every click step.
int RunScenario(const QString& file, const QString& outFolder, QTextStream& out, QTextStream& err,
                const ClickWrapper& aroundClick = {});

} // namespace minihost
