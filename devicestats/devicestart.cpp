#include "devicestart.h"

#include <linux/input-event-codes.h>

namespace {

// Those of list whose code is below count, each code once, in their order.
template<typename T>
std::vector<T> kept(const std::vector<T> &list, unsigned count)
{
    std::vector<T> out;
    std::vector<bool> seen(count);
    for (const T &item : list) {
        if (item.code >= count || seen[item.code])
            continue;
        seen[item.code] = true;
        out.push_back(item);
    }
    return out;
}

} // namespace

DeviceStart::DeviceStart(const std::vector<Axis> &axes, const std::vector<Button> &buttons)
    : m_axes(kept(axes, ABS_CNT)), m_buttons(kept(buttons, KEY_CNT))
{
}
