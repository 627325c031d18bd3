#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QCommandLineParser;

// The command-line options of the device details:
//   --details                            open the details window at start
//   --report ID [--seconds N] [--json]   print the details of joystick ID
//                                        after reading it N seconds
struct DetailsOptions {
    bool details = false;
    std::optional<std::uint32_t> reportId;
    double seconds = 5;
    bool json = false;

    static constexpr std::uint32_t MaxId = 16;
    static constexpr double MaxSeconds = 86400;

    // Adds the options to parser.
    static void add(QCommandLineParser &parser);
    // Reads them from a parser that has parsed the arguments. False, with
    // the reason in *error, when a value or a combination is wrong.
    static bool read(const QCommandLineParser &parser, DetailsOptions *options, QString *error);
};
