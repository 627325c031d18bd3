#pragma once

#include <string>

// Why a joystick node cannot be read, and what to do about it.
struct NodeProblem {
    std::string devnode;
    std::string name;   // the device's name, may be empty
    std::string reason; // the system's error text
    std::string fix;

    // error is the negative errno that opening devnode met.
    static NodeProblem diagnose(const std::string &devnode, const std::string &name, int error);
};
