#pragma once
// The one exception a command throws when it cannot go on. The message is the
// Russian text the user sees (UTF-8); the command wrapper shows it.
#include <cmath>
#include <stdexcept>
#include <string>

namespace plat {

class GeoError : public std::runtime_error {
public:
    explicit GeoError(const std::string &message) : std::runtime_error(message) {}
};

// Fixed texts of the run-time failures, reported like any other error.
std::string InOutErrorText(const std::string &fileName);
std::string ConvertErrorText(const std::string &text);
extern const char *const DivByZeroText;
extern const char *const InvalidOpText;
extern const char *const OverflowText;
std::string ListIndexErrorText(long long index);

[[noreturn]] void ThrowInOut(const std::string &fileName);
[[noreturn]] void ThrowConvert(const std::string &text);
[[noreturn]] void ThrowDivByZero();
[[noreturn]] void ThrowInvalidOp();
[[noreturn]] void ThrowOverflow();
[[noreturn]] void ThrowListIndex(long long index);

// Checked arithmetic for the places where the run time would raise.
double CheckedDiv(double a, double b);   // b == 0 -> division by zero (0/0 -> invalid op)
double CheckedSqrt(double v);            // v < 0 -> invalid op
double CheckedAsin(double v);            // |v| > 1 -> invalid op
double CheckedAcos(double v);            // |v| > 1 -> invalid op
// NaN -> invalid op, +-inf -> overflow.
inline double CheckedFinite(double v)
{
    if (!std::isfinite(v)) [[unlikely]] {
        if (std::isnan(v))
            ThrowInvalidOp();
        ThrowOverflow();
    }
    return v;
}

} // namespace plat
