/*
 * Tells how a file was last opened by comparing what /proc shows now with what it showed before.
 * look() collects the descriptors open on the path as process, number and access mode; opened()
 * and closed() hand that set to remember(), which keeps it in m_seen for the next comparison. Both
 * start with this process and walk its children when that gives no answer. The result depends on
 * opened() being called soon after the open, while the descriptor still exists.
 */
#include "opendescriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Every process below root, root included, by the parents /proc gives
// (/proc/PID/task/TID/children is not in every kernel).
std::vector<pid_t> processTree(pid_t root)
{
    // Parent to child, filled in one pass over /proc, so that the tree below can be built without
    // reading any process twice.
    std::multimap<pid_t, pid_t> children;
    if (DIR *dir = opendir("/proc")) {
        while (const dirent *entry = readdir(dir)) {
            char *end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            // Names such as "self" or "meminfo" leave unread characters behind and are passed
            // over; a process directory is digits to the end.
            if (*end != '\0' || pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            if (!std::getline(stat, line))
                continue; // gone meanwhile
            // The name in parentheses may hold spaces and parentheses.
            const auto close = line.rfind(')');
            if (close == std::string::npos)
                continue;
            // Behind the last parenthesis come the state and then the parent: "42 (a) b) S 7 ..."
            // leaves " S 7 ...", which gives parent 7.
            std::istringstream rest(line.substr(close + 1));
            std::string state;
            long parent = 0;
            if (rest >> state >> parent)
                children.emplace(static_cast<pid_t>(parent), static_cast<pid_t>(pid));
        }
        closedir(dir);
    }
    // The vector is both result and work list: children found are appended and visited later in
    // the same loop. It goes by index because push_back may move the elements and invalidate
    // iterators.
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const auto [from, to] = children.equal_range(tree[i]);
        for (auto it = from; it != to; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

// fdinfo holds pairs of key and value, with the flags in octal: "0100002" masked with O_ACCMODE
// gives 2, which is O_RDWR. Returns -1 when the entry cannot be read or has no flags, since 0
// already means O_RDONLY.
int accessMode(pid_t pid, const std::string &fd)
{
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
    std::string key, value;
    while (info >> key >> value)
        if (key == "flags:")
            return static_cast<int>(std::strtol(value.c_str(), nullptr, 8)) & O_ACCMODE;
    return -1;
}

} // namespace

OpenDescriptors::OpenDescriptors(std::string path, int ownFd) : m_path(std::move(path)), m_ownFd(ownFd)
{
}

const char *OpenDescriptors::name(Access access)
{
    switch (access) {
    case Access::Read: return "read";
    case Access::Write: return "write";
    case Access::ReadWrite: return "read-write";
    case Access::Unknown: break;
    }
    return "unknown";
}

std::set<OpenDescriptors::Descriptor> OpenDescriptors::look(bool children) const
{
    const pid_t self = getpid();
    std::set<Descriptor> found;
    for (pid_t pid : children ? processTree(self) : std::vector<pid_t>{self}) {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        DIR *dir = opendir(fds.c_str());
        if (!dir)
            continue; // gone, or not ours to look at
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            char target[PATH_MAX] = {};
            const std::string link = fds + "/" + entry->d_name;
            // readlink() writes no terminating null; the zeroed buffer and the byte held back
            // supply it for the comparison.
            if (readlink(link.c_str(), target, sizeof target - 1) <= 0 || m_path != target)
                continue;
            const int fd = std::atoi(entry->d_name);
            // The number is excluded in this process alone: a child's descriptor with the same
            // number is an open of its own.
            if (pid == self && fd == m_ownFd)
                continue;
            // A descriptor closed since readlink() has no mode any more and is left out.
            if (const int mode = accessMode(pid, entry->d_name); mode >= 0)
                found.emplace(pid, fd, mode);
        }
        closedir(dir);
    }
    return found;
}

void OpenDescriptors::remember(const std::set<Descriptor> &now, bool children)
{
    if (children) {
        m_seen = now;
        return;
    }
    // Only this process was looked at: what is known of others stays.
    const pid_t self = getpid();
    // Dropping this process's old entries before inserting is what forgets closed descriptors;
    // inserting alone would keep them, and a reused number would not look new.
    std::erase_if(m_seen, [self](const Descriptor &d) { return std::get<0>(d) == self; });
    m_seen.insert(now.begin(), now.end());
}

OpenDescriptors::Access OpenDescriptors::opened()
{
    // Programs under test mostly run in this process; looking through the
    // children costs a walk over every process, so only when needed.
    bool children = false;
    std::set<Descriptor> now = look(false);
    std::vector<int> modes;
    auto freshModes = [&] {
        modes.clear();
        // The mode is part of what is compared, so a number reopened with another mode counts as
        // new even without closed() in between.
        for (const Descriptor &d : now)
            if (!m_seen.count(d))
                modes.push_back(std::get<2>(d));
    };
    freshModes();
    if (modes.empty()) {
        children = true;
        now = look(true);
        freshModes();
    }
    // Stored before any return, so that even an ambiguous answer uses up its descriptors and they
    // don't mix with the next open.
    remember(now, children);
    if (modes.empty())
        return Access::Unknown;
    for (int mode : modes)
        if (mode != modes.front())
            return Access::Unknown;
    switch (modes.front()) {
    case O_RDONLY: return Access::Read;
    case O_WRONLY: return Access::Write;
    case O_RDWR: return Access::ReadWrite;
    }
    return Access::Unknown;
}

void OpenDescriptors::closed()
{
    const std::set<Descriptor> before = m_seen;
    remember(look(false), false);
    // Nothing of this process closed: a child did, if any has the file open.
    const pid_t self = getpid();
    // The cheap look found this process unchanged, so the walk over all processes is made if
    // m_seen holds an entry of another process that could have gone.
    if (m_seen == before
        && std::any_of(m_seen.begin(), m_seen.end(), [self](const Descriptor &d) { return std::get<0>(d) != self; }))
        remember(look(true), true);
}
