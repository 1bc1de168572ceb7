/*
 * The single grid is built on the first call of instance(). Each point's columns are derived from
 * its angle.
 */
#include "display/ResponseGrid.h"

#include <cmath>
#include <numbers>

const ResponseGrid& ResponseGrid::instance() {
    static const ResponseGrid grid;
    return grid;
}

double ResponseGrid::frequencyAt(int i) {
    // At i = 4096 this gives 10^log10(48000) = 48000 Hz, and at i = 0 it gives 10^0 = 1 Hz.
    return std::pow(10.0, std::log10(ResponseGridSize::TopHz) * i / ResponseGridSize::Points);
}

double ResponseGrid::angleAt(int i) {
    return std::numbers::pi * frequencyAt(i) / ResponseGridSize::TopHz;
}

ResponseGrid::ResponseGrid() {
    for (int i = 0; i < ResponseGridSize::Points; ++i) {
        const double w = angleAt(i);
        const auto k = static_cast<std::size_t>(i);
        cos1[k] = std::cos(-w);
        sin1[k] = std::sin(-w);
        cos2[k] = std::cos(-2.0 * w);
        sin2[k] = std::sin(-2.0 * w);
        // Multiplying by 48000 / π undoes angleAt, which gives back f_i.
        hz[k] = w * ResponseGridSize::TopHz / std::numbers::pi;
    }
}
