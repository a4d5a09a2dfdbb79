#include "platform/atomic_file.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AtomicFile, ReplacesOrRefusesWithTheInputOutputError)
{
    const fs::path dir = fs::temp_directory_path() / ("atomic_file_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const std::string file = (dir / "a.txt").string();

    // A new file, then a bigger and a smaller content over it: no tail is left.
    plat::WriteFileAtomically(file, "first");
    plat::WriteFileAtomically(file, std::string(3 << 20, 'x')); // more than one block
    EXPECT_EQ(fs::file_size(file), size_t(3) << 20);
    plat::WriteFileAtomically(file, "third");
    EXPECT_EQ(Slurp(file), "third");

    // Refused targets keep what they hold and leave no temporary file behind.
    const std::string readOnly = (dir / "ro.txt").string();
    plat::WriteFileAtomically(readOnly, "kept");
    fs::permissions(readOnly, fs::perms::owner_read);
    for (const std::string &target : {readOnly, (dir / "sub").string(), (dir / "none" / "b.txt").string()}) {
        try {
            plat::WriteFileAtomically(target, "new");
            ADD_FAILURE() << target;
        } catch (const plat::GeoError &e) {
            EXPECT_EQ(std::string(e.what()), plat::InOutErrorText(target));
        }
    }
    EXPECT_EQ(Slurp(readOnly), "kept");
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 3);

    // An abandoned write leaves the old file whole.
    {
        plat::AtomicFile f(file);
        f.Write("abandoned", 9);
    }
    EXPECT_EQ(Slurp(file), "third");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 3);
    fs::remove_all(dir);
}

TEST(AtomicFile, WritesThroughLinksAndKeepsThem)
{
    const fs::path dir = fs::temp_directory_path() / ("atomic_file_links_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");

    // A dangling link, relative and absolute, and a chain ending in one: the
    // file the last link names is created and every link stays.
    fs::create_symlink("nowhere.KEY", dir / "dang.KEY");
    fs::create_symlink(dir / "sub" / "far.KEY", dir / "abs.KEY");
    fs::create_symlink("dang.KEY", dir / "chain.KEY");
    const std::vector<std::pair<fs::path, fs::path>> links = {
        {dir / "dang.KEY", dir / "nowhere.KEY"},
        {dir / "abs.KEY", dir / "sub" / "far.KEY"},
        {dir / "chain.KEY", dir / "nowhere.KEY"},
    };
    for (const auto &[link, named] : links) {
        plat::WriteFileAtomically(link.string(), "through " + link.filename().string());
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(named))) << named;
        EXPECT_EQ(Slurp(named), "through " + link.filename().string());
    }

    // A loop is refused and left as it was.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    try {
        plat::WriteFileAtomically((dir / "loop1").string(), "new");
        ADD_FAILURE() << "a link loop was written";
    } catch (const plat::GeoError &e) {
        EXPECT_EQ(std::string(e.what()), plat::InOutErrorText((dir / "loop1").string()));
    }
    EXPECT_EQ(fs::read_symlink(dir / "loop1"), "loop2");
    EXPECT_EQ(fs::read_symlink(dir / "loop2"), "loop1");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 7);
    fs::remove_all(dir);
}

TEST(AtomicFile, NamesAtTheLimitsOfTheFileSystemAreWritten)
{
    const fs::path dir = fs::temp_directory_path() / ("atomic_file_long_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string cyrillic; // 127 two-byte letters: a cut inside one would leave half a letter
    for (int i = 0; i < 127; ++i)
        cyrillic += "ж";
    // Folders that bring a whole path to the system's limit of 4095 bytes.
    fs::path deep = dir;
    while (deep.string().size() + 201 <= 4094 - 50)
        deep /= std::string(200, 'd');
    const std::string deepName(4095 - deep.string().size() - 1, 'n');
    fs::create_directories(deep);
    const std::vector<fs::path> targets = {
        dir / std::string(255, 'a'),
        dir / (cyrillic + "x"), // 255 bytes
        dir / std::string(235, 'b'),
        deep / deepName,
    };
    for (const fs::path &target : targets) {
        SCOPED_TRACE(target.string().size());
        ASSERT_LE(target.filename().string().size(), 255u);
        plat::WriteFileAtomically(target.string(), "old");
        plat::WriteFileAtomically(target.string(), "new");
        EXPECT_EQ(Slurp(target), "new");
    }
    // No temporary file is left beside them.
    size_t files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(dir))
        files += entry.is_regular_file();
    EXPECT_EQ(files, targets.size());
    fs::remove_all(dir);
}

} // namespace
