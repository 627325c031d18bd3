#include "recordingfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

RecordingFile::~RecordingFile()
{
    close();
}

int RecordingFile::open(const std::string &path, bool overwrite)
{
    close();
    m_path = path;
    // O_EXCL makes "does not exist yet" and "made it" one step, so that a
    // file appearing meanwhile is never written over.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    m_created = fd >= 0;
    if (fd < 0 && errno == EEXIST && overwrite)
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -errno;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -EISDIR;
    }
    m_fd = fd;
    return 0;
}

int RecordingFile::begin()
{
    if (m_fd < 0)
        return -EBADF;
    if (m_created)
        return 0;
    // A pipe or a terminal named as the file cannot be emptied, and needs
    // not be.
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && !S_ISREG(st.st_mode))
        return 0;
    return ::ftruncate(m_fd, 0) == 0 ? 0 : -errno;
}

int RecordingFile::write(std::string_view text)
{
    if (m_fd < 0)
        return -EBADF;
    // A disk that fills takes part of the text and then nothing: the file
    // goes back to where the text began, which is the end of a whole line.
    // A pipe has no place to go back to (-1).
    const off_t start = ::lseek(m_fd, 0, SEEK_CUR);
    while (!text.empty()) {
        const ssize_t n = ::write(m_fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = -errno;
            if (start >= 0 && ::ftruncate(m_fd, start) == 0)
                ::lseek(m_fd, start, SEEK_SET);
            return error;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

void RecordingFile::close(bool discard)
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    if (discard && m_created)
        ::unlink(m_path.c_str());
    m_created = false;
}

std::string RecordingFile::errorText(const std::string &path, int error)
{
    if (error == -EEXIST)
        return path + " exists already: give --force to write over it, or choose another file";
    return "cannot write " + path + ": " + std::strerror(-error);
}
