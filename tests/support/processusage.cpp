/*
 * Counts descriptors by walking /proc/self/fd and reading where each link points, and takes
 * resident memory from /proc/self/status. To leave umockdev out, the inodes of its sockets are
 * gathered first and each link is then matched against them. Nothing is cached, so every call sees
 * the process as it is.
 */
#include "processusage.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The inodes of umockdev's ioctl sockets, as /proc/self/fd names them.
std::set<std::string> umockdevSockets()
{
    std::set<std::string> sockets;
    std::ifstream unixSockets("/proc/net/unix");
    for (std::string line; std::getline(unixSockets, line);) {
        std::istringstream fields(line);
        std::string slot, refs, protocol, flags, type, state, inode, path;
        // A socket without a path yields seven fields, so the read fails and the line is passed
        // over. Inode 4711 becomes "socket:[4711]", the text readlink() gives for such a
        // descriptor.
        if (fields >> slot >> refs >> protocol >> flags >> type >> state >> inode >> path
            && path.find("/ioctl/dev/") != std::string::npos)
            sockets.insert("socket:[" + inode + "]");
    }
    return sockets;
}

} // namespace

int openFds(UmockdevFds umockdev)
{
    const std::set<std::string> sockets =
        umockdev == UmockdevFds::LeftOut ? umockdevSockets() : std::set<std::string>{};
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            if (umockdev == UmockdevFds::LeftOut) {
                char target[256] = {};
                const std::string link = std::string("/proc/self/fd/") + entry->d_name;
                // When readlink() fails, as it does for "." and "..", the entry still counts. The
                // zeroed buffer, read one byte short, keeps the target terminated.
                if (readlink(link.c_str(), target, sizeof target - 1) > 0
                    && (std::strcmp(target, "/dev/ptmx") == 0 || sockets.count(target)))
                    continue;
            }
            ++count;
        }
        closedir(dir);
    }
    return count;
}

int openFdsOn(const char *path)
{
    char target[PATH_MAX] = {};
    // The links in /proc name resolved paths, so path is resolved too before comparing. One that
    // cannot be resolved gives -1, not 0.
    if (!realpath(path, target))
        return -1;
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            char linked[PATH_MAX] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(link.c_str(), linked, sizeof linked - 1) > 0 && std::strcmp(linked, target) == 0)
                ++count;
        }
        closedir(dir);
    }
    return count;
}

long rssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        // Drops the rest of the line, so that the next word read is a key again.
        status.ignore(1 << 10, '\n');
    }
    return -1;
}
