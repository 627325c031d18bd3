/*
 * Reads the capability sets, changes two effective bits and writes the sets back; the permitted
 * set stays as it was, which is what lets the destructor raise the bits again.
 */
#include "withoutdacoverride.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

bool setDacOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads the capabilities over two 32-bit words: CAP_DAC_OVERRIDE, number 1, is bit
    // 1 of data[0].
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        if (on)
            data[cap / 32].effective |= 1u << (cap % 32);
        else
            data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    return syscall(SYS_capset, &header, data) == 0;
}

WithoutDacOverride::WithoutDacOverride() : m_root(geteuid() == 0)
{
    m_ok = !m_root || setDacOverride(false);
}

WithoutDacOverride::~WithoutDacOverride()
{
    if (m_root)
        setDacOverride(true);
}
