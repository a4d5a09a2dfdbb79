// Large imports: a 100 MB text file by a two-mask template, a Trimble Rec500
// file of 1,000,000 lines and a 2Ta5 file of 500,000 points, each into objects
// of a drawing. Besides the time, each reports the file size and the
// process's peak resident memory (MB) after the run.
#include "survey/instrument_import.h"
#include "survey/survey_file_import.h"
#include "survey/text_template.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace {

double PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void Report(benchmark::State &state, const std::string &data, size_t points)
{
    state.counters["file_MB"] = double(data.size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = PeakMb();
    state.counters["points"] = double(points);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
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
    const std::string data = CoordinateList(100u << 20);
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
    for (auto _ : state) {
        DrawingState d;
        DrawingTarget target(d);
        points = ScanTextFile(data, tpl, false, target).Points;
        benchmark::DoNotOptimize(d.ObjList.size());
    }
    Report(state, data, points);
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
    size_t points = 0;
    for (auto _ : state) {
        DrawingState d;
        points = 0;
        for (const ImportedObject &o : ParseTrimbleRec500(data)) {
            TGeoObj *obj = d.NewObject(false);
            AppendRecords(*obj, o.Points);
            points += o.Points.size();
        }
        benchmark::DoNotOptimize(d.ObjList.size());
    }
    Report(state, data, points);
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
    size_t points = 0;
    for (auto _ : state) {
        DrawingState d;
        TGeoObj *obj = d.NewObject(false);
        const std::vector<TGeoPoint> records = Parse2Ta5(data, Ta5Form::Five);
        AppendRecords(*obj, records);
        points = records.size();
        benchmark::DoNotOptimize(obj->Count());
    }
    Report(state, data, points);
}

} // namespace

BENCHMARK(TextByTemplate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Trimble)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Ta5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
