// Root ignores permission bits, so a test running as root drops the override
// for the calling thread while it checks what an ordinary user would see.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvik_test {

class OrvikRootGuard {
public:
    OrvikRootGuard()
    {
        if (::geteuid() != 0) {
            m_active = true;
            return;
        }
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
        m_active = m_dropped;
    }
    ~OrvikRootGuard()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    OrvikRootGuard(const OrvikRootGuard&) = delete;
    OrvikRootGuard& operator=(const OrvikRootGuard&) = delete;

    // False when the checks could not be switched on; the test then cannot
    // tell anything about permissions.
    bool Active() const { return m_active; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
    bool m_active = false;
};

} // namespace orvik_test
