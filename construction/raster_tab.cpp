#include "construction/raster_tab.h"

#include "platform/atomic_file.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <vector>

namespace construction {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPartLength = 100;              // text kept after "(" and after ")"
constexpr double kJoinDistance = 2.0;            // control points closer than this are one corner
constexpr std::uintmax_t kMaxTableSize = 1 << 20; // a raster table is a few hundred bytes
constexpr std::string_view kRasterType = "Type \"RASTER\"";
constexpr std::string_view kCoordSys = "CoordSys";

bool Contains(std::string_view line, std::string_view what)
{
    return line.find(what) != std::string_view::npos;
}

// A number with blanks around it; nothing for any other text.
std::optional<double> ReadPart(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const plat::NumberReading r = plat::ReadNumber(text);
    if (!r.ok() || !std::isfinite(r.value))
        return std::nullopt;
    return r.value;
}

// The lines of a table's text without their line ends (LF or CR LF).
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The table's bytes; nothing when the file cannot be read (or is far too
// large to be a raster table).
std::optional<std::string> ReadTable(const std::string &fileName)
{
    std::string bytes;
    if (!plat::ReadRegularFile(fileName, bytes, kMaxTableSize))
        return std::nullopt;
    return bytes;
}

std::string JoinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

void RemoveFile(const std::string &fileName)
{
    std::error_code ec;
    fs::remove(fileName, ec);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
           });
}

// A line of the table's "Units" clause: its first word, in any case.
bool IsUnitsLine(std::string_view line)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    line.remove_prefix(start);
    const size_t end = line.find_first_of(" \t\"");
    return EqualNoCase(line.substr(0, end), "Units");
}

// One control point of a raster being reconciled.
struct Corner {
    double X = 0.0, Y = 0.0; // northing, easting
    int raster = 0;          // the raster it belongs to
};

// A table being reconciled with its rasters: each 'Type "RASTER"' line and
// the first of its four corners in `corners`.
struct Table {
    size_t index = 0; // in the caller's list
    std::vector<std::string> lines;
    std::vector<std::pair<size_t, size_t>> rasters; // (line of the type, first corner)
};

// The square of the join distance a coordinate lies in, as AverageCorners
// numbers them; nothing where that number and its neighbours on either side
// do not fit a 64-bit integer. Below 2^63 a whole double is at most 2^63-1024,
// so the neighbours fit as well.
std::optional<long long> CellOf(double v)
{
    const double cell = std::floor(v / kJoinDistance);
    if (!(std::fabs(cell) < 0x1p63))
        return std::nullopt;
    return static_cast<long long>(cell);
}

// Reads the rasters of a table; false when a control line does not read, or
// holds a point too far out to be joined with its neighbours.
bool ReadRasters(Table &t, std::vector<Corner> &corners, int &rasterCount)
{
    std::vector<Corner> found;
    std::vector<std::pair<size_t, size_t>> rasters;
    int count = rasterCount;
    for (size_t i = 0; i < t.lines.size(); ++i) {
        if (!Contains(t.lines[i], kRasterType))
            continue;
        if (i + 4 >= t.lines.size())
            return false;
        rasters.emplace_back(i, corners.size() + found.size());
        for (size_t k = 1; k <= 4; ++k) {
            const auto pair = ParseTabPair(t.lines[i + k]);
            if (!pair || !CellOf(pair->x) || !CellOf(pair->y))
                return false;
            found.push_back({pair->y, pair->x, count});
        }
        ++count;
        i += 4;
    }
    corners.insert(corners.end(), found.begin(), found.end());
    t.rasters = std::move(rasters);
    rasterCount = count;
    return true;
}

// Joins corners of different rasters closer than the join distance, each
// cluster (however many sheets meet there) taking its mean.
void AverageCorners(std::vector<Corner> &corners, bool roundToTen)
{
    std::vector<size_t> parent(corners.size());
    std::iota(parent.begin(), parent.end(), size_t(0));
    auto root = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // Corners are looked for in the squares of the join distance around each
    // one, so a folder of many sheets is not compared pair by pair.
    // ReadRasters has kept only corners whose squares fit.
    auto cellOf = [](const Corner &c) { return std::pair<long long, long long>(*CellOf(c.X), *CellOf(c.Y)); };
    std::map<std::pair<long long, long long>, std::vector<size_t>> cells;
    for (size_t i = 0; i < corners.size(); ++i)
        cells[cellOf(corners[i])].push_back(i);
    for (size_t a = 0; a < corners.size(); ++a) {
        const auto [cx, cy] = cellOf(corners[a]);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = cells.find({cx + dx, cy + dy});
                if (it == cells.end())
                    continue;
                for (size_t b : it->second)
                    if (b > a && corners[a].raster != corners[b].raster &&
                        std::hypot(corners[a].X - corners[b].X, corners[a].Y - corners[b].Y) < kJoinDistance)
                        parent[root(b)] = root(a);
            }
    }
    std::vector<double> sumX(corners.size(), 0.0), sumY(corners.size(), 0.0);
    std::vector<int> members(corners.size(), 0);
    for (size_t i = 0; i < corners.size(); ++i) {
        const size_t r = root(i);
        sumX[r] += corners[i].X;
        sumY[r] += corners[i].Y;
        ++members[r];
    }
    for (size_t i = 0; i < corners.size(); ++i) {
        const size_t r = root(i);
        if (members[r] < 2)
            continue;
        double X = sumX[r] / members[r], Y = sumY[r] / members[r];
        if (roundToTen) {
            X = plat::RoundHalfEven(X / 10.0) * 10.0;
            Y = plat::RoundHalfEven(Y / 10.0) * 10.0;
        }
        corners[i].X = X;
        corners[i].Y = Y;
    }
}

