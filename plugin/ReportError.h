#pragma once

#include <QString>

/// Shows the plug-in's error box (value 3, title "Tarvex Error") with one sentence.
void ReportError(const QString& text);
