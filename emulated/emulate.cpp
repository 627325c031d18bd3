// Runs a program against an emulated input device that behaves like the
// kernel's evdev (whole events, complete reports, per-reader queues with
// SYN_DROPPED on overflow, ioctls answered from the present state):
//
//   quivermark_emulate [options] DEVICE-FILE -- COMMAND [ARG...]
//     --node N            the node is /dev/input/eventN (default 3)
//     --no-udev           without udev properties, as where udev classified nothing
//     --events FILE       replay an evemu events file, timed from the first open
//     --paced             the replay waits for a reader that falls behind
//                         instead of overflowing its queue, and is timed
//                         from when the reader has set its clock or read,
//                         so that nothing is dropped as the clock changes
//                         (for checking what a program makes of a known
//                         stream)
//     --flight-stick S    the moving flight stick for S seconds
//     --hold B[,B...]     with --flight-stick: hold these buttons from 0.3 s on
//     --unplug-at MS      unplug the device MS milliseconds after the first
//                         open, on the replay's clock (every event due
//                         before then is sent first): udev's "remove" goes
//                         out, and the node fails once the program has let
//                         go of it
//     --hang-up-first     with --unplug-at: the order of real hardware, the
//                         node failing first (ENODEV, poll() wakes) and
//                         udev's "remove" following once the program has
//                         met the failure
//     --ff-log FILE       at exit, write every force-feedback request the
//                         node took to FILE, one a line
//     --abs-log FILE      at exit, write every EVIOCSABS (new axis values)
//                         the node took to FILE, one a line; empty when the
//                         program changed no axis
//   quivermark_emulate --print-flight-stick S [--hold B,...]
//     writes the flight stick's events as an evemu file to standard output
//
// Exits with the program's status. The program runs under umockdev's
// preload library, so it sees only the emulated device.
#include <umockdev.h>

#include "emulatedevdevnode.h"
#include "eventscript.h"
#include "fixturedevice.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

pid_t child = -1;

const char *const Preload = "libumockdev-preload.so.0";

bool preloaded()
{
    const char *preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload");
}

void addPreload()
{
    std::string preload = Preload;
    if (const char *old = std::getenv("LD_PRELOAD"); old && *old)
        preload += std::string(" ") + old;
    setenv("LD_PRELOAD", preload.c_str(), 1);
}

void forward(int signal)
{
    if (child > 0)
        ::kill(child, signal);
}

int usage(const char *why)
{
    std::fprintf(stderr, "quivermark_emulate: %s\n"
                         "usage: quivermark_emulate [--node N] [--no-udev] [--paced] [--events FILE | --flight-stick SECONDS"
                         " [--hold B,...]] [--unplug-at MS [--hang-up-first]] [--ff-log FILE] [--abs-log FILE] DEVICE-FILE -- COMMAND [ARG...]\n"
                         "       quivermark_emulate --print-flight-stick SECONDS [--hold B,...]\n",
                 why);
    return 2;
}

std::vector<int> buttonList(const std::string &text)
{
    std::vector<int> out;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::atoi(item.c_str()));
    return out;
}

bool allClosed(const EmulatedForceFeedback &forceFeedback)
{
    int open = 0;
    for (const EmulatedForceFeedback::Request &r : forceFeedback.log())
        open += r.kind == EmulatedForceFeedback::Request::Kind::Open   ? 1
                : r.kind == EmulatedForceFeedback::Request::Kind::Close ? -1
                                                                         : 0;
    return open <= 0;
}

} // namespace

