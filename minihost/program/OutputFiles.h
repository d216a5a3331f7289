#pragma once
// The files the program writes, each either whole or not at all: a scenario run's, kept until
// the run has finished so that a scenario that turns out malformed leaves nothing behind, and
// single files such as an exported object.

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace minihost {

class OutputFiles {
  public:
    /// Files go into folder (made when written).
    explicit OutputFiles(QString folder);

    /// Checks a file name a step gives for a file it writes: a non-empty relative path that
    /// stays inside the output folder once "." and ".." are resolved, ending in suffix (".png",
    /// ".obj"), not the report's own name, and one a file system takes as it stands (no
    /// control characters such as NUL, valid Unicode, no part longer than 255 bytes). Returns
    /// the cleaned relative path. Throws ScenarioError naming path.
    static QString CheckName(const QJsonValue& value, const QString& path, const QString& suffix);

    /// Why a file cannot be written.
    struct Refusal {
        bool malformed; // the path itself is wrong: it leads out of the folder or clashes
        QString what;
    };

    /// Checks, without making or writing anything, that relative (a checked name) can be
    /// written into the folder beside the files named in others (checked names too; the
    /// report's name counts): the real place of its deepest existing folder, links resolved,
    /// is inside the folder; everything on its way that exists is a folder; the file is not
    /// there or is a regular file, not a link; and no name in others is a folder on its way or
    /// a file inside it. Returns what is wrong, or nothing.
    std::optional<Refusal> Check(const QString& relative, const QStringList& others) const;

    /// Keeps bytes to be written as the file relative (a checked name); a later file of the
    /// same name replaces an earlier one.
    void Put(const QString& relative, QByteArray bytes);

    /// Checks every kept file and the report (as Check), then writes them all as WriteWhole
    /// does, the report as report.json, making the folders they need (a folder that another
    /// process makes meanwhile is used when it is a real folder). Returns false and sets error
    /// when one is refused or cannot be written; then nothing is written or made, except in
    /// the unlikely case that renaming a fully written file into place fails after others were
    /// renamed.
    bool WriteAll(const QByteArray& report, QString* error) const;

    const QString& Folder() const { return m_folder; }
    /// Kept names in the order first put.
    const QStringList& Names() const { return m_order; }
    const QByteArray& Bytes(const QString& relative) const { return m_files.at(relative); }

    static constexpr const char* ReportName = "report.json";

  private:
    QString m_folder;
    std::map<QString, QByteArray> m_files;
    QStringList m_order;
};

/// Writes bytes as file: beside it under a name of its own, flushed to the disk and closed, then
/// renamed into place, so that file is either written whole or left as it was, with nothing
/// else left behind. Makes no folder. An existing file keeps its permissions; file itself is
/// replaced, a link included. An existing file the process may not write is not replaced, and
/// neither, even for root, is one whose permission bits let no one write it (a link is judged
/// by the file it leads to). Returns false and sets reason to the system's reason (such as
/// "No space left on device", or "Permission denied" for a read-only file) when it cannot be
/// written.
bool WriteWhole(const QString& file, const QByteArray& bytes, QString* reason);

} // namespace minihost
