/*
 * Copies each argv entry unchanged into text, program name first.
 */
#include "platform/arguments.hpp"

namespace caseloom::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

}  // namespace caseloom::platform
