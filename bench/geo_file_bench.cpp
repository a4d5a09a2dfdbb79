// Reading and writing a GEO file of 1,000,000 points in 1,000 objects, each
// against one plain stream call over the same number of bytes; and the menu
// commands "Чтение" and "Запись" around them, without their dialogs.
#include "survey/geo_edit.h"
#include "survey/geo_file.h"
#include "survey/params.h"
#include "survey/ui/geo_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Objects = 1000;
constexpr int PointsPerObject = 1000;

std::string TempPath(const char *name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()) + ".geo"))
        .string();
}

void Fill(DrawingState &d)
{
    d = DrawingState{};
    for (int k = 0; k < Objects; ++k) {
        TGeoObj *o = d.NewObject(true);
        o->Kind = uint8_t(k % 8);
        o->Closed = k % 2;
        o->Perimetr = 1000.0 + k;
        for (int i = 0; i < PointsPerObject; ++i) {
            TGeoPoint *p = o->AddPoint();
            p->X = 6000000.0 + k * 10.0 + i * 0.01;
            p->Y = 7400000.0 + i * 1.5;
            p->Line = 12.5;
            p->Nomer.setBytes(std::to_string(i + 1));
        }
    }
}

size_t FileBytes()
{
    return size_t(Objects) * (PointsPerObject + 1) * GeoRecordSize;
}

// A GEO file of the drawing Fill makes, written once for the runs that read it.
const std::string &SampleFile()
{
    static const std::string path = [] {
        Fill(Drawing());
        const std::string p = TempPath("bench-read");
        WriteGeoFile(p);
        Drawing() = DrawingState{};
        return p;
    }();
    return path;
}

// The bytes of that file, read back whole.
std::vector<char> SampleBytes()
{
    std::vector<char> bytes(FileBytes());
    std::ifstream in(SampleFile(), std::ios::binary);
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        bytes.clear();
    return bytes;
}

void BM_WriteGeoFile(benchmark::State &state)
{
    Fill(Drawing());
    const std::string path = TempPath("bench-write");
    for (auto _ : state)
        WriteGeoFile(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes()));
    std::filesystem::remove(path);
    Drawing() = DrawingState{};
}

void BM_PlainWrite(benchmark::State &state)
{
    const std::vector<char> bytes(FileBytes(), 'g');
    const std::string path = TempPath("bench-plain-write");
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes()));
    std::filesystem::remove(path);
}

// The yardstick for the writer: the same bytes written as a plain program
// that must know its file is safe would write them, the way WriteGeoFile
// does: into a new file beside the target with one write, flushed to disk
// with fsync, renamed over the target, and the folder flushed so that the
// rename survives too.
void BM_PlainWriteSync(benchmark::State &state)
{
    const std::string path = TempPath("bench-plain-write-sync");
    const std::string temp = path + ".tmp";
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::vector<char> bytes = SampleBytes();
    if (bytes.empty()) {
        state.SkipWithError("no sample file");
        return;
    }
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) &&
                             ::fsync(fd) == 0;
        const bool closed = fd >= 0 && ::close(fd) == 0;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool renamed = written && closed && ::rename(temp.c_str(), path.c_str()) == 0 && dir >= 0 &&
                             ::fsync(dir) == 0;
        if (dir >= 0)
            ::close(dir);
        if (!renamed) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes()));
    std::filesystem::remove(temp);
    std::filesystem::remove(path);
}

void BM_ReadGeoFile(benchmark::State &state)
{
    const std::string &path = SampleFile();
    for (auto _ : state) {
        ReadGeoFiles({path});
        state.PauseTiming();
        if (Drawing().ObjList.size() != size_t(Objects))
            state.SkipWithError("objects lost");
        Drawing() = DrawingState{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes()));
}

// "Чтение" as the main window runs it, the chosen file handed over instead of
// the dialog: the read, the drawing's content noted as saved, and the view
// fitted to the objects read (the repaint of the window is left out).
void BM_ReadGeoCommand(benchmark::State &state)
{
    const QString path = QString::fromStdString(SampleFile());
    SetGeoFileChoosers([path] { return QStringList{path}; }, nullptr);
    QFileDialog dialog;
    for (auto _ : state) {
        ReadGeoFilesCommand(dialog, [](const PointExtent &all) {
            if (!Drawing().ActiveObj)
                ZoomToAll(all);
        });
        state.PauseTiming();
        if (Drawing().ObjList.size() != size_t(Objects) || SavedGeoContent() == 0)
            state.SkipWithError("objects lost");
        Drawing() = DrawingState{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes()));
    SetGeoFileChoosers(nullptr, nullptr);
}

// "Запись" the same way: the write, and the drawing's content noted as saved.
void BM_WriteGeoCommand(benchmark::State &state)
{
    Fill(Drawing());
    const std::string path = TempPath("bench-write-command");
    SetGeoFileChoosers(nullptr, [&path] { return QString::fromStdString(path); });
    QFileDialog dialog;
    for (auto _ : state)
        WriteGeoFileCommand(dialog);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes()));
    SetGeoFileChoosers(nullptr, nullptr);
    std::filesystem::remove(path);
    Drawing() = DrawingState{};
}

void BM_PlainRead(benchmark::State &state)
{
    const std::string &path = SampleFile();
    std::vector<char> bytes(FileBytes());
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes()));
}

BENCHMARK(BM_WriteGeoFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteSync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteGeoCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadGeoFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadGeoCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The commands take a dialog object, never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetDefaultParams();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove(SampleFile());
    benchmark::Shutdown();
    return 0;
}
