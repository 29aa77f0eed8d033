// arcwing-replay: runs the game headlessly from an input script and prints what happened.
#include <iostream>
#include <string_view>

#include "arcade/data_dir.h"
#include "headless.h"
#include "os/os.h"

int main(int argc, char** argv) {
    // Dumps are compared byte for byte with other systems' runners: no CRLF on Windows.
    arcwing::binaryStandardOutput();
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << arcwing::kHeadlessUsage;
            return 0;
        }
    }
    arcwing::HeadlessOptions options;
    std::string error;
    if (!arcwing::parseHeadlessArgs(argc, argv, options, error)) {
        std::cerr << "arcwing-replay: " << error << "\n" << arcwing::kHeadlessUsage;
        return 2;
    }
    if (options.assetDir.empty()) {
        const arcwing::DataDirResult found = arcwing::findDataDir(
            arcwing::runningProgramPlaces(std::string(), ARCWING_BUILD_DATA_RELATIVE));
        if (!found.found()) {
            std::cerr << arcwing::describeFailedSearch("arcwing-replay", found);
            return 1;
        }
        options.assetDir = found.dir;
    }
    std::ios::sync_with_stdio(false);
    return arcwing::runHeadless(options, std::cout, std::cerr);
}
