// Runs a program against an emulated device (umockdev) whose events come
// from an evemu file, handed over the way the kernel does it: each report
// (the events up to and including SYN_REPORT) in one write, at its time
// from the start of the file, with the file's timestamps.
//
// The device node is a pipe here, not umockdev's pty: a pty moves what is
// written to its reader's side a little later and cuts it at 4096 bytes,
// so on a busy machine it hands a slow reader half an event and tears the
// stream; a pipe hands over whole writes. A report waits while more than
// MaxUnread bytes lie unread (about the kernel's queue for a joystick) and
// is never dropped; a writer that fell behind goes on at the file's pace
// rather than hurrying. The stream starts once the program has opened the
// node.
//   quivermark_stream DEVICE-FILE EVENTS-FILE -- PROGRAM [ARGS...]
// The device is /dev/input/event3. Exits with the program's status, 77
// when umockdev cannot be set up.
#include <umockdev.h>

#include "fixturedevice.h"

#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int EventNumber = 3;
constexpr int MaxUnread = 3072;

struct Frame {
    long long offsetUs; // from the file's first event
    std::vector<input_event> events;
};

// "E: SECONDS.MICROSECONDS TYPE CODE VALUE", type and code in hex.
bool readEvents(const std::string &path, std::vector<Frame> *frames)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    Frame frame{};
    long long first = -1;
    while (std::getline(in, line)) {
        if (line.rfind("E:", 0) != 0)
            continue;
        std::istringstream words(line.substr(2));
        std::string time, type, code;
        int value = 0;
        if (!(words >> time >> type >> code >> value))
            return false;
        const std::size_t dot = time.find('.');
        const long long sec = std::stoll(time.substr(0, dot));
        const long long usec = dot == std::string::npos ? 0 : std::stoll(time.substr(dot + 1), nullptr, 10);
        const long long us = sec * 1000000 + usec;
        if (first < 0)
            first = us;
        input_event e{};
        e.input_event_sec = sec;
        e.input_event_usec = usec;
        e.type = static_cast<std::uint16_t>(std::stoul(type, nullptr, 16));
        e.code = static_cast<std::uint16_t>(std::stoul(code, nullptr, 16));
        e.value = value;
        if (frame.events.empty())
            frame.offsetUs = us - first;
        frame.events.push_back(e);
        if (e.type == EV_SYN && e.code == SYN_REPORT) {
            frames->push_back(std::move(frame));
            frame = {};
        }
    }
    if (!frame.events.empty())
        frames->push_back(std::move(frame));
    return true;
}

int unread(int probe)
{
    int n = 0;
    return ioctl(probe, FIONREAD, &n) == 0 ? n : 0;
}

bool exited(pid_t child, int *status)
{
    return waitpid(child, status, WNOHANG) == child;
}

// Whether process pid has path open.
bool holds(pid_t pid, const std::string &path)
{
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR *fds = opendir(dir.c_str());
    if (!fds)
        return false;
    bool found = false;
    char target[512];
    while (const dirent *entry = readdir(fds)) {
        const ssize_t n = readlink((dir + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, std::size_t(n)) == path)
            found = true;
    }
    closedir(fds);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: %s DEVICE-FILE EVENTS-FILE -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    FixtureDevice device;
    std::string error;
    if (!device.load(argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::vector<Frame> frames;
    if (!readEvents(argv[2], &frames)) {
        std::fprintf(stderr, "%s: cannot be read as events\n", argv[2]);
        return 2;
    }

    UMockdevTestbed *testbed = umockdev_testbed_new();
    const std::string root = umockdev_testbed_get_root_dir(testbed);
    const std::string devnode = FixtureDevice::devnode(EventNumber);
    const std::string ioctlFile = root + "/stick.ioctl";
    std::ofstream(ioctlFile) << device.ioctlText(EventNumber);
    GError *gerror = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, device.umockdevText(EventNumber).c_str(), &gerror)
        || !umockdev_testbed_load_ioctl(testbed, devnode.c_str(), ioctlFile.c_str(), &gerror)) {
        std::fprintf(stderr, "SKIP: umockdev: %s\n", gerror ? gerror->message : "?");
        return 77;
    }
    const std::string node = root + devnode;
    // Read and write: the pipe stays open for the program, which never
    // meets the end of it. This end only writes.
    const int deviceEnd = unlink(node.c_str()) == 0 && mkfifo(node.c_str(), 0600) == 0
                              ? open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)
                              : -1;
    if (deviceEnd < 0) {
        std::fprintf(stderr, "SKIP: no pipe for %s: %s\n", node.c_str(), std::strerror(errno));
        return 77;
    }

    const pid_t child = fork();
    if (child == 0) {
        setenv("UMOCKDEV_DIR", root.c_str(), 1);
        const char *preload = std::getenv("LD_PRELOAD");
        const std::string libs = std::string("libumockdev-preload.so.0") + (preload ? std::string(" ") + preload : "");
        setenv("LD_PRELOAD", libs.c_str(), 1);
        execvp(argv[4], argv + 4);
        std::perror(argv[4]);
        _exit(127);
    }

    int status = 0;
    bool done = false;
    while (!(done = exited(child, &status)) && !holds(child, node))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < frames.size() && !done; ++i) {
        const Frame &frame = frames[i];
        const auto due = start + std::chrono::microseconds(frame.offsetUs);
        const auto now = std::chrono::steady_clock::now();
        if (now > due + std::chrono::milliseconds(2))
            start += now - due; // late: go on from here at the file's pace
        else
            std::this_thread::sleep_until(due);
        const auto *bytes = reinterpret_cast<const char *>(frame.events.data());
        const std::size_t size = frame.events.size() * sizeof(input_event);
        while (!(done = exited(child, &status)) && unread(deviceEnd) + int(size) > MaxUnread)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (done)
            break;
        for (std::size_t off = 0; off < size;) {
            const ssize_t n = write(deviceEnd, bytes + off, size - off);
            if (n > 0)
                off += std::size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
        }
    }
    if (!done)
        waitpid(child, &status, 0);
    g_object_unref(testbed);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
