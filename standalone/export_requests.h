#pragma once
// What "&Экспорт" sends to the GIS: the grid's points gathered into one
// object (a point, an open line or a closed polygon, in parts) and the
// request texts that carry it, eight coordinate pairs at a time.
#include <string>
#include <vector>

namespace zemlar {

// One gathered point in the GIS's system: its part text (the label before
// the first "-"), northing X and easting Y.
struct ExportRecord {
    std::string Part;
    double X = 0.0;
    double Y = 0.0;
};

enum ObjectKind { kSinglePoint = 0, kOpenLine = 1, kClosedPolygon = 2 };

struct ExportObject {
    int Kind = kOpenLine;
    std::vector<ExportRecord> Records;
    // Parallel to Records: the last point of a part that is not the object's last.
    std::vector<bool> PartEnd;
};

// Gathers the rows (in grid order, empty rows already left out). A row that
// repeats the first point of its part (the reference: the first row after
// the start or after the last closing) exactly, in the same part, closes it:
// it is dropped and the object is closed. One point left is a single point.
ExportObject GatherExport(const std::vector<ExportRecord> &rows);

// One coordinate pair: easting, then northing, each right-aligned in 15
// characters with 6 decimals and `separator` as the decimal separator. With
// `partEnd` the northing field starts with "0": where the number fills all
// 15 characters it is written with as many fewer decimals as leave a blank
// in front, so the mark never takes a digit or the sign.
std::string ExportPair(double X, double Y, bool partEnd, char separator);

// The requests, in order: "AddObj" with each full batch of 8 pairs, then
// "ApplayObj" with the kind digit, the number of remaining pairs (0..7) and
// those pairs.
std::vector<std::string> ExportRequests(const ExportObject &object, char separator);

} // namespace zemlar
