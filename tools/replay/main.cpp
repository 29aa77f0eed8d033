// arcwing-replay: runs the game headlessly from an input script and prints what happened.
#include <iostream>
#include <string_view>

#include "arcade/data_dir.h"
#include "headless.h"
#include "verify.h"

namespace {

// Fills an empty asset folder from the usual places; false (after saying so) when none has it.
bool findAssets(std::string& dir) {
    // A folder named on the command line is kept as given, without a check here; the search runs
    // when dir is empty.
    if (!dir.empty()) {
        return true;
    }
    const arcwing::DataDirResult found = arcwing::findDataDir(
        arcwing::runningProgramPlaces(std::string(), ARCWING_BUILD_DATA_RELATIVE));
    if (!found.found()) {
        std::cerr << arcwing::describeFailedSearch("arcwing-replay", found);
        return false;
    }
    dir = found.dir;
    return true;
}

}  // namespace

// Scans the arguments twice: once for help and the mode, then in that mode's own parser. Exit
// status 2 means bad arguments and 1 means no asset folder; otherwise the status comes from the
// chosen runner.
int main(int argc, char** argv) {
    bool verify = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << arcwing::kHeadlessUsage << arcwing::kVerifyUsage;
            return 0;
        }
        // The word counts at any position, so --verify need not come first.
        verify = verify || std::string_view(argv[i]) == "--verify";
    }
    std::string error;
    if (verify) {
        arcwing::VerifyOptions options;
        if (!arcwing::parseVerifyArgs(argc, argv, options, error)) {
            std::cerr << "arcwing-replay: " << error << "\n" << arcwing::kVerifyUsage;
            return 2;
        }
        // Set after parsing, because parseVerifyArgs resets the whole options object and would
        // wipe it.
        options.runnerVersion = ARCWING_VERSION;
        return findAssets(options.assetDir) ? arcwing::runVerify(options, std::cout, std::cerr) : 1;
    }
    arcwing::HeadlessOptions options;
    if (!arcwing::parseHeadlessArgs(argc, argv, options, error)) {
        std::cerr << "arcwing-replay: " << error << "\n" << arcwing::kHeadlessUsage;
        return 2;
    }
    if (!findAssets(options.assetDir)) {
        return 1;
    }
    // Comes before the first write to std::cout, since changing this after output has begun is
    // implementation-defined.
    std::ios::sync_with_stdio(false);
    return arcwing::runHeadless(options, std::cout, std::cerr);
}
