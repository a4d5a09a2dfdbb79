/*
 * Each accessor returns its single function-local settings object.
 */
#include "params.h"

CalcParams &Params()
{
    static CalcParams params;
    return params;
}

CircleParams &Circle()
{
    static CircleParams circle;
    return circle;
}

void SetDefaultParams()
{
    Params() = CalcParams{};
    Circle() = CircleParams{};
}
