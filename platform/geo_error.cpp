/*
 * Builds the Russian run-time error texts, throws them as GeoError, and checks division, square
 * root and inverse sine and cosine so bad input throws instead of giving NaN or infinity.
 */
#include "geo_error.h"

#include <cmath>

namespace plat {

const char *const DivByZeroText = "Деление на ноль при операции с плавающей точкой";
const char *const InvalidOpText = "Недопустимая операция с плавающей точкой";
const char *const OverflowText = "Переполнение при операции с плавающей точкой";

std::string InOutErrorText(const std::string &fileName)
{
    // An empty name leaves the file part out.
    if (fileName.empty())
        return "Ошибка ввода-вывода";
    return "Ошибка ввода-вывода: файл \"" + fileName + "\"";
}

std::string ConvertErrorText(const std::string &text)
{
    return "'" + text + "' не является допустимым числом";
}

std::string ListIndexErrorText(long long index)
{
    return "Индекс списка вне границ (" + std::to_string(index) + ")";
}

void ThrowInOut(const std::string &fileName) { throw GeoError(InOutErrorText(fileName)); }
void ThrowConvert(const std::string &text) { throw GeoError(ConvertErrorText(text)); }
void ThrowDivByZero() { throw GeoError(DivByZeroText); }
void ThrowInvalidOp() { throw GeoError(InvalidOpText); }
void ThrowOverflow() { throw GeoError(OverflowText); }
void ThrowListIndex(long long index) { throw GeoError(ListIndexErrorText(index)); }

double CheckedDiv(double a, double b)
{
    if (b == 0.0) {
        // 0/0 and NaN/0 are invalid operations; any other numerator gives division by zero.
        if (a == 0.0 || std::isnan(a))
            ThrowInvalidOp();
        ThrowDivByZero();
    }
    // A nonzero divisor can still overflow: 1e308 / 1e-10 is infinite and throws the overflow
    // text.
    return CheckedFinite(a / b);
}

double CheckedSqrt(double v)
{
    // Written as a negated test so that NaN, which fails every comparison, also throws.
    if (!(v >= 0.0))
        ThrowInvalidOp();
    return std::sqrt(v);
}

double CheckedAsin(double v)
{
    if (!(v >= -1.0 && v <= 1.0))
        ThrowInvalidOp();
    return std::asin(v);
}

double CheckedAcos(double v)
{
    if (!(v >= -1.0 && v <= 1.0))
        ThrowInvalidOp();
    return std::acos(v);
}

} // namespace plat
