/*
 * Renders the facts about input nodes as text: single fields, one line for a node that cannot be
 * read, and an aligned table of many nodes. The table takes its cells from the same methods, so
 * rewording one of them also changes its column. The stored error goes to strerror and to the
 * permission test without a sign change, so both expect a positive errno.
 */
#include "nodereport.h"

#include "devicetext.h"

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
    // Skips UTF-8 continuation bytes (binary 10xxxxxx): "é" is two bytes but counts as one column,
    // where size() would leave its row a space short.
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

std::string shownName(const NodeReport &node)
{
    // The quotes tell a device really named "-" from one without a name, which gets a bare dash.
    return node.name.empty() ? std::string("-") : '"' + DeviceText::printable(node.name) + '"';
}

} // namespace

std::string NodeReport::bus() const
{
    if (!idKnown)
        return "-";
    switch (bustype) {
    case BUS_PCI: return "pci";
    case BUS_USB: return "usb";
    case BUS_HIL: return "hil";
    case BUS_BLUETOOTH: return "bluetooth";
    case BUS_VIRTUAL: return "virtual";
    case BUS_ISA: return "isa";
    case BUS_I8042: return "i8042";
    case BUS_RS232: return "rs232";
    case BUS_GAMEPORT: return "gameport";
    case BUS_PARPORT: return "parport";
    case BUS_I2C: return "i2c";
    case BUS_HOST: return "host";
    case BUS_SPI: return "spi";
    }
    // A bus type outside the list keeps its number, in at least two hex digits: 5 would read "bus
    // 0x05".
    char text[16];
    std::snprintf(text, sizeof text, "bus 0x%02x", bustype);
    return text;
}

std::string NodeReport::vendorProduct() const
{
    if (!idKnown)
        return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendor, product);
    return text;
}

std::string NodeReport::status() const
{
    switch (verdict) {
    case Verdict::Joystick:
        return "ok";
    case Verdict::NotJoystick:
        return "not a joystick";
    case Verdict::NoFreeId:
        return "all 16 IDs taken";
    case Verdict::Unreadable:
        // Leaves the switch so that the errno picks the wording below.
        break;
    }
    if (permissionError(error))
        return std::string("permission denied: ") + InputAccessFix;
    return std::string("cannot be read: ") + std::strerror(error);
}

std::string NodeReport::unreadableLine() const
{
    std::string line = udevJoystick ? "cannot read joystick " : "cannot read ";
    line += devnode + " " + shownName(*this) + ": " + std::strerror(error);
    if (permissionError(error))
        line += std::string("; to fix, ") + InputAccessFix;
    return line;
}

std::string formatNodeList(const std::vector<NodeReport> &nodes)
{
    struct Row {
        std::string cells[6];
    };
    std::vector<Row> rows;
    std::size_t widths[6] = {};
    for (const NodeReport &node : nodes) {
        Row row{{node.id >= 0 ? std::to_string(node.id) : "-", node.devnode, shownName(node), node.vendorProduct(),
                 node.bus(), node.status()}};
        // The sixth cell is not measured, as nothing follows it that would need aligning.
        for (int i = 0; i < 5; ++i)
            widths[i] = std::max(widths[i], columns(row.cells[i]));
        rows.push_back(std::move(row));
    }
    std::string out;
    for (const Row &row : rows) {
        for (int i = 0; i < 5; ++i) {
            out += row.cells[i];
            // The width is the maximum over these same cells, so the unsigned subtraction cannot
            // wrap. A 3-column cell in a 5-column field gets 2 + 2 = 4 spaces.
            out.append(widths[i] - columns(row.cells[i]) + 2, ' ');
        }
        out += row.cells[5] + '\n';
    }
    return out;
}
