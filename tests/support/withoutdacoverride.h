#pragma once

// Root may open any file. Tests that meet a node the user may not open (or
// may only read) drop that override for a while, so that root meets the
// node as a user does.

// Turns the effective CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH on or off,
// through the system calls themselves; false when that fails.
bool setDacOverride(bool on);

// Drops the override while it lives (nothing to drop for a user).
class WithoutDacOverride
{
public:
    WithoutDacOverride();
    ~WithoutDacOverride();
    WithoutDacOverride(const WithoutDacOverride &) = delete;
    WithoutDacOverride &operator=(const WithoutDacOverride &) = delete;

    bool ok() const { return m_ok; }

private:
    bool m_root;
    bool m_ok;
};
