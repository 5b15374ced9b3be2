/*
 * Implements reading and appending the log file on POSIX with raw descriptors. Both go through
 * open_plain_file, so a link, a FIFO or any other non-regular file at the log's name is refused
 * before a byte moves. read_log_file reports a missing file as absent, which lets set_up_log start
 * counting at zero; every other failure reaches the caller as failed.
 */
#include "log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace {

// Opens without following a symbolic link and without blocking on a FIFO,
// then insists on a plain file: the log sits in a shared temporary folder.
int open_plain_file(const QString& path, int flags) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close so the caller sees a definite code that is not ENOENT, and read_log_file
        // reports a refused file as failed rather than absent.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

log_read read_log_file(const QString& path, QByteArray& bytes) {
    const int fd = open_plain_file(path, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT ? log_read::absent : log_read::failed;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error abandons the whole read instead of
        // returning partial bytes.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return log_read::failed;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return log_read::ok;
}

bool append_log_file(const QString& path, const QByteArray& bytes) {
    const int fd = open_plain_file(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes ends the loop like an error, since it would otherwise loop
        // forever; left then stays positive and the result is false.
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
    // close is still called and checked, so an error it reports also makes the append fail.
    return ::close(fd) == 0 && left == 0;
}
