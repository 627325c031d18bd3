/*
 * Turns the error number from a failed open into a record the user can act on: the system's text
 * for it plus advice chosen by its value.
 */
#include "nodeproblem.h"

#include <cerrno>
#include <cstring>

namespace {

std::string fixFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "You may not read it. Join the input group (sudo usermod -aG input \"$USER\") and log in "
               "again, or use a desktop session, where udev gives the user at the seat access.";
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "The device has gone. Plug it in again.";
    case EMFILE:
    case ENFILE:
        return "Too many files are open. Close other programs and try again.";
    default:
        return "Unplug the device and plug it in again; the kernel log (sudo dmesg) may say more.";
    }
}

} // namespace

NodeProblem NodeProblem::diagnose(const std::string &devnode, const std::string &name, int error)
{
    // Either sign is accepted: -13 and 13 both reach strerror and fixFor as 13.
    const int code = error < 0 ? -error : error;
    return {devnode, name, std::strerror(code), fixFor(code)};
}
