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

// One edge of a triangle row after row: the edge value e at a row's first pixel changes by `rowStep` from one
// row to the next and by `step` from one pixel to the next. The bound on the steps i with e + step * i > 0 is
// a floor division by |step|, carried from row to row as a quotient and a remainder (no division per row).
class EdgeRows {
public:
    EdgeRows(int64_t e, int64_t step, int64_t rowStep) : e_(e), rowStep_(rowStep), step_(step)
    {
        if (step == 0) return;
        // step > 0: the first step inside is floor(-e / step) + 1; step < 0: the last is floor((e - 1) / -step).
        divisor_ = step > 0 ? step : -step;
        const int64_t n = step > 0 ? -e : e - 1;
        const int64_t dn = step > 0 ? -rowStep : rowStep;
        quot_ = FloorDiv(n, divisor_);
        rem_ = n - quot_ * divisor_;
        rowQuot_ = FloorDiv(dn, divisor_);
        rowRem_ = dn - rowQuot_ * divisor_;
    }
    int64_t Value() const { return e_; }
    // What is carried from row to row, for walkers that step several edges at once.
    int64_t Step() const { return step_; }
    int64_t RowStep() const { return rowStep_; }
    int64_t Quotient() const { return quot_; }
    int64_t Remainder() const { return rem_; }
    int64_t RowQuotient() const { return rowQuot_; }
    int64_t RowRemainder() const { return rowRem_; }
    int64_t Divisor() const { return divisor_; }
    // Narrows [first, last] to the steps i of this row where e + step * i > 0 (leaves first > last where none).
    void Narrow(int64_t* first, int64_t* last) const
    {
        if (step_ > 0)
            *first = std::max(*first, quot_ + 1);
        else if (step_ < 0)
            *last = std::min(*last, quot_);
        else if (e_ <= 0)
            *last = -1;
    }
    void NextRow()
    {
        e_ += rowStep_;
        quot_ += rowQuot_;
        rem_ += rowRem_;
        if (rem_ >= divisor_) {
            rem_ -= divisor_;
            ++quot_;
        }
    }

private:
    int64_t e_, rowStep_, step_;
    int64_t divisor_ = 1, quot_ = 0, rem_ = 0, rowQuot_ = 0, rowRem_ = 0;
};

} // namespace kit::model
