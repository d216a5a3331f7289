/*
 * Shows the plug-in's error text in the host's message box.
 */
#include "plugin/ReportError.h"

#include "host/HostInterface.h"

void ReportError(const QString& text)
{
    HostInterface()->MessageBox(3, QStringLiteral("Tarvex Error"), text, 0, 0);
}
