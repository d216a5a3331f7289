#include "OutputFiles.h"

#include "Descriptor.h"
#include "Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace minihost {
namespace {

// The longest name of one folder or file that Linux file systems take, in bytes.
const int LongestPart = 255;

/// True for anything at path, a link to nothing included.
bool Exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

/// Where an absolute, clean path will really be once its missing folders are made: the deepest
/// part of it that exists (which *deepest is set to), links resolved, followed by the parts
/// still to be made. Empty when that part is a link to nothing.
QString RealPath(const QString& path, QString* deepest)
{
    QString existing = path;
    QStringList missing;
    while (!Exists(existing)) {
        const QFileInfo info(existing);
        missing.prepend(info.fileName());
        existing = info.absolutePath();
    }
    *deepest = existing;
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty() || missing.isEmpty())
        return real;
    return QDir(real).filePath(missing.join(QLatin1Char('/')));
}

bool Inside(const QString& path, const QString& folder)
{
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

/// Why the process may not write file, as the system's error number, or 0 when it may or when
/// there is no file. Writing beside a file and renaming it into place needs only its folder to
/// be writable, so the file's own permissions are asked first. Root passes every permission
/// check, yet a file whose bits let no one write it is one its owner made read-only on purpose.
int WriteDenied(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    if (::geteuid() == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    if (::access(name.constData(), W_OK) != 0)
        return errno == ENOENT ? 0 : errno;
    return 0;
}

/// The folders made and files written by one WriteAll or WriteWhole. Each file is written beside
/// its target under a name of its own and renamed into place once all are written; until then,
/// and on destruction, everything is taken back.
class Staging {
  public:
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() { TakeBack(); }

    /// Makes folder and the folders above it that are missing.
    bool MakeFolders(const QString& folder, QString* error)
    {
        QStringList chain;
        for (QString f = folder; !Exists(f); f = QFileInfo(f).absolutePath())
            chain.prepend(f);
        for (const QString& f : chain) {
            const QByteArray name = QFile::encodeName(f);
            if (::mkdir(name.constData(), 0777) == 0) {
                m_folders << f;
                continue;
            }
            // Another run may have made it since it was found missing. A real folder (not a
            // link) in a folder already checked or made is inside as well; it is not this
            // run's to take back.
            struct stat made;
            if (errno == EEXIST && ::lstat(name.constData(), &made) == 0 && S_ISDIR(made.st_mode))
                continue;
            *error = QStringLiteral("cannot make the folder %1").arg(f);
            return false;
        }
        return true;
    }

    /// Writes bytes beside target, to be renamed into place by Commit. Returns false and sets
    /// reason to the system's reason when that fails.
    bool Write(const QString& target, const QByteArray& bytes, QString* reason)
    {
        // The system's reason, taken as the call fails: a later call may change it.
        const auto failed = [&] {
            *reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        };
        // A short name of its own, so that a target name as long as a file system takes fits.
        // O_EXCL: never through anything that is already there, a link included; a name that
        // another run has just taken is passed over.
        const QString folder = QFileInfo(target).absolutePath();
        QString part;
        int fd = -1;
        for (int n = 0; fd < 0; ++n) {
            part = QStringLiteral("%1/.minihost-%2.part").arg(folder).arg(n);
            fd = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return failed();
        }
        Descriptor file(fd);
        m_files.emplace_back(part, target);
        struct stat existing;
        if (::stat(QFile::encodeName(target).constData(), &existing) == 0)
            ::fchmod(file.Get(), existing.st_mode & 0777);
        for (qint64 done = 0; done < bytes.size();) {
            const ssize_t wrote =
                ::write(file.Get(), bytes.constData() + done, std::size_t(bytes.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                if (wrote == 0)
                    errno = EIO;
                return failed();
            }
            done += wrote;
        }
        // What write() took may still be only in the system's cache, and a device or file system
        // may refuse it only as it goes to the disk: the file is not written until both of these
        // say so. EINVAL: a file that has no disk to go to.
        int synced;
        do
            synced = ::fsync(file.Get());
        while (synced != 0 && errno == EINTR);
        if (synced != 0 && errno != EINVAL)
            return failed();
        return file.Close() || failed();
    }

    /// Renames every written file into place. Returns false, with the file not renamed in
    /// *target and the system's reason in *reason, when that fails.
    bool Commit(QString* target, QString* reason)
    {
        for (; m_renamed < m_files.size(); ++m_renamed) {
            const auto& [part, to] = m_files[m_renamed];
            if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
                *reason = QString::fromLocal8Bit(std::strerror(errno));
                *target = to;
                return false;
            }
        }
        m_folders.clear();
        return true;
    }

  private:
    void TakeBack()
    {
        for (std::size_t i = m_renamed; i < m_files.size(); ++i)
            QFile::remove(m_files[i].first);
        // Folders holding a file already renamed into place are not empty and stay.
        for (auto f = m_folders.crbegin(); f != m_folders.crend(); ++f)
            QDir().rmdir(*f);
    }

    QStringList m_folders;                            // made, outermost first
    std::vector<std::pair<QString, QString>> m_files; // written beside, target
    std::size_t m_renamed = 0;
};

} // namespace

OutputFiles::OutputFiles(QString folder) : m_folder(QDir(folder).absolutePath()) {}

QString OutputFiles::CheckName(const QJsonValue& value, const QString& path, const QString& suffix)
{
    const QString name = StringAt(value, path);
    if (name.isEmpty())
        throw ScenarioError(path, QStringLiteral("the file name is empty"));
    // Checked before the name is quoted in any message: a NUL would cut the name short when
    // handed to the file system, and a line break would garble the message.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw ScenarioError(path,
                                QStringLiteral("the file name holds a control character (U+%1)")
                                    .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, '0')));
    if (!name.isValidUtf16())
        throw ScenarioError(path, QStringLiteral("the file name is not valid Unicode"));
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
    for (const QString& part : clean.split(QLatin1Char('/')))
        if (part.toUtf8().size() > LongestPart)
            throw ScenarioError(path, QStringLiteral("%1 has a folder or file name longer than %2 bytes")
                                          .arg(Quoted(name))
                                          .arg(LongestPart));
    return clean;
}

