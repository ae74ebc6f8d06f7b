#pragma once
// The six plug-ins the program adds to the shell, in the order they are added.
#include "shell/services/plugin.hpp"

#include <vector>

namespace caseloom {

// opener, shell, dialog, fs, process, os: each built with its defaults, in that order.
std::vector<shell::services::Plugin> program_plugins();

}  // namespace caseloom
