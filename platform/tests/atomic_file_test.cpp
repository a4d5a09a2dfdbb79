#include "platform/atomic_file.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

} // namespace
