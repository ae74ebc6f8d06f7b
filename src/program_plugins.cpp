/*
 * Builds the list of plug-ins for the shell builder, each from its default factory, in the fixed
 * order in which run_with adds them.
 */
#include "src/program_plugins.hpp"

namespace caseloom {

std::vector<shell::services::Plugin> program_plugins() {
    namespace services = shell::services;
    std::vector<services::Plugin> plugins;
    plugins.push_back(services::opener_plugin());
    plugins.push_back(services::shell_plugin());
    plugins.push_back(services::dialog_plugin());
    plugins.push_back(services::fs_plugin());
    plugins.push_back(services::process_plugin());
    plugins.push_back(services::os_plugin());  // gathers the system's facts as it is built
    return plugins;
}

}  // namespace caseloom
