// Writes the umockdev files for a hand-written device, for umockdev-run:
//   quivermark_fixture DEVICE-FILE EVENT-NUMBER OUT-PREFIX
// makes OUT-PREFIX.umockdev and OUT-PREFIX.ioctl for /dev/input/eventN.
#include "fixturedevice.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DEVICE-FILE EVENT-NUMBER OUT-PREFIX\n", argv[0]);
        return 2;
    }
    FixtureDevice device;
    std::string error;
    if (!device.load(argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int number = std::atoi(argv[2]);
    const std::string prefix = argv[3];
    std::ofstream(prefix + ".umockdev") << device.umockdevText(number);
    std::ofstream(prefix + ".ioctl") << device.ioctlText(number);
    return 0;
}
