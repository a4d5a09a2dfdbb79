#pragma once
// Field books of total stations and of a satellite receiver, read into one
// new point set. The parsers take the file's bytes and give the point records
// in object order; they never raise. Angles come out in degrees, distances
// and coordinates in metres; names are Windows-1251 bytes, 12 at most.
//
// BeginImportObj and EndImportObj frame an import in the drawing: the first
// makes the new point set the active object, the second fits the view to it
// or removes it when it stayed empty.
#include "geo_object.h"
#include "text_lines.h"

#include <functional>
#include <string_view>
#include <vector>

// Each parser reads either the bytes of a whole file or a source read a
// piece at a time (a large file is never held whole).

// Leica TC600 coded lines ("STA" station blocks, "PPT" point blocks).
std::vector<TGeoPoint> ParseTC600(std::string_view data);
std::vector<TGeoPoint> ParseTC600(const ByteSource &source, size_t piece = ReadPieceBytes);

// The tacheometer stream of "Z" (or byte 8B) station marks and "N" points.
std::vector<TGeoPoint> ParseTa3M(std::string_view data);
std::vector<TGeoPoint> ParseTa3M(const ByteSource &source, size_t piece = ReadPieceBytes);

// Fixed-width 3Ta5 lines of 12-character fields with record codes.
std::vector<TGeoPoint> Parse3Ta5(std::string_view data);
std::vector<TGeoPoint> Parse3Ta5(const ByteSource &source, size_t piece = ReadPieceBytes);

// The three forms of "Z" station and "N" point records of the 2Ta5.
enum class Ta5Form {
    Old, // ignored, direction, distance
    New, // slope distance, ignored, direction, vertical angle
    Five // ignored, slope distance, ignored, direction, vertical angle
};
std::vector<TGeoPoint> Parse2Ta5(std::string_view data, Ta5Form form);
// The same records handed one by one to `emit` as they are read, so that a
// large file goes into the drawing without a list of them beside it.
void Parse2Ta5(std::string_view data, Ta5Form form, const std::function<void(const TGeoPoint &)> &emit);
// The same from a source read a piece at a time (a large file is never held whole).
void Parse2Ta5(const ByteSource &source, Ta5Form form, const std::function<void(const TGeoPoint &)> &emit,
               size_t piece = ReadPieceBytes);

// Sersel "*.KIN" position lines: "GLL," ... ",N," ... ",E," ... ",M".
std::vector<TGeoPoint> ParseSerselKin(std::string_view data);
std::vector<TGeoPoint> ParseSerselKin(const ByteSource &source, size_t piece = ReadPieceBytes);

// A new point set (kind 4, numbered as read from a file) that becomes the
// active object, with the select tool chosen.
TGeoObj *BeginImportObj(DrawingState &drawing);
// Appends copies of the records to the object.
void AppendRecords(TGeoObj &obj, const std::vector<TGeoPoint> &records);
// Fits the view to the active object when it has points, otherwise removes
// it and refreshes the caption; repaints the whole plan.
void EndImportObj(DrawingState &drawing);
