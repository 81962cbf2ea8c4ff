// A settings store for a benchmark's own configuration folder, with the
// start-up check of the default editor off: its question would wait for an
// answer nobody gives. `more` is appended as it is (further groups).
#pragma once

#include <fstream>
#include <string>

#include <sys/stat.h>

inline bool WriteQuietStore(const std::string& config_home, const std::string& more = std::string())
{
    const std::string folder = config_home + "/Orvik Lum";
    ::mkdir(folder.c_str(), 0700);
    std::ofstream out(folder + "/orvik-lum.conf", std::ios::trunc);
    out << "[Preferences]\nCheckIfDefaultEditor=0\n" << more;
    return static_cast<bool>(out.flush());
}
