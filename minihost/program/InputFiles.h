#pragma once
// Reading the files a user hands the host (scenario meshes, imported OBJ files): regular files
// of a bounded size only, so that a pipe cannot stall the host and a device cannot fill memory.

#include <QByteArray>
#include <QString>

namespace minihost {

/// The whole content of file. Links are followed. Throws std::runtime_error, starting
/// "cannot read FILE: ", when file cannot be opened or read, is not a regular file (a folder,
/// pipe, device or socket, which are never opened for reading), or holds more than maxBytes.
/// maxBytes is at least 0 and below 1 GiB.
QByteArray ReadInputFile(const QString& file, qint64 maxBytes);

} // namespace minihost
