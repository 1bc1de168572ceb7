/*
 * A shared static zero array stands in for flat responses. Storage is allocated on the first write
 * and given back once every point is 0 again.
 */
#include "display/ResponseBuffer.h"

#include <algorithm>

const ResponseBuffer::Array& ResponseBuffer::zeros() {
    static const Array none{};
    return none;
}

ResponseBuffer::Array* ResponseBuffer::writable() {
    if (!points_) points_ = std::make_unique<Array>(); // value-initialised: zeros
    return points_.get();
}

void ResponseBuffer::releaseIfFlat() {
    if (points_ && std::all_of(points_->begin(), points_->end(), [](double v) { return v == 0.0; }))
        points_.reset();
}

// The comparison is point by point, so a flat buffer equals one that holds storage filled with
// zeros.
bool operator==(const ResponseBuffer& a, const ResponseBuffer& b) {
    return std::equal(a.begin(), a.end(), b.begin());
}
