#pragma once
// The program-wide calculation and display settings, and the circle tool's
// parameters. Nothing is stored between runs: every run starts from the
// defaults. Each deliverable holds its own instance; a test resets it with
// one assignment (Params() = CalcParams{}).
#include <cstdint>
#include <string>

struct CalcParams {
    int32_t StartNumber = 1;          // first number of automatic numbering (-10000..10000)
    uint8_t TheodoliteAccuracy = 10;  // seconds (1..60)
    uint8_t GeoDecimals = 2;          // places of coordinates, lengths, increments (0..5)
    uint8_t AreaDecimals = 2;         // places of areas (0..5)
    bool AutoNumber = true;
    bool AreaInHectares = false;
    bool RightAngles = false;         // measured angles are right angles, else left
    bool FillEmpty = false;           // zero values shown as numbers instead of empty text
    std::string NumberMask;           // prefix of automatic numbers, at most 3 characters (UTF-8)
    bool ShiftFields = true;          // side values between point rows of a point table
    bool UseWord = false;             // print into the word processor instead of the preview
    bool ReplaceNumbers = false;      // automatic numbering renames named points too
    bool ShowSeconds = true;          // angle texts to seconds, else to minutes
    bool ShowFractions = true;        // angle texts with fractions of the last unit
    bool ConnectPoints = true;        // kept and edited, read by nothing
    float AssemblyTolerance = 0.0f;   // tolerance for joining object ends
    bool AreaReduction = true;        // Gauss-Krueger reduction of areas
    int32_t LabelField = 0;           // catalogue column written beside each point (0..14)

    bool operator==(const CalcParams &) const = default;
};

struct CircleParams {
    double CircleRadius = 0.0;  // metres; 0: take it from the area
    int32_t CirclePoints = 0;   // vertices; 0: 12 when built from the area
    double CircleArea = 0.0;    // target area in the settings' area unit; 0: use the radius
    int32_t CircleShape = 0;    // 0 circle, 1 square
    bool CircleActive = false;  // a click of the input tool places the figure

    bool operator==(const CircleParams &) const = default;
};

CalcParams &Params();
CircleParams &Circle();

// Writes the defaults and clears the circle tool's parameters.
void SetDefaultParams();
