// Large imports: a 100 MB text file by a two-mask template, a Trimble Rec500
// file of 1,000,000 lines and a 2Ta5 file of 500,000 points, each into objects
// of a drawing, each file read from disk as the program reads it. Besides the
// time, each reports the file size, the process's peak resident memory (MB)
// after the run, and the resident bytes its own import added at the peak for
// each byte of the file.
#include "survey/instrument_import.h"
#include "survey/survey_file_import.h"
#include "survey/text_template.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

double PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) * 1024.0;
    return 0.0;
}

// The resident high-water mark is set back to what is resident now, so that
// each case measures its own peak whatever ran before it in the process.
double ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusBytes("VmRSS");
}

// The generated file on disk and read back whole by the import, as the
// program reads the file it is given: the bytes are not resident before it.
std::string WriteTemp(const std::string &data, const char *name)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()))).string();
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    return path;
}

std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// PeakBytesPerFileByte: the resident bytes the import added at its peak
// (reading the file included) over the file's size.
void Report(benchmark::State &state, size_t fileBytes, double base, size_t points)
{
    state.counters["file_MB"] = double(fileBytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = PeakMb();
    state.counters["PeakBytesPerFileByte"] = (StatusBytes("VmHWM") - base) / double(fileBytes);
    state.counters["points"] = double(points);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes));
}

// Points of a coordinate list: "P" lines and "S" station lines with another
// layout, 2,000 lines to an object, objects separated by "END".
std::string CoordinateList(size_t bytes)
{
    std::string s;
    s.reserve(bytes + 128);
    char line[128];
    for (long i = 0; s.size() < bytes; ++i) {
        if (i % 2000 == 1999)
            s += "END\r\n";
        const int n = std::snprintf(line, sizeof line, i % 10 ? "P%07ld %12.3f %12.3f %8.2f\r\n" : "S%07ld %12.3f %12.3f\r\n",
                                    i, 6000000.0 + double(i % 9973) * 0.37, 7400000.0 + double(i % 7919) * 0.41,
                                    120.0 + double(i % 101) * 0.05);
        s.append(line, size_t(n));
    }
    return s;
}

// The import target of the main program: new objects of the drawing.
struct DrawingTarget : TextImportTarget {
    DrawingState &d;
    TGeoObj *current = nullptr;
    explicit DrawingTarget(DrawingState &drawing) : d(drawing) {}
    TGeoPoint &AddPoint() override
    {
        if (!current)
            current = d.NewObject(false);
        return *current->AddPoint();
    }
    void EndObject() override { current = nullptr; }
};

void TextByTemplate(benchmark::State &state)
{
    const std::string path = WriteTemp(CoordinateList(100u << 20), "bench-template");
    const size_t fileBytes = std::filesystem::file_size(path);
    TextTemplate tpl;
    tpl.Separator = "END";
    TemplateRow point{};
    point[tcMask] = "P" + std::string(7, MaskFillChar) + " " + std::string(12, MaskFillChar) + " " +
                    std::string(12, MaskFillChar) + " " + std::string(8, MaskFillChar) + "\r\n";
    point[tcNomer] = "1 8";
    point[tcX] = "10 12";
    point[tcY] = "23 12";
    point[tcOtmetka] = "36 8";
    TemplateRow station{};
    station[tcMask] = "S" + std::string(7, MaskFillChar) + " " + std::string(12, MaskFillChar) + " " +
                      std::string(12, MaskFillChar) + "\r\n";
    station[tcNomer] = "1 8";
    station[tcX] = "10 12~-6000000";
    station[tcY] = "23 12~-7400000";
    tpl.Rows = {point, station};
    size_t points = 0;
    const double base = ResetPeak();
    for (auto _ : state) {
        DrawingState d;
        DrawingTarget target(d);
        const std::string bytes = ReadWhole(path);
        points = ScanTextFile(bytes, tpl, false, target).Points;
        benchmark::DoNotOptimize(d.ObjList.size());
    }
    Report(state, fileBytes, base, points);
    std::filesystem::remove(path);
}

// Trimble Rec500 of layout 1: stations of 1,000 polar measurements.
void Trimble(benchmark::State &state)
{
    std::string data;
    data.reserve(90u * 1000000u);
    auto put = [](std::string &line, int col, const std::string &text) { line.replace(size_t(col - 1), text.size(), text); };
    for (int i = 0; i < 1000000; ++i) {
        std::string line(79, ' ');
        if (i % 1002 == 0) {
            put(line, 9, "KN STAT");
        } else if (i % 1002 == 1) {
            put(line, 9, "POLAR");
        } else {
            char v[32];
            put(line, 24, std::to_string(i));
            put(line, 37, "SD");
            std::snprintf(v, sizeof v, "%12.3f", 10.0 + (i % 500) * 0.1);
            put(line, 39, v);
            put(line, 52, "Hz");
            std::snprintf(v, sizeof v, "%13.4f", (i % 3600) * 0.1);
            put(line, 54, v);
            put(line, 68, "V1");
            std::snprintf(v, sizeof v, "%9.4f", 88.0 + (i % 40) * 0.1);
            put(line, 70, v);
        }
        data += line;
        data += "\r\n";
    }
    const std::string path = WriteTemp(data, "bench-trimble");
    const size_t fileBytes = data.size();
    std::string().swap(data);
    size_t points = 0;
    const double base = ResetPeak();
    for (auto _ : state) {
        DrawingState d;
        points = 0;
        const std::string bytes = ReadWhole(path);
        // As the import command does: each set into the drawing as it is complete.
        ParseTrimbleRec500(bytes, [&](ImportedObject &&o) {
            TGeoObj *obj = d.NewObject(false);
            AppendRecords(*obj, o.Points);
            points += o.Points.size();
        });
        benchmark::DoNotOptimize(d.ObjList.size());
    }
    Report(state, fileBytes, base, points);
    std::filesystem::remove(path);
}

// A 2Ta5 file of 500,000 points in stations of 100.
void Ta5(benchmark::State &state)
{
    std::string data;
    char line[96];
    for (int i = 0; i < 500000; ++i) {
        if (i % 100 == 0) {
            const int n = std::snprintf(line, sizeof line, "Z 0 %d %d 0 0\r\n", i, i + 1);
            data.append(line, size_t(n));
        }
        const int n = std::snprintf(line, sizeof line, "N %d\r\n0 %d 0 %d %d\r\n", i, 10000 + i % 90000,
                                    (i % 360) * 10000 + (i % 60) * 100, (i % 5) * 10000);
        data.append(line, size_t(n));
    }
    const std::string path = WriteTemp(data, "bench-2ta5");
    const size_t fileBytes = data.size();
    std::string().swap(data);
    size_t points = 0;
    const double base = ResetPeak();
    for (auto _ : state) {
        DrawingState d;
        TGeoObj *obj = d.NewObject(false);
        const std::string bytes = ReadWhole(path);
        // As the import command does: each record into the point set as it is read.
        Parse2Ta5(bytes, Ta5Form::Five, [obj](const TGeoPoint &p) { obj->DimGeo.push_back(std::make_unique<TGeoPoint>(p)); });
        points = size_t(obj->Count());
        benchmark::DoNotOptimize(obj->Count());
    }
    Report(state, fileBytes, base, points);
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(TextByTemplate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Trimble)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Ta5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
