#pragma once
// The steps of a scenario: each read and checked from its JSON before the run, then run in
// order against the host.

#include "Json.h"

#include <QString>

#include <functional>

class QWidget;

namespace minihost {

class OutputFiles;
class Report;

/// Wraps the press of a click step: called with the button and the press, it runs the press
/// once, with whatever it wants to do around it (a benchmark measures what the press sets off).
using ClickWrapper = std::function<void(QWidget* button, const std::function<void()>& press)>;

/// What a running step may add to.
struct StepContext {
    Report& report;
    OutputFiles& files;
    ClickWrapper aroundClick; // when empty, a click step just presses
};

struct Step {
    QString where; // "steps[i]"
    QString kind;  // its action key: "menu", "set", ...
    QString file;  // the checked name of the file it writes (grab, render, save), or empty
    /// Runs the step. Throws ScenarioError (with an empty location) when the scenario asks
    /// for something the host does not have at that point: a window, widget or object name,
    /// or a value a widget does not take.
    std::function<void(StepContext&)> run;
};

/// The action keys a step may have, in the order the documentation lists them.
QStringList StepKinds();

/// Reads and checks step number index. Throws ScenarioError naming "steps[index]..." when the
/// step is not an object with exactly one known action key and the members that action takes.
Step ParseStep(const QJsonValue& value, int index);

} // namespace minihost
