// libzemlar.so as the GIS's program sees it: loaded with dlopen into a
// process that owns the application object.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The exact export list: the first test fails if the library defines any other function or object,
// so a new export must be added here as well.
const char *const kExports[] = {"ApplayGeo", "GetMK",   "GetAngle",    "GetNomer", "CyrcleObj", "TerminateObj",
                                "CheckRaster", "Raster", "SetCoordSys", "Peresec",  "ApplayMap", "OpenZemlar"};

// Names of the functions and objects the library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // A file shorter than an ELF header (or one that could not be read) gives an empty set, which
    // then fails the comparison with the twelve names.
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    // The image is read as 64-bit ELF; e_shoff is the byte offset of the section header table.
    const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(image.data());
    const auto *sh = reinterpret_cast<const Elf64_Shdr *>(image.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sh[i].sh_type != SHT_DYNSYM)
            continue;
        // The dynamic symbol table's sh_link names the section holding its strings, and each
        // st_name is an offset into that section.
        const Elf64_Shdr &strtab = sh[sh[i].sh_link];
        const auto *sym = reinterpret_cast<const Elf64_Sym *>(image.data() + sh[i].sh_offset);
        const size_t count = sh[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count; ++k) {
            const int type = ELF64_ST_TYPE(sym[k].st_info);
            // Undefined entries are the library's imports, such as Qt's functions, and section or
            // file entries are neither functions nor objects, so only what the library itself
            // defines is counted.
            if (sym[k].st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT))
                continue;
            names.insert(image.data() + strtab.sh_offset + sym[k].st_name);
        }
    }
    return names;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves every import at load time, so an unresolved symbol fails here with
        // dlerror's text rather than at a later call.
        handle = dlopen(ZEMLAR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    // The library stays loaded: Qt keeps references into it.
    template <class Fn>
    Fn Get(const char *name)
    {
        return reinterpret_cast<Fn>(dlsym(handle, name));
    }
    void *handle = nullptr;
};

// Both directions are checked: dlsym finds each expected name, and the symbol table defines
// nothing beyond them.
TEST_F(LibraryTest, ExportsExactlyTheTwelveFunctions)
{
    for (const char *name : kExports)
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    const std::set<std::string> expected(std::begin(kExports), std::end(kExports));
    EXPECT_EQ(DefinedDynamicSymbols(ZEMLAR_LIBRARY), expected);
}

TEST_F(LibraryTest, WithoutTheGisNothingOpensAndTheExportsDoNothing)
{
    // Nothing serves "MapInfo" and no program of that name can be started.
    qputenv("PATH", "/nonexistent");
    auto open = Get<int16_t (*)(int32_t, const char *, const char *)>("OpenZemlar");
    EXPECT_EQ(open(0, "/tmp/", "/tmp/"), 0);
    // Lets a window that OpenZemlar might have queued show up before the titles are checked.
    QApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_NE(w->windowTitle(), QStringLiteral("Землар"));

    // No window: every export is a no-op that answers 0; null pointers are ignored.
    EXPECT_EQ(Get<double (*)()>("GetMK")(), 0.0);
    EXPECT_EQ(Get<double (*)(double, double)>("GetAngle")(1, 0), 0.0);
    // The buffer starts non-empty so the test can see GetNomer clear the first byte even with no
    // window open.
    char buf[13] = "unchanged";
    Get<void (*)(int32_t, char *)>("GetNomer")(0, buf);
    EXPECT_STREQ(buf, "");
    Get<void (*)(int32_t, char *)>("GetNomer")(0, nullptr);
    double x = 1.5, y = 2.5;
    int32_t flag = 7;
    Get<void (*)(double *, double *, int32_t *)>("ApplayMap")(&x, &y, &flag);
    // Null pointers end these calls before any window or stream is consulted.
    Get<void (*)(double *, double *, int32_t *)>("ApplayMap")(nullptr, nullptr, nullptr);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(flag, 7);
    Get<void (*)(int32_t, double *, double *, int32_t, int32_t)>("ApplayGeo")(1, &x, &y, 1, 1);
    Get<void (*)(int32_t, double *, double *, int32_t, int32_t)>("ApplayGeo")(1, nullptr, nullptr, 1, 1);
    EXPECT_EQ(x, 1.5);
    Get<void (*)(const char *)>("SetCoordSys")(nullptr);
    Get<void (*)(const char *)>("SetCoordSys")("NonEarth Units \"km\"");
    Get<void (*)()>("CyrcleObj")();
    Get<void (*)()>("TerminateObj")();
    Get<void (*)(const char *)>("CheckRaster")(nullptr);
    EXPECT_EQ(Get<int32_t (*)(const char *, int32_t)>("Raster")(nullptr, 0), 0);
    EXPECT_EQ((Get<int32_t (*)(double *, double *, double *, double *, double *, double *, double *, double *, int32_t)>(
                  "Peresec")(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)),
              0);
}

} // namespace

int main(int argc, char **argv)
{
    // The application object exists before any test, as in a Qt host, so OpenZemlar uses it
    // instead of creating its own.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
