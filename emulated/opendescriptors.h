#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <tuple>

// The descriptors open on one file in this process and its children, and
// how each was opened. An emulated node learns that a program opened it,
// but not whether for reading or for writing: this tells it, by looking
// at /proc right after the open.
class OpenDescriptors
{
public:
    enum class Access { Unknown, Read, Write, ReadWrite };

    // path as /proc/PID/fd names the file ("/dev/pts/3"); ownFd, a
    // descriptor of this process on it that is nobody's open. Every
    // descriptor found at the first look counts as new.
    OpenDescriptors(std::string path, int ownFd);

    // Looks again, and tells how the descriptors opened since the last look
    // were opened: Unknown when there are none, or when they differ.
    Access opened();
    // Looks again after a close, so that a descriptor number used again is
    // seen as new.
    void closed();

    static const char *name(Access access);

private:
    using Descriptor = std::tuple<pid_t, int, int>; // process, descriptor, O_ACCMODE
    std::set<Descriptor> look(bool children) const;
    void remember(const std::set<Descriptor> &now, bool children);

    std::string m_path;
    int m_ownFd;
    std::set<Descriptor> m_seen;
};
