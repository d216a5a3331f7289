#pragma once
// The report of a scenario run: snapshots of the host's state.

#include "mudbox/mudbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstddef>

namespace minihost {

/// Everything the report says about one geometry: names, flags, placement and the measures of
/// its current level in world space. Numbers are the host's floats widened to double, so they
/// read back bit for bit.
QJsonObject DescribeGeometry(const mudbox::Geometry* g);

/// Snapshots of the host, in the order taken.
class Report {
public:
    /// Records the host as it is now under the label: the "Tarvex" menu, the open windows, the
    /// undo and redo depths, the redraw and refresh counts, the messages since the previous
    /// snapshot, and every geometry the host has made.
    void AddSnapshot(const QString& label);

    /// {"snapshots": [...]}.
    QJsonDocument Document() const;
    const QJsonArray& Snapshots() const { return m_snapshots; }

private:
    QJsonArray m_snapshots;
    std::size_t m_messagesReported = 0;
};

} // namespace minihost