std::optional<OutputFiles::Refusal> OutputFiles::Check(const QString& relative,
                                                       const QStringList& others) const
{
    for (const QString& other : others) {
        if (other.startsWith(relative + QLatin1Char('/')))
            return Refusal{true,
                           QStringLiteral("%1 is also a folder, of %2").arg(Quoted(relative), Quoted(other))};
        if (relative.startsWith(other + QLatin1Char('/')))
            return Refusal{
                true,
                QStringLiteral("%1 goes into %2, which is a file").arg(Quoted(relative), Quoted(other))};
    }

    QString deepest;
    const QString root = RealPath(m_folder, &deepest);
    if (root.isEmpty())
        return Refusal{false, QStringLiteral("the output folder %1 is a link to nothing").arg(m_folder)};
    const QString target = QDir(m_folder).filePath(relative);
    const QString real = RealPath(QFileInfo(target).absolutePath(), &deepest);
    if (real.isEmpty() || !Inside(real, root))
        return Refusal{
            true, QStringLiteral("%1 leads out of the output folder through a link").arg(Quoted(relative))};
    if (!QFileInfo(deepest).isDir())
        return Refusal{false, QStringLiteral("cannot write %1: %2 is not a folder").arg(target, deepest)};
    const QFileInfo file(target);
    if (file.isSymLink())
        return Refusal{false, QStringLiteral("%1 is a link; not written through").arg(target)};
    if (file.exists() && !file.isFile())
        return Refusal{false, QStringLiteral("cannot write %1: it is not a regular file").arg(target)};
    return std::nullopt;
}

void OutputFiles::Put(const QString& relative, QByteArray bytes)
{
    if (!m_files.count(relative))
        m_order << relative;
    m_files[relative] = std::move(bytes);
}

bool OutputFiles::WriteAll(const QByteArray& report, QString* error) const
{
    const QString reportName = QString::fromLatin1(ReportName);
    const QStringList names = QStringList(m_order) << reportName;
    for (const QString& name : names)
        if (const std::optional<Refusal> refusal = Check(name, names)) {
            *error = refusal->what;
            return false;
        }

    Staging staging;
    QString target, reason;
    const auto cannotWrite = [&] {
        *error = QStringLiteral("cannot write %1: %2").arg(target, reason);
        return false;
    };
    for (const QString& name : names) {
        target = QDir(m_folder).filePath(name);
        if (!staging.MakeFolders(QFileInfo(target).absolutePath(), error))
            return false;
        if (!staging.Write(target, name == reportName ? report : m_files.at(name), &reason))
            return cannotWrite();
    }
    return staging.Commit(&target, &reason) || cannotWrite();
}

bool WriteWhole(const QString& file, const QByteArray& bytes, QString* reason)
{
    if (const int denied = WriteDenied(file)) {
        *reason = QString::fromLocal8Bit(std::strerror(denied));
        return false;
    }
    Staging staging;
    QString failed;
    return staging.Write(file, bytes, reason) && staging.Commit(&failed, reason);
}

} // namespace minihost