int main(int argc, char **argv)
{
    int node = 3;
    bool withUdev = true;
    bool paced = false;
    int unplugAt = -1;
    bool hangUpFirst = false;
    std::string device, eventsFile, ffLog, absLog;
    int flightSeconds = -1;
    bool print = false;
    std::vector<int> hold;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--no-udev") {
            withUdev = false;
        } else if (arg == "--paced") {
            paced = true;
        } else if (arg == "--hang-up-first") {
            hangUpFirst = true;
        } else if (arg == "--node" || arg == "--events" || arg == "--flight-stick" || arg == "--hold"
                   || arg == "--print-flight-stick" || arg == "--unplug-at" || arg == "--ff-log"
                   || arg == "--abs-log") {
            const char *v = value();
            if (!v)
                return usage((arg + " needs a value").c_str());
            if (arg == "--node")
                node = std::atoi(v);
            else if (arg == "--events")
                eventsFile = v;
            else if (arg == "--hold")
                hold = buttonList(v);
            else if (arg == "--ff-log")
                ffLog = v;
            else if (arg == "--abs-log")
                absLog = v;
            else if (arg == "--unplug-at")
                unplugAt = std::atoi(v);
            else
                flightSeconds = std::atoi(v), print = arg == "--print-flight-stick";
        } else if (device.empty() && arg.rfind("--", 0) != 0) {
            device = arg;
        } else {
            return usage(("unexpected " + arg).c_str());
        }
    }

    EventScript script;
    if (flightSeconds >= 0)
        script = flightStickMotion(flightSeconds, hold);
    if (print) {
        std::fputs(script.evemu().c_str(), stdout);
        return 0;
    }
    if (device.empty() || i >= argc)
        return usage("a device file and a command are needed");
    if (hangUpFirst && unplugAt < 0)
        return usage("--hang-up-first goes with --unplug-at");
    // umockdev sends a uevent only from a process under its preload library
    // (the device is looked up in the testbed's /sys): start again under it.
    if (unplugAt >= 0 && !preloaded()) {
        addPreload();
        execv("/proc/self/exe", argv);
        std::fprintf(stderr, "quivermark_emulate: cannot start again under %s: %s\n", Preload, std::strerror(errno));
        return 1;
    }
    if (!eventsFile.empty()) {
        std::ifstream in(eventsFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in || !EventScript::fromEvemu(text.str(), &script, &error)) {
            std::fprintf(stderr, "quivermark_emulate: %s: %s\n", eventsFile.c_str(),
                         in ? error.c_str() : "cannot be read");
            return 1;
        }
    }

    FixtureDevice description;
    std::string error;
    if (!description.load(device, &error)) {
        std::fprintf(stderr, "quivermark_emulate: %s\n", error.c_str());
        return 1;
    }
    UMockdevTestbed *testbed = umockdev_testbed_new();
    int status = 1;
    {
        EmulatedEvdevNode emulated(testbed, description, node, withUdev);
        if (!emulated.ok()) {
            std::fprintf(stderr, "quivermark_emulate: %s\n", emulated.error().c_str());
            g_object_unref(testbed);
            return 1;
        }
        emulated.setPaced(paced);
        if (unplugAt >= 0)
            emulated.unplugAt(std::chrono::milliseconds(unplugAt),
                              hangUpFirst ? EmulatedEvdevNode::UnplugOrder::HangUpFirst
                                          : EmulatedEvdevNode::UnplugOrder::UdevFirst);
        // The player also keeps the time of the unplug.
        if (!script.empty() || unplugAt >= 0)
            emulated.play(std::move(script));

        // umockdev_testbed_new() has set UMOCKDEV_DIR for us and our children.
        if (!preloaded())
            addPreload();

        std::signal(SIGINT, forward);
        std::signal(SIGTERM, forward);
        std::signal(SIGHUP, forward);
        child = fork();
        if (child == 0) {
            execvp(argv[i], argv + i);
            std::fprintf(stderr, "quivermark_emulate: cannot run %s: %s\n", argv[i], std::strerror(errno));
            _exit(127);
        }
        unsetenv("LD_PRELOAD");
        int wstatus = 0;
        while (child > 0 && waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        if (!ffLog.empty()) {
            // The node learns of a close a moment after the program has
            // gone: the log is complete once every open has its close.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!allClosed(emulated.forceFeedback()) && std::chrono::steady_clock::now() < giveUp)
                usleep(10000);
            std::ofstream log(ffLog);
            log << emulated.forceFeedback().logText();
            if (!log) {
                std::fprintf(stderr, "quivermark_emulate: cannot write %s\n", ffLog.c_str());
                status = status ? status : 1;
            }
        }
        if (!absLog.empty()) {
            std::ofstream log(absLog);
            log << emulated.absRequestsText();
            if (!log) {
                std::fprintf(stderr, "quivermark_emulate: cannot write %s\n", absLog.c_str());
                status = status ? status : 1;
            }
        }
    }
    g_object_unref(testbed);
    return status;
}
