#include "InputFiles.h"

#include "Descriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace minihost {
namespace {

[[noreturn]] void Refuse(const QString& file, const std::string& why)
{
    throw std::runtime_error("cannot read " + file.toStdString() + ": " + why);
}

[[noreturn]] void RefuseErrno(const QString& file) { Refuse(file, std::strerror(errno)); }

/// Empty for a regular file, otherwise what the file is instead.
std::string NotRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode))
        return "it is a pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

std::string Size(qint64 bytes)
{
    const qint64 mib = qint64(1) << 20;
    return bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB" : std::to_string(bytes) + " bytes";
}

} // namespace

QByteArray ReadInputFile(const QString& file, qint64 maxBytes)
{
    const QByteArray path = QFile::encodeName(file);
    // Looked at before opening: opening a pipe waits for a writer, and opening a device may
    // do something of its own.
    struct stat before;
    if (::stat(path.constData(), &before) != 0)
        RefuseErrno(file);
    if (const std::string why = NotRegular(before.st_mode); !why.empty())
        Refuse(file, why);

    // Non-blocking and checked again once open, in case the name now leads somewhere else.
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0)
        RefuseErrno(file);
    struct stat opened;
    if (::fstat(fd.Get(), &opened) != 0)
        RefuseErrno(file);
    if (const std::string why = NotRegular(opened.st_mode); !why.empty())
        Refuse(file, why);
    if (opened.st_size > maxBytes)
        Refuse(file,
               "it holds " + std::to_string(opened.st_size) + " bytes, over the limit of " + Size(maxBytes));

    // Read to the end, which may lie past the size seen if the file is growing.
    QByteArray bytes;
    bytes.resize(int(opened.st_size));
    qint64 length = 0;
    for (;;) {
        if (length == bytes.size()) {
            if (length > maxBytes)
                Refuse(file, "it grew past the limit of " + Size(maxBytes) + " while being read");
            bytes.resize(int(std::min<qint64>(maxBytes + 1, std::max<qint64>(2 * length, 4096))));
        }
        const ssize_t got = ::read(fd.Get(), bytes.data() + length, std::size_t(bytes.size() - length));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            RefuseErrno(file);
        }
        if (got == 0)
            break;
        length += got;
    }
    bytes.resize(int(length));
    return bytes;
}

} // namespace minihost
