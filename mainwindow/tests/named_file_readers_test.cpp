// Every reader of a file the user or the GIS names, given what is not a
// regular file: a FIFO with no writer, /dev/zero, a folder. Each must refuse
// at once with its own open-failure result; none may block, read without end
// or show a library's text.
#include "construction/builder_model.h"
#include "construction/raster_tab.h"
#include "construction/recalc_key.h"
#include "mainwindow/gis_exchange.h"
#include "platform/geo_error.h"
#include "printing/text_editor.h"
#include "shared_windows/whole_file.h"
#include "standalone/core/gis_texts.h"
#include "survey/base_catalogue.h"
#include "survey/geo_file.h"
#include "survey/instrument_import.h"
#include "survey/right_of_way.h"
#include "survey/survey_file_import.h"
#include "survey/text_template.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace geodesy;

namespace fs = std::filesystem;

namespace {

// A reader given a path; it gives what it did, in words the table compares.
struct Reader {
    const char *name;
    // The name of the file in the case's folder: some readers take a folder
    // and a fixed name in it.
    const char *fileName;
    std::function<std::string(const std::string &dir, const std::string &path)> read;
    // What a refusal looks like for this path.
    std::function<std::string(const std::string &path)> refused;
};

std::string Message(const std::function<void()> &f)
{
    try {
        f();
        return "read";
    } catch (const plat::GeoError &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("library error: ") + e.what();
    }
}

std::string InOut(const std::string &path)
{
    return plat::InOutErrorText(path);
}

const std::vector<Reader> &Readers()
{
    static const std::vector<Reader> readers = {
        {"key file", "K.KEY",
         [](const std::string &, const std::string &p) { return Message([&] { construction::ReadKeyFile(p); }); },
         [](const std::string &) { return std::string(construction::kKeyOpenError); }},
        {"strip table", "T.OTV",
         [](const std::string &, const std::string &p) {
             return Message([&] {
                 StripTable table;
                 ReadStripTable(p, 112, table);
             });
         },
         InOut},
        {"raster TAB file", "R.TAB",
         [](const std::string &, const std::string &p) {
             const int r = construction::ReRegisterRaster(
                 p, 1, [](double &, double &) {}, [] { return std::string("NonEarth"); });
             return std::to_string(r) + (fs::exists(construction::RasterCopyName(p)) ? " copy" : "");
         },
         [](const std::string &) { return std::string("0"); }},
        {"base-point catalogue", "katalog.dat",
         [](const std::string &, const std::string &p) { return Message([&] { katalog::LoadCatalogue(p); }); },
         InOut},
        {"GEO file", "A.GEO",
         [](const std::string &, const std::string &p) {
             DrawingState drawing;
             return Message([&] { ReadGeoFiles(drawing, {p}); }) + " " + std::to_string(drawing.ObjList.size());
         },
         [](const std::string &p) { return InOut(p) + " 0"; }},
        {"text block", "B.TXT",
         [](const std::string &, const std::string &p) {
             QStringList lines;
             return Message([&] { printing::ReadTextBlock(QString::fromStdString(p), lines); });
         },
         InOut},
        {"transfer file", "transfer.bin",
         [](const std::string &, const std::string &p) {
             return Message([&] { ReadTransferFile(QString::fromStdString(p)); });
         },
         InOut},
        {"imports, templates and their data files", "I.TXT",
         [](const std::string &, const std::string &p) {
             std::string data;
             return std::string(ReadWholeFile(QString::fromStdString(p), data, MaxTemplateBytes) ? "read" : "not read");
         },
         [](const std::string &) { return std::string("not read"); }},
        {"projection file (construction window)", "MapInfow.prj",
         [](const std::string &dir, const std::string &) {
             construction::BuilderModel model;
             model.MapInfoDir = dir + "/";
             model.ZoneNames = {"kept"};
             model.LoadZoneList();
             return model.ZoneNames.size() == 1 && model.ZoneNames[0] == "kept" ? std::string("lists kept")
                                                                               : std::string("lists replaced");
         },
         [](const std::string &) { return std::string("lists kept"); }},
        {"projection file (construction program)", "MapInfow.prj",
         [](const std::string &dir, const std::string &) {
             standalone::ProgramSystems s;
             return std::string(standalone::LoadZoneList(s, dir + "/") ? "loaded" : "not loaded");
         },
         [](const std::string &) { return std::string("not loaded"); }},
    };
    return readers;
}

// Makes `path` what the case names.
using Maker = std::function<void(const std::string &path)>;

struct Case {
    const char *name;
    Maker make;
};

const std::vector<Case> kCases = {
    {"FIFO", [](const std::string &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << std::strerror(errno); }},
    {"/dev/zero", [](const std::string &p) { fs::create_symlink("/dev/zero", p); }},
    {"folder", [](const std::string &p) { fs::create_directory(p); }},
};

// A reader that hangs or reads without end must fail its case, not the
// whole run: each case runs in a child process that the alarm ends. A reader
// that refuses, as it must, returns at once and never meets the alarm. One
// that reads a large file through, as the streamed imports must, takes up
// to about twenty seconds in the sanitizer tree when the machine is busy;
// the alarm is far beyond that, so that only a reader without end meets it.
constexpr unsigned kRunawaySeconds = 180;

std::string RunInChild(const std::function<std::string()> &read)
{
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::alarm(kRunawaySeconds);
        // Whatever happens, the child ends here: it must never go on with
        // the parent's tests.
        std::string result;
        try {
            result = read();
        } catch (const std::exception &e) {
            result = std::string("escaped: ") + e.what();
        } catch (...) {
            result = "escaped";
        }
        const ssize_t n = ::write(out[1], result.data(), result.size());
        ::_exit(n == ssize_t(result.size()) ? 0 : 1);
    }
    ::close(out[1]);
    std::string result;
    char block[512];
    for (ssize_t n; (n = ::read(out[0], block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.append(block, size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status)) +
               (WTERMSIG(status) == SIGALRM ? " (blocked or read without end)" : "");
    return result;
}

TEST(NamedFileReaders, RefuseWhatIsNotARegularFileAtOnce)
{
    const fs::path root = fs::temp_directory_path() / ("named_file_readers_" + std::to_string(::getpid()));
    fs::remove_all(root);
    int index = 0;
    for (const Case &c : kCases)
        for (const Reader &r : Readers()) {
            const std::string dir = (root / std::to_string(index++)).string();
            fs::create_directories(dir);
            const std::string path = dir + "/" + r.fileName;
            c.make(path);
            EXPECT_EQ(RunInChild([&] { return r.read(dir, path); }), r.refused(path)) << r.name << ", " << c.name;
        }
    // Nothing was written in place of what was there, and no copy was left.
    for (int i = 0; i < index; ++i)
        EXPECT_EQ(std::distance(fs::directory_iterator(root / std::to_string(i)), fs::directory_iterator{}), 1);
    fs::remove_all(root);
}

// ---- files larger than a reader's form

// From now on the process's data may grow by at most `bytes`: its heap and
// every private mapping it makes count, and an allocation beyond fails. The
// limit counts from what the process already holds (under AddressSanitizer
// that includes its shadow memory), so it works in every tree.
bool LimitDataGrowth(uint64_t bytes)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmData:", 0) == 0) {
            const uint64_t held = std::stoull(line.substr(7)) * 1024;
            rlimit r{};
            if (::getrlimit(RLIMIT_DATA, &r) != 0)
                return false;
            r.rlim_cur = held + bytes;
            return ::setrlimit(RLIMIT_DATA, &r) == 0;
        }
    return false;
}

