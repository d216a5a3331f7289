#pragma once
// An open file of the system's own interface, closed once its owner is done with it.

#include <unistd.h>

namespace minihost {

class Descriptor {
  public:
    /// Owns fd, an open descriptor or a negative number for none.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_fd; }

    /// Closes the descriptor now. Returns false, with errno set, when the system reports an
    /// error in closing it (such as a write that failed late); it is closed either way.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int m_fd;
};

} // namespace minihost
