/*
 * Puts a node's stored facts into words, for a table and for a single error line. reason() and
 * fix() supply the error text and the advice, verdictText() and unreadableLine() combine them, and
 * formatNodeList() sets the results in columns. Nothing is cached: each call reads the fields as
 * they stand, with error expected as a positive errno.
 */
#include "nodestatus.h"

#include "devicedescription.h"
#include "devicetext.h"
#include "joystickdevices.h"

#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

const char *const InputAccessFix = "join the input group (sudo usermod -aG input \"$USER\", then log in again), "
                                   "or use a local desktop session, where logind grants access (uaccess)";

namespace {

bool permissionError(int error)
{
    return error == EACCES || error == EPERM;
}

// Columns a text takes in a terminal, taken as one per character.
std::size_t columns(const std::string &text)
{
    // Counts the bytes that start a UTF-8 character, so padding follows characters and not bytes.
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

std::string shownName(const NodeStatus &node)
{
    // The name is made printable first, so the quotes added here are not part of what gets
    // converted.
    return node.name.empty() ? std::string("-") : '"' + DeviceText::printable(node.name) + '"';
}

} // namespace

std::string NodeStatus::bus() const
{
    return idKnown ? DeviceDescription::busName(bustype) : "-";
}

std::string NodeStatus::vendorProduct() const
{
    // The ids start at 0, so without this test an unknown node would show as "0000:0000".
    if (!idKnown)
        return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendor, product);
    return text;
}

std::string NodeStatus::verdictText() const
{
    switch (verdict) {
    case Verdict::Joystick:
        return "ok";
    case Verdict::NotJoystick:
        return "not a joystick";
    case Verdict::NoFreeId:
        return "all " + std::to_string(JoystickDevices::IdCount) + " IDs taken";
    case Verdict::Unreadable:
        break;
    }
    // The same test decides whether fix() has text, so advice always follows the colon here.
    if (permissionError(error))
        return "permission denied: " + fix();
    return "cannot be read: " + reason();
}

std::string NodeStatus::unreadableLine() const
{
    std::string line = udevJoystick ? "cannot read joystick " : "cannot read ";
    line += devnode + " " + shownName(*this) + ": " + reason();
    // Other errors have no advice, and the line then ends with the system's reason.
    if (!fix().empty())
        line += "; to fix, " + fix();
    return line;
}

std::string NodeStatus::reason() const
{
    return std::strerror(error);
}

std::string NodeStatus::fix() const
{
    return permissionError(error) ? InputAccessFix : "";
}

std::string formatNodeList(const std::vector<NodeStatus> &nodes)
{
    struct Row {
        std::string cells[6];
    };
    std::vector<Row> rows;
    std::size_t widths[6] = {};
    for (const NodeStatus &node : nodes) {
        Row row{{node.id >= 0 ? std::to_string(node.id) : "-", node.devnode, shownName(node), node.vendorProduct(),
                 node.bus(), node.verdictText()}};
        // Widths must be final before any row is written, hence one pass to measure and a second
        // to print.
        for (int i = 0; i < 5; ++i)
            widths[i] = std::max(widths[i], columns(row.cells[i]));
        rows.push_back(std::move(row));
    }
    std::string out;
    for (const Row &row : rows) {
        for (int i = 0; i < 5; ++i) {
            out += row.cells[i];
            // Even the widest cell keeps two spaces after it, so neighbouring columns never touch.
            out.append(widths[i] - columns(row.cells[i]) + 2, ' ');
        }
        out += row.cells[5] + '\n';
    }
    return out;
}
