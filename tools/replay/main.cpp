// arcwing-replay: runs the game headlessly from an input script and prints what happened.
#include <iostream>

#include "headless.h"

int main(int argc, char** argv) {
    arcwing::HeadlessOptions options;
    std::string error;
    if (!arcwing::parseHeadlessArgs(argc, argv, options, error)) {
        std::cerr << "arcwing-replay: " << error << "\n" << arcwing::kHeadlessUsage;
        return 2;
    }
    std::ios::sync_with_stdio(false);
    return arcwing::runHeadless(options, std::cout, std::cerr);
}
