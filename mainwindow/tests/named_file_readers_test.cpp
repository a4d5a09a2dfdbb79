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
#include "survey/right_of_way.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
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
             QByteArray data;
             return std::string(ReadWholeFile(QString::fromStdString(p), data) ? "read" : "not read");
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
// that refuses, as it must, returns at once and never meets the alarm.
constexpr unsigned kRunawaySeconds = 20;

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

} // namespace