std::string TailAfterParen(std::string_view line)
{
    const size_t p = line.find(')');
    return p == std::string_view::npos ? std::string() : std::string(line.substr(p + 1));
}

} // namespace

std::optional<TabPair> ParseTabPair(std::string_view line)
{
    const size_t open = line.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = line.substr(open + 1, kPartLength);
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto x = ReadPart(rest.substr(0, comma));
    rest = rest.substr(comma + 1);
    const size_t close = rest.find(')');
    if (!x || close == std::string_view::npos)
        return std::nullopt;
    const auto y = ReadPart(rest.substr(0, close));
    if (!y)
        return std::nullopt;
    return TabPair{*x, *y, std::string(rest.substr(close + 1, kPartLength))};
}

std::string FormatTabPair(double first, double second, std::string_view tail)
{
    std::string line = "  (" + plat::FormatFixed(first, 10) + "," + plat::FormatFixed(second, 10) + ") ";
    line += tail;
    return line;
}

std::string RasterCopyName(const std::string &fileName)
{
    const size_t at = fileName.size() >= 4 ? fileName.size() - 4 : 0;
    return fileName.substr(0, at) + "_" + fileName.substr(at);
}

RasterCopy ReRegisterText(std::string_view table, int rasterMode, const RasterTransform &transform,
                          const RasterClause &clause)
{
    RasterCopy copy;
    std::vector<std::string> lines = SplitLines(table);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string &line = lines[i];
        if (Contains(line, kCoordSys)) {
            line = "  CoordSys " + clause();
            copy.Result = rasterMode + 1;
            // The lines after it (the display settings such as "RasterStyle")
            // are kept, except a "Units" line: it gave the units of the old
            // system's control points, and under the new clause (degrees of
            // a latitude/longitude "Earth" system, say) the GIS would read the
            // new points in the old units. The new clause implies its own.
            const auto units = std::remove_if(lines.begin() + std::ptrdiff_t(i) + 1, lines.end(), IsUnitsLine);
            lines.erase(units, lines.end());
            break;
        }
        if (Contains(line, "(")) {
            const auto pair = ParseTabPair(line);
            if (!pair)
                plat::ThrowConvert(line);
            double X = pair->y, Y = pair->x;
            transform(X, Y);
            plat::CheckedFinite(X);
            plat::CheckedFinite(Y);
            line = FormatTabPair(Y, X, pair->tail);
        }
    }
    copy.Text = JoinLines(lines);
    return copy;
}

int ReRegisterRaster(const std::string &fileName, int rasterMode, const RasterTransform &transform,
                     const RasterClause &clause)
{
    const auto table = ReadTable(fileName);
    if (!table)
        return 0;
    const std::string copyName = RasterCopyName(fileName);
    try {
        const RasterCopy copy = ReRegisterText(*table, rasterMode, transform, clause);
        if (copy.Result == 1)
            RemoveFile(copyName);
        else
            plat::WriteFileAtomically(copyName, copy.Text);
        return copy.Result;
    } catch (...) {
        RemoveFile(copyName);
        return 0;
    }
}

std::vector<std::optional<std::string>> ReconcileTexts(const std::vector<std::string> &tables, bool roundToTen)
{
    std::vector<Table> read;
    std::vector<Corner> corners;
    int rasterCount = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        Table t;
        t.index = i;
        t.lines = SplitLines(tables[i]);
        if (ReadRasters(t, corners, rasterCount))
            read.push_back(std::move(t));
    }
    AverageCorners(corners, roundToTen);
    std::vector<std::optional<std::string>> texts(tables.size());
    for (Table &t : read) {
        for (const auto &[typeLine, first] : t.rasters)
            for (size_t k = 0; k < 4; ++k) {
                std::string &line = t.lines[typeLine + 1 + k];
                const Corner &c = corners[first + k];
                line = FormatTabPair(c.Y, c.X, TailAfterParen(line));
            }
        texts[t.index] = JoinLines(t.lines);
    }
    return texts;
}

void ReconcileRasters(const std::string &dir, int rasterMode)
{
    if (rasterMode < 2)
        return;
    const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    auto present = [&](const std::string &name) {
        return std::any_of(names.begin(), names.end(), [&](const std::string &n) { return EqualNoCase(n, name); });
    };

    std::vector<std::string> paths, tables;
    for (const std::string &name : names) {
        if (name.size() <= 4 || !EqualNoCase(std::string_view(name).substr(name.size() - 4), ".TAB"))
            continue;
        const std::string base = name.substr(0, name.size() - 4);
        if (!present(base + ".TIF") || !present(base + ".TAB"))
            continue;
        const std::string path = (folder / name).string();
        if (auto table = ReadTable(path)) {
            paths.push_back(path);
            tables.push_back(std::move(*table));
        }
    }
    const auto texts = ReconcileTexts(tables, rasterMode == 3);
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i])
            plat::WriteFileAtomically(paths[i], *texts[i]);
}

} // namespace construction
