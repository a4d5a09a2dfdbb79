#pragma once
// GEO files: for each object one header record followed by its point records,
// all of one size: 112 bytes (the TGeoPoint layout, format versions 3 and 4)
// or 96 bytes in the legacy form (TOldGeoPoint, 6-byte reals and angles in
// degrees, minutes and seconds). Little-endian throughout.
#include "geo_object.h"
#include "old_formats.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PointExtent;

inline constexpr int GeoRecordSize = 112;
inline constexpr int OldGeoRecordSize = int(sizeof(TOldGeoPoint));
inline constexpr double GeoFormatVersion = 4.0;

// One point record in the files' byte layout. `size` is GeoRecordSize or one
// less (the record without its trailing reserved byte, as some tables store
// it); the missing byte reads as 0. Decoding cuts a length byte beyond the
// name's capacity.
TGeoPoint DecodeGeoRecord(const uint8_t *raw, size_t size);
void EncodeGeoRecord(const TGeoPoint &point, uint8_t *raw, size_t size);

// Reads the files in the given order into new objects (IsNew False, so
// numbered 0 or below) at the end of drawing.ObjList; every read object is
// passive. A file that cannot be opened or read ends the command at once with
// the input-output error. An object holding a real that is not finite is not
// created, and the reading goes on with the next object of its file (the
// message gives the object's place in the file). An object with a bad point
// count, or one that the end of its file cuts short, is not created and the
// rest of that file is skipped. The other files are still read, and at the
// end one GeoError names every such file. Objects read before any failure stay.
// Returns the GeoContentDigest of the drawing with what was read, taken as
// the records are read. `extent`, when given, receives the extent of the
// points of every object, those read included, also when the read fails.
uint64_t ReadGeoFiles(DrawingState &drawing, const std::vector<std::string> &paths, PointExtent *extent = nullptr);
inline uint64_t ReadGeoFiles(const std::vector<std::string> &paths, PointExtent *extent = nullptr)
{
    return ReadGeoFiles(Drawing(), paths, extent);
}

// One file's bytes already in memory; `name` is the file name used in
// messages. Returns the problems found (empty when the whole file was read);
// raises only for what ends the command. `digest`, when given, receives the
// GeoContentDigest of the drawing with what was read.
std::vector<std::string> ReadGeoData(DrawingState &drawing, std::string_view data, const std::string &name,
                                     uint64_t *digest = nullptr);

// Writes every object of drawing.ObjList that has at least one record, in list
// order, in format version 4. Empty rows are not written and not counted.
// The file replaces the target through plat::AtomicFile: written beside it,
// flushed to disk and renamed over it only when complete, so a failed write
// or a power failure leaves the old file whole. A target the user made
// read-only is not replaced. Failures raise the input-output error naming the
// file; a point holding NaN or an infinity raises the invalid-operation error
// and nothing is replaced. Returns the GeoContentDigest of the drawing, taken
// as the records are written.
uint64_t WriteGeoFile(const DrawingState &drawing, const std::string &path);
inline uint64_t WriteGeoFile(const std::string &path) { return WriteGeoFile(Drawing(), path); }

// A digest (XXH3, 64 bits) of what WriteGeoFile would write from the
// drawing, selection left out (a header's State, a record's Selected and
// Mark) and the line the ruler tool is drawing too (the active object of
// kind okRuler while ToolMode is tmRuler; any other object of that kind, one
// read from a file, counts): two drawings with the same digest hold the same
// data, but for a chance of one in 2^64. 0 for a drawing that holds no
// record; never 0 otherwise.
uint64_t GeoContentDigest(const DrawingState &drawing);

// GeoContentDigest of the drawing when it was last read from or written to a
// GEO file; 0, an empty drawing, when the program starts. The data has
// changed since when the digest now differs.
uint64_t &SavedGeoContent();

