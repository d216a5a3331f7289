#include "OutputFiles.h"

#include "Json.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace minihost {

OutputFiles::OutputFiles(QString folder) : m_folder(std::move(folder)) {}

QString OutputFiles::CheckName(const QJsonValue& value, const QString& path, const QString& suffix)
{
    const QString name = StringAt(value, path);
    if (name.isEmpty())
        throw ScenarioError(path, QStringLiteral("the file name is empty"));
    if (QDir::isAbsolutePath(name))
        throw ScenarioError(
            path,
            QStringLiteral("%1 is absolute; files are written inside the output folder").arg(Quoted(name)));
    const QString clean = QDir::cleanPath(name);
    if (clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        throw ScenarioError(path, QStringLiteral("%1 leads out of the output folder").arg(Quoted(name)));
    if (clean == QLatin1String(".") || clean.endsWith(QLatin1Char('/')))
        throw ScenarioError(path, QStringLiteral("%1 names no file").arg(Quoted(name)));
    if (clean == QLatin1String(ReportName))
        throw ScenarioError(path, QStringLiteral("%1 is the report's own name").arg(Quoted(name)));
    if (!clean.endsWith(suffix, Qt::CaseInsensitive))
        throw ScenarioError(path, QStringLiteral("%1 does not end in %2").arg(Quoted(name), suffix));
    return clean;
}

void OutputFiles::Put(const QString& relative, QByteArray bytes)
{
    if (!m_files.count(relative))
        m_order << relative;
    m_files[relative] = std::move(bytes);
}

bool OutputFiles::WriteOne(const QString& relative, const QByteArray& bytes, QString* error) const
{
    const QString target = QDir(m_folder).filePath(relative);
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent)) {
        *error = QStringLiteral("cannot make the folder %1").arg(parent);
        return false;
    }
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    const QString real = QFileInfo(parent).canonicalFilePath();
    if (real != root && !real.startsWith(root + QLatin1Char('/'))) {
        *error = QStringLiteral("%1 leads out of the output folder through a link").arg(relative);
        return false;
    }
    if (QFileInfo(target).isSymLink()) {
        *error = QStringLiteral("%1 is a link; not written through").arg(target);
        return false;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
        return false;
    }
    return true;
}

bool OutputFiles::WriteAll(const QByteArray& report, QString* error) const
{
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("cannot make the output folder %1").arg(m_folder);
        return false;
    }
    for (const QString& name : m_order)
        if (!WriteOne(name, m_files.at(name), error))
            return false;
    return WriteOne(QString::fromLatin1(ReportName), report, error);
}

} // namespace minihost
