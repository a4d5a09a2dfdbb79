#pragma once
// Files of other survey programs and recorders that the main window reads
// into new objects: the Кредо point and outline files, Trimble Rec500
// recorder files and the Topcon user format. The parsers take bytes and
// never raise; names are Windows-1251 bytes, 12 at most.
#include "geo_point.h"
#include "text_lines.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One object read from a file: its records in order and whether it is closed.
struct ImportedObject {
    std::vector<TGeoPoint> Points;
    bool Closed = false;
};

// ---- Кредо

// One point of a *.TOP file.
struct CredoPoint {
    int Number = 0;
    double X = 0.0, Y = 0.0;
    bool Station = false; // marked "/TS:": never part of an outline
};

// The readable lines of a *.TOP file: number, code, X, Y, H and the rest of
// the line. A line whose values do not read is left out.
std::vector<CredoPoint> ParseCredoPoints(std::string_view top);
// The same from a source read a piece at a time (a large file is never held whole).
std::vector<CredoPoint> ParseCredoPoints(const ByteSource &top, size_t piece = ReadPieceBytes);

// The outlines of a *.ABR file over those points: each line of two integers
// adds every non-station point numbered like the second (without its sign);
// any other line ends the outline, "*Z" closing it. No empty outline is kept.
std::vector<ImportedObject> ParseCredoOutlines(const std::vector<CredoPoint> &points, std::string_view abr);
std::vector<ImportedObject> ParseCredoOutlines(const std::vector<CredoPoint> &points, const ByteSource &abr,
                                               size_t piece = ReadPieceBytes);

// The outline file beside a point file: the last three characters of its
// name replaced by "ABR".
std::string CredoOutlineName(const std::string &topName);

// ---- Trimble Rec500

// The point sets of a Rec500 "*.DAT" file, one per station (kind 4 when
// entered into the drawing). A station that measured a single point is
// dropped when the next station begins; no set is left without a record.
// Blank lines are passed over, the layout being told by the first other line.
std::vector<ImportedObject> ParseTrimbleRec500(std::string_view data);
// The same sets handed one by one to `emit` as each is complete, so that a
// large file goes into the drawing without a list of them beside it.
void ParseTrimbleRec500(std::string_view data, const std::function<void(ImportedObject &&)> &emit);
// The same from a source read a piece at a time (a large file is never held whole).
void ParseTrimbleRec500(const ByteSource &source, const std::function<void(ImportedObject &&)> &emit,
                        size_t piece = ReadPieceBytes);

// ---- Topcon user format

// The five comma-separated fields of a Topcon line. Fields the line does not
// reach keep the previous line's values; the remaining text after the fourth
// comma (or the last text, however few commas) goes to field `index`.
// Fields 0 and 4 are turned to upper case.
using TopconFields = std::array<std::string, 5>;
void SplitCommaFields(std::string_view line, TopconFields &fields, int index);

// The records of a Topcon user-format file: one per line that is not blank
// (blanks and tabs only, or nothing), orientation lines ("TO" with a fifth
// field) named with their target point; each orientation line after the
// first gets a record "ТО" (Cyrillic) before it.
std::vector<TGeoPoint> ParseTopconUser(std::string_view data);
std::vector<TGeoPoint> ParseTopconUser(const ByteSource &source, size_t piece = ReadPieceBytes);
