#pragma once
// A scenario file: a scene and the steps to run on it.

#include "SceneDescription.h"
#include "Steps.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace minihost {

struct Scenario {
    QString file;   // as given
    QString folder; // the file's folder; relative input paths start here
    SceneDescription scene;
    std::vector<Step> steps;
};

/// Reads and checks a whole scenario from JSON text: every key known and given once, every
/// value of its type and range, every step well formed, the selection and active object naming
/// objects of the scene. Checks that need the running host (window, widget and object names at a step) are
/// left to the step. folder is where relative input paths start. Throws ScenarioError.
Scenario ParseScenario(const QByteArray& json, const QString& folder);

/// Reads the file and parses it as above, relative paths starting at the file's folder.
/// Throws ScenarioError when it cannot be read or is malformed.
Scenario LoadScenario(const QString& file);

} // namespace minihost
