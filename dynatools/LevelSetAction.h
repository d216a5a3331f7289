#pragma once
// What the DynaTools actions share around their level-set work: the result's name and the
// turning of a library failure into one error box.

#include "dynatools/admission/LevelSetBudget.h"

#include <QString>

#include <cstddef>
#include <functional>

/// The name of an action's result: sourceName, with suffix appended when replaceSources is off
/// and sourceName does not already contain suffix (case-sensitive).
QString ResultName(const QString& sourceName, bool replaceSources, const QString& suffix);

/// Runs work, the library part of a DynaTools action that `admission` let run (conversions and
/// combining, which change nothing in the scene), watched (see MemoryWatch) against the memory
/// within reach as it starts less the room the admission keeps for the host. Returns true when
/// work finished. When OpenVDB throws, memory runs out inside it or the watch stops it, shows one
/// error box naming actionName and returns false; whatever work made outside the scene stays there
/// unused, and the memory it freed goes back to the system. Other exceptions pass through.
bool RunLevelSetWork(const QString& actionName, const LevelSetAdmission& admission,
                     const std::function<void()>& work);

/// The address space RunLevelSetWork maps for itself while its work runs, and leaves untouched
/// unless memory runs out.
std::size_t LevelSetReserveBytes();

/// Shows the one error box for an action that memory cannot hold at its density level.
void ReportOutOfMemory(const QString& actionName);
