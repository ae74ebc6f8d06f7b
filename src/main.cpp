/*
 * Entry point that only calls caseloom::run; return 0 is reached only if run returns.
 */
#include "src/run.hpp"

int main() {
    caseloom::run();
    return 0;
}
