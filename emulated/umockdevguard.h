#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Tests of emulated nodes need umockdev's preload library in the process;
// without it they would read the machine's real devices. ctest counts exit
// status 77 as skipped.
inline void skipUnlessUnderUmockdev()
{
    // umockdev_in_mock_environment() only answers once a testbed exists.
    const char *preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "umockdev-preload")) {
        std::fprintf(stderr, "SKIP: not running under umockdev-wrapper\n");
        std::exit(77);
    }
}
