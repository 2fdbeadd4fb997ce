// The covered run of one row of a triangle, shared by the model rasterisers: where an edge function that
// changes by a fixed integer step per pixel stays above zero, found without testing every pixel.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kit::model {

inline int64_t FloorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// One edge along a row: its change per pixel and 1 / step.
struct EdgeStep {
    int64_t step;
    double inverse;
};

inline EdgeStep MakeEdgeStep(int64_t step)
{
    return EdgeStep{step, step != 0 ? 1.0 / double(step) : 0.0};
}

// Narrows [first, last] to the steps i where e + step * i > 0; false when nothing is left. The estimate
// in floating point is corrected exactly in integers.
inline bool Span(int64_t e, const EdgeStep& s, int64_t* first, int64_t* last)
{
    if (s.step == 0) return e > 0 && *first <= *last;
    if (s.step > 0) {
        if (e <= 0) {
            int64_t i = int64_t(double(-e) * s.inverse) + 1;
            while (i > 1 && e + s.step * (i - 1) > 0) --i;
            while (e + s.step * i <= 0) ++i;
            *first = std::max(*first, i);
        }
    } else {
        if (e <= 0) return false;
        int64_t i = int64_t(double(e) * -s.inverse);
        while (i > 0 && e + s.step * i <= 0) --i;
        while (e + s.step * (i + 1) > 0) ++i;
        *last = std::min(*last, i);
    }
    return *first <= *last;
}

} // namespace kit::model
