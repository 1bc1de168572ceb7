#pragma once
#include "display/ResponseConstants.h"

#include <array>
#include <cstddef>
#include <memory>

// A section's response on the grid. A flat response (every point 0) holds no storage: most of
// an EQ window's 27 sections stay flat for the whole run, and each would keep 32 kB. Reading
// a flat response reads zeros; data() gives storage to write into, allocating it if needed.
class ResponseBuffer {
public:
    static constexpr std::size_t Points = ResponseGridSize::Points;
    using const_iterator = const double*;
    using value_type = double;

    ResponseBuffer() = default;
    ResponseBuffer(const ResponseBuffer& other) { *this = other; }
    ResponseBuffer& operator=(const ResponseBuffer& other) {
        if (this == &other) return *this;
        if (!other.points_)
            points_.reset();
        else
            *writable() = *other.points_;
        return *this;
    }

    // Storage to write the response into (zeros when it was flat).
    double* data() { return writable()->data(); }
    const double* data() const { return points_ ? points_->data() : zeros().data(); }

    double operator[](std::size_t i) const { return data()[i]; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + Points; }
    static constexpr std::size_t size() { return Points; }

    // Every point set to value; a flat response gives its storage back.
    void fill(double value) {
        if (value == 0.0)
            points_.reset();
        else
            writable()->fill(value);
    }
    // Gives the storage back when every point is 0.
    void releaseIfFlat();
    bool holdsStorage() const { return static_cast<bool>(points_); }

    friend bool operator==(const ResponseBuffer& a, const ResponseBuffer& b);

private:
    using Array = std::array<double, Points>;
    static const Array& zeros();
    Array* writable();

    std::unique_ptr<Array> points_;
};
