// The generator writes byte-identical files every run: two runs into fresh
// folders must agree file for file, and agree with the build's own tree.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

void listFiles(const std::string& root, const std::string& rel, std::set<std::string>& out) {
    DIR* d = opendir((root + "/" + rel).c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == ".stamp")
            continue;
        std::string sub = rel.empty() ? name : rel + "/" + name;
        struct stat st {};
        if (stat((root + "/" + sub).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            listFiles(root, sub, out);
        else
            out.insert(sub);
    }
    closedir(d);
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string freshDir(const char* tag) {
    std::string tmpl = std::string(::testing::TempDir()) + "arcwing-assets-" + tag + "-XXXXXX";
    std::string dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
    return dir;
}

int run(const std::string& dir) {
    std::string cmd = std::string(ARCWING_ASSETGEN) + " \"" + dir + "\"";
    return std::system(cmd.c_str());
}

TEST(AssetDeterminism, TwoRunsWriteIdenticalFiles) {
    std::string a = freshDir("a"), b = freshDir("b");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(run(a), 0);
    ASSERT_EQ(run(b), 0);
    std::set<std::string> filesA, filesB, built;
    listFiles(a, "", filesA);
    listFiles(b, "", filesB);
    listFiles(ARCWING_ASSET_DIR, "", built);
    ASSERT_EQ(filesA, filesB);
    // The build copies the attract mode's demonstration game in beside the generated files.
    EXPECT_EQ(built.erase("arcade/demo.input"), 1u);
    EXPECT_EQ(filesA, built) << "the build's asset tree is stale";
    // 8 fonts, 15 sprites, 30 enemy pictures, 11 boss pictures, 4 ground
    // structures, 15 + 17 slices, the placeholder slice, the title, 10 sounds, and the
    // arcade screens' 3 glyph sets, 3 captions and backdrop.
    EXPECT_EQ(filesA.size(), 8u + 15u + 30u + 11u + 4u + 32u + 1u + 1u + 10u + 7u);
    for (const std::string& f : filesA) {
        std::string x = slurp(a + "/" + f);
        EXPECT_FALSE(x.empty()) << f;
        EXPECT_TRUE(x == slurp(b + "/" + f)) << f << " differs between runs";
    }
    std::error_code ignored;
    std::filesystem::remove_all(a, ignored);
    std::filesystem::remove_all(b, ignored);
}

TEST(AssetDeterminism, RejectsBadArguments) {
    std::string cmd = std::string(ARCWING_ASSETGEN) + " --no-such-option 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
