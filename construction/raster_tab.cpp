#include "construction/raster_tab.h"

#include "platform/atomic_file.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

namespace construction {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPartLength = 100;              // text kept after "(" and after ")"
constexpr double kJoinDistance = 2.0;            // control points closer than this are one corner
constexpr std::uintmax_t kMaxTableSize = 1 << 24; // a raster table is a few hundred bytes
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

// The table's lines without their line ends; nothing when the file cannot be
// read (or is far too large to be a raster table).
std::optional<std::vector<std::string>> ReadLines(const std::string &fileName)
{
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(fileName, ec);
    if (ec || size > kMaxTableSize)
        return std::nullopt;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    if (in.bad())
        return std::nullopt;
    return lines;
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

// One control point of a raster being reconciled.
struct Corner {
    double X = 0.0, Y = 0.0; // northing, easting
    int raster = 0;          // the raster it belongs to
};

// A table of the folder with its rasters: each 'Type "RASTER"' line and the
// first of its four corners in `corners`.
struct Table {
    std::string path;
    std::vector<std::string> lines;
    std::vector<std::pair<size_t, size_t>> rasters; // (line of the type, first corner)
};

// Reads the rasters of a table; false when a control line does not read.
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
            if (!pair)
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
    for (size_t a = 0; a < corners.size(); ++a)
        for (size_t b = a + 1; b < corners.size(); ++b)
            if (corners[a].raster != corners[b].raster &&
                std::hypot(corners[a].X - corners[b].X, corners[a].Y - corners[b].Y) < kJoinDistance)
                parent[root(b)] = root(a);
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

int ReRegisterRaster(const std::string &fileName, int rasterMode, const RasterTransform &transform,
                     const RasterClause &clause)
{
    const auto lines = ReadLines(fileName);
    if (!lines)
        return 0;
    const std::string copy = RasterCopyName(fileName);
    try {
        int result = 0;
        std::vector<std::string> out;
        out.reserve(lines->size());
        for (const std::string &line : *lines) {
            if (result != 0) {
                out.push_back(line);
            } else if (Contains(line, kCoordSys)) {
                out.push_back("  CoordSys " + clause());
                result = rasterMode + 1;
            } else if (Contains(line, "(")) {
                const auto pair = ParseTabPair(line);
                if (!pair)
                    plat::ThrowConvert(line);
                double X = pair->y, Y = pair->x;
                transform(X, Y);
                plat::CheckedFinite(X);
                plat::CheckedFinite(Y);
                out.push_back(FormatTabPair(Y, X, pair->tail));
            } else {
                out.push_back(line);
            }
        }
        if (result == 1) {
            RemoveFile(copy);
            return result;
        }
        plat::WriteFileAtomically(copy, JoinLines(out));
        return result;
    } catch (...) {
        RemoveFile(copy);
        return 0;
    }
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

    std::vector<Table> tables;
    std::vector<Corner> corners;
    int rasterCount = 0;
    for (const std::string &name : names) {
        if (name.size() <= 4 || !EqualNoCase(std::string_view(name).substr(name.size() - 4), ".TAB"))
            continue;
        const std::string base = name.substr(0, name.size() - 4);
        if (!present(base + ".TIF") || !present(base + ".TAB"))
            continue;
        Table t;
        t.path = (folder / name).string();
        auto lines = ReadLines(t.path);
        if (!lines)
            continue;
        t.lines = std::move(*lines);
        if (ReadRasters(t, corners, rasterCount))
            tables.push_back(std::move(t));
    }

    AverageCorners(corners, rasterMode == 3);

    for (Table &t : tables) {
        for (const auto &[typeLine, first] : t.rasters)
            for (size_t k = 0; k < 4; ++k) {
                std::string &line = t.lines[typeLine + 1 + k];
                const Corner &c = corners[first + k];
                line = FormatTabPair(c.Y, c.X, TailAfterParen(line));
            }
        plat::WriteFileAtomically(t.path, JoinLines(t.lines));
    }
}

} // namespace construction
