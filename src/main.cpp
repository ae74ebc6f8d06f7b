#include "lib.hpp"

int main() {
    caseloom::run();
    return 0;
}