// The files below and the growth their readers are allowed: far less than
// the file, so that a reader holding one whole cannot stay within it, and
// a reader that refuses or holds a piece at a time does.
constexpr uint64_t kHugeFile = uint64_t(4) << 30, kHugeHeadroom = uint64_t(256) << 20;
constexpr uint64_t kLargeFile = uint64_t(128) << 20, kLargeHeadroom = uint64_t(32) << 20;
constexpr uint64_t kLineEndsFile = uint64_t(8) << 20;

// A file of `size` bytes that takes no room on the disk.
void MakeSparse(const std::string &path, uint64_t size, const std::string &head = {})
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, head.data(), head.size()), ssize_t(head.size()));
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0) << std::strerror(errno);
    ::close(fd);
}

// Runs `read` in a child whose data may grow by `headroom`.
std::string RunLimited(uint64_t headroom, const std::function<std::string()> &read)
{
    return RunInChild([&] { return LimitDataGrowth(headroom) ? read() : std::string("no limit"); });
}

std::string Records(size_t n)
{
    return std::to_string(n) + " records";
}

// The readers that hold the whole file refuse one larger than their form
// holds before they read it; the readers that take a file a piece at a time
// read any size in proportion. Each runs in a child whose data may grow by
// far less than the file.
TEST(NamedFileReaders, HoldFilesInProportionToTheirForm)
{
    const fs::path root = fs::temp_directory_path() / ("large_file_readers_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string huge = (root / "huge").string();
    MakeSparse(huge, kHugeFile);

    // The limit bites: memory for twice the growth allowed is not given.
    for (const uint64_t headroom : {kHugeHeadroom, kLargeHeadroom})
        EXPECT_EQ(RunLimited(headroom,
                             [headroom] {
                                 void *p = ::mmap(nullptr, size_t(2 * headroom), PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                                 return std::string(p == MAP_FAILED ? "refused" : "given");
                             }),
                  "refused");

    const std::string inOut = plat::InOutErrorText(huge);
    auto message = [](const std::function<void()> &f) { return Message(f); };
    const struct {
        const char *name;
        std::function<std::string()> read;
        std::string refused;
    } whole[] = {
        {"binary key", [&] { return message([&] { construction::ReadKeyFile(huge); }); },
         construction::kKeyReadError},
        {"strip table", [&] {
             return message([&] {
                 StripTable t;
                 ReadStripTable(huge, 112, t);
             });
         },
         inOut},
        {"base-point catalogue", [&] { return message([&] { katalog::LoadCatalogue(huge); }); }, inOut},
        {"text block", [&] {
             QStringList lines;
             return message([&] { printing::ReadTextBlock(QString::fromStdString(huge), lines); });
         },
         inOut},
        {"template", [&] {
             std::string data;
             return std::string(ReadWholeFile(QString::fromStdString(huge), data, MaxTemplateBytes) ? "read"
                                                                                                    : "not read");
         },
         "not read"},
    };
    for (const auto &r : whole)
        EXPECT_EQ(RunLimited(kHugeHeadroom, r.read), r.refused) << r.name;
    // A text key is told by its name.
    const std::string hugeText = huge + ".txt";
    fs::create_hard_link(huge, hugeText);
    EXPECT_EQ(RunLimited(kHugeHeadroom, [&] { return message([&] { construction::ReadKeyFile(hugeText); }); }),
              plat::InOutErrorText(hugeText))
        << "text key";

    // The imports read a piece at a time: a file of zeros without a line end
    // is read through and gives nothing. For the readers of numbers and names
    // separated by blanks, the zeros also follow a point mark (one number
    // or name as long as the file) and a station mark.
    const std::string large = (root / "large").string();
    MakeSparse(large, kLargeFile);
    const std::string afterPoint = (root / "after point").string();
    MakeSparse(afterPoint, kLargeFile, "N");
    const std::string afterStation = (root / "after station").string();
    MakeSparse(afterStation, kLargeFile, "Z 2 0 0 N");
    // A file of nothing but line ends of every kind and blanks gives nothing
    // either: a blank line is no record. It is written out, and smaller than
    // the sparse files, since each of its lines reaches the reader; a record
    // for each of its lines would take several times the growth allowed.
    const std::string lineEnds = (root / "line ends").string();
    {
        std::string block;
        while (block.size() < (size_t(1) << 20))
            block += "\r\n\r \t\n\r\r\n";
        std::ofstream out(lineEnds, std::ios::binary);
        for (uint64_t written = 0; written < kLineEndsFile; written += block.size())
            out << block;
        ASSERT_TRUE(out.good());
    }
    auto streamed = [](const std::string &path, const std::function<size_t(const ByteSource &)> &parse) {
        return RunLimited(kLargeHeadroom, [&] {
            plat::RegularFile file(path);
            bool failed = false;
            const size_t n = parse(FileSource(file, failed));
            return failed ? std::string("failed") : Records(n);
        });
    };
    const struct {
        const char *name;
        std::function<size_t(const ByteSource &)> parse;
    } imports[] = {
        {"TC600", [](const ByteSource &s) { return ParseTC600(s).size(); }},
        {"Ta3M", [](const ByteSource &s) { return ParseTa3M(s).size(); }},
        {"3Ta5", [](const ByteSource &s) { return Parse3Ta5(s).size(); }},
        {"2Ta5", [](const ByteSource &s) {
             size_t n = 0;
             Parse2Ta5(s, Ta5Form::Five, [&n](const TGeoPoint &) { ++n; });
             return n;
         }},
        {"Sersel", [](const ByteSource &s) { return ParseSerselKin(s).size(); }},
        {"Кредо points", [](const ByteSource &s) { return ParseCredoPoints(s).size(); }},
        {"Кредо outlines", [](const ByteSource &s) { return ParseCredoOutlines({}, s).size(); }},
        {"Trimble", [](const ByteSource &s) {
             size_t n = 0;
             ParseTrimbleRec500(s, [&n](ImportedObject &&) { ++n; });
             return n;
         }},
        {"Topcon", [](const ByteSource &s) { return ParseTopconUser(s).size(); }},
        {"text by template", [](const ByteSource &s) {
             struct None : TextImportTarget {
                 TGeoPoint point{};
                 TGeoPoint &AddPoint() override { return point; }
                 void EndObject() override {}
             } none;
             TextTemplate tpl;
             tpl.Rows.push_back({});
             tpl.Rows.back()[tcMask] = "N" + std::string(3, MaskFillChar);
             return ScanTextFile(s, tpl, false, none).Points;
         }},
    };
    for (const auto &i : imports) {
        SCOPED_TRACE(i.name);
        // Topcon makes a record of every line, here the one line cut short.
        EXPECT_EQ(streamed(large, i.parse), Records(std::string(i.name) == "Topcon" ? 1 : 0));
        EXPECT_EQ(streamed(lineEnds, i.parse), Records(0)) << "line ends";
        if (std::string(i.name) == "Ta3M" || std::string(i.name) == "2Ta5") {
            for (const std::string &path : {afterPoint, afterStation})
                EXPECT_EQ(streamed(path, i.parse), Records(0)) << path;
        }
    }

    // The largest files of their forms read under the same limit.
    const std::string strip = (root / "STRIP.GEO").string();
    StripTable table{{"0", "0", "0", "100", "0"}, std::vector<StripRow>(MaxPickets, {"пк1", "10", "15", "", ""})};
    WriteStripTable(strip, table, 112);
    EXPECT_EQ(RunLimited(kHugeHeadroom, [&] {
                  StripTable t;
                  ReadStripTable(strip, 112, t);
                  return Records(t.Rows.size());
              }),
              Records(MaxPickets));
    const std::string catalogue = (root / "Katalog.txt").string();
    {
        std::ofstream out(catalogue, std::ios::binary);
        const std::string line = std::string(katalog::MaxLine - 40, 'x') + "\t6012345.678\t7512345.678\t123.4\t\r\n";
        for (size_t r = 0; r < katalog::MaxRows; ++r)
            out << line;
    }
    EXPECT_EQ(RunLimited(kHugeHeadroom, [&] { return Records(katalog::LoadCatalogue(catalogue).size()); }),
              Records(katalog::MaxRows));
    fs::remove_all(root);
}

} // namespace
