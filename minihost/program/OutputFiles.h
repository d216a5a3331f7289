#pragma once
// The files a scenario run writes, kept until the run has finished so that a scenario that
// turns out malformed leaves nothing behind.

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <map>

namespace minihost {

class OutputFiles {
public:
    /// Files go into folder (made when written).
    explicit OutputFiles(QString folder);

    /// Checks a file name a step gives for a file it writes: a non-empty relative path that
    /// stays inside the output folder once "." and ".." are resolved, ending in suffix (".png",
    /// ".obj"), and not the report's own name. Returns the cleaned relative path. Throws
    /// ScenarioError naming path.
    static QString CheckName(const QJsonValue& value, const QString& path, const QString& suffix);

    /// Keeps bytes to be written as the file relative (a checked name); a later file of the
    /// same name replaces an earlier one.
    void Put(const QString& relative, QByteArray bytes);

    /// Writes every kept file, then the report as report.json. Refuses to write through a link
    /// that leads out of the folder. Returns false and sets error when a file cannot be written.
    bool WriteAll(const QByteArray& report, QString* error) const;

    const QString& Folder() const { return m_folder; }
    /// Kept names in the order first put.
    const QStringList& Names() const { return m_order; }
    const QByteArray& Bytes(const QString& relative) const { return m_files.at(relative); }

    static constexpr const char* ReportName = "report.json";

private:
    bool WriteOne(const QString& relative, const QByteArray& bytes, QString* error) const;

    QString m_folder;
    std::map<QString, QByteArray> m_files;
    QStringList m_order;
};

} // namespace minihost
