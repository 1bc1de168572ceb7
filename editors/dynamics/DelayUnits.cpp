/*
 * Converts a delay word to milliseconds, metres and feet and back, and reads typed box text into a
 * word. It also places a delay line's picture and dashes, all without widgets. readTypedDelay
 * chains the text tests, a clamp, stepValue and roundStep, while drags go through inDragZone,
 * dragTravel and dragPosition.
 */
#include "editors/dynamics/DelayUnits.h"
#include "editors/dynamics/DynamicsEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace DelayUnits {

namespace {
constexpr double MilliPerUnit = 0.001; // ms·m/s -> m
constexpr double MsPerSecond = 1000.0;

double largest(Unit unit) {
    switch (unit) {
    case Unit::Ms:
        return LargestMs;
    case Unit::Metre:
        return LargestMetres;
    case Unit::Foot:
        return LargestFeet;
    }
    return LargestMs;
}

const char* largestText(Unit unit) {
    switch (unit) {
    case Unit::Ms:
        return "680";
    case Unit::Metre:
        return "233.580";
    case Unit::Foot:
        return "766.329";
    }
    return "680";
}
} // namespace

// Output word 480 is 480 / 48 = 10 ms, 480 × 343.5 / 48 × 0.001 = 3.435 m and 3.435 × 3.2808 ≈
// 11.270 ft; input word 960 is 960 × (1 / 96) = 10 ms.
double positionToUnit(const Scale& scale, Unit unit, int p) {
    // Outputs: p / rate; inputs: p × (1 / rate); the factors in this order.
    const double ms = scale.outputForm ? p / scale.samplesPerMs : p * (1.0 / scale.samplesPerMs);
    const double metres =
        scale.outputForm ? p * double(DelaySoundSpeed) / scale.samplesPerMs * MilliPerUnit
                         : p * double(DelaySoundSpeed) * (1.0 / scale.samplesPerMs) * MilliPerUnit;
    const double feet =
        scale.outputForm
            ? p * double(DelaySoundSpeed) / scale.samplesPerMs * FeetPerMetre * MilliPerUnit
            : p * double(DelaySoundSpeed) * (1.0 / scale.samplesPerMs) * FeetPerMetre *
                  MilliPerUnit;
    switch (unit) {
    case Unit::Ms:
        return ms;
    case Unit::Metre:
        return metres;
    case Unit::Foot:
        return feet;
    }
    return ms;
}

std::string formatPosition(const Scale& scale, Unit unit, int p) {
    char buf[64];
    // to_chars ignores the locale, so the point is always '.'; three fixed decimals turn 11.269548
    // into 11.270.
    const auto r = std::to_chars(buf, buf + sizeof buf, positionToUnit(scale, unit, p),
                                 std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

std::string timeLabel(const Scale& scale, int p) {
    return formatPosition(scale, Unit::Ms, p) + "ms";
}

// Inverse of positionToUnit: 3.435 m / 343.5 = 0.01 s, × 48 × 1000 = 480 on OutputScale; feet go
// through MetresPerFoot, so 11.27 ft gives about 480.02.
double stepValue(const Scale& scale, Unit unit, double v) {
    switch (unit) {
    case Unit::Ms:
        return v * scale.samplesPerMs;
    case Unit::Metre:
        return v / double(DelaySoundSpeed) * scale.samplesPerMs * MsPerSecond;
    case Unit::Foot:
        return v * scale.samplesPerMs * MsPerSecond / double(DelaySoundSpeed) * MetresPerFoot;
    }
    return 0.0;
}

int roundStep(double s) {
    const double whole = std::trunc(s);
    int position = static_cast<int>(whole);
    // Compares ten times the fraction with 5: 2.6 gives 6 > 5 and rounds to 3, while 2.5 gives 5
    // and stays 2.
    if (10 * s - 10 * whole > 5) ++position;
    return position;
}

TypedDelay readTypedDelay(const Scale& scale, Unit unit, std::string_view text,
                          int currentPosition) {
    using namespace DelayText;
    const std::string t = DynamicsEntry::stripSuffix(text, DynamicsEntry::SuffixGroup::Decibel);
    if (!isSignedText(t)) return {TypedDelay::Reject};
    double v = 0;
    // Allowed characters without a number, such as "+" or "1-", reach here and leave the text as
    // typed.
    if (!readDecimal(t, v)) return {TypedDelay::NotANumber};
    // Negatives become 0; above the limit, 900 typed in ms becomes 680, which is 680 × 48 = 32640
    // on OutputScale and 680 × 96 = 65280 on InputScale, each scale's maxWord.
    if (v < 0)
        v = 0;
    else if (v > largest(unit))
        readDecimal(largestText(unit), v);
    // The clamped value stays within the slider's range, so the word fits an int.
    const int position = roundStep(stepValue(scale, unit, v));
    if (position == currentPosition) return {TypedDelay::Reject};
    return {TypedDelay::Accept, position};
}

int pictureLeft(int p, int lineWidth, int maxWord) {
    if (maxWord <= 0) return PictureBaseLeft;
    // Integer division truncates: on OutputScale, word 100 on a 450 px line gives 36000 / 32640 =
    // 1, so the left is 41.
    return static_cast<int>(static_cast<long long>(p) * (lineWidth - LineMargin) / maxWord) +
           PictureBaseLeft;
}

std::string dashes(int pixels) {
    return pixels <= 0 ? std::string() : std::string(pixels / DashPixels, '-');
}

bool inDragZone(int x, int y, int pictureLeftPx, int lineHeight) {
    // x must lie strictly between pictureLeftPx − 40 and pictureLeftPx − 10, and y within 15 px of
    // the line's middle.
    return std::abs(x - pictureLeftPx + 25) < 15 && std::abs(y - lineHeight / 2) < 15;
}

int dragTravel(int x, int lineWidth) {
    // With a 450 px line, x 500 is capped at 375 and gives 360, the full travel; x 10 gives −5.
    return std::min(x, lineWidth - 75) - 15;
}

int dragPosition(int x, int lineWidth, int maxWord) {
    const int travel = lineWidth - LineMargin;
    if (travel <= 0) return 0;
    // x 195 on a 450 px line travels 180, so OutputScale gives 180 × 32640 / 360 = 16320.
    const double p = std::trunc(double(dragTravel(x, lineWidth)) * maxWord / travel);
    return p < 0 ? 0 : static_cast<int>(p);
}

} // namespace DelayUnits

namespace DelayText {

bool isSignedText(std::string_view text) {
    if (text.empty() || text == "-" || text == ".") return false;
    constexpr std::string_view Allowed = "0123456789.-+";
    if (text.find_first_not_of(Allowed) != std::string_view::npos) return false;
    return std::count(text.begin(), text.end(), '.') <= 1 &&
           std::count(text.begin(), text.end(), '-') <= 1;
}

bool readDecimal(std::string_view text, double& value) {
    bool negative = false;
    // The sign is stripped by hand because from_chars does not accept a leading '+'; only one sign
    // is taken, so "+-5" fails.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits and at most one point; at least one digit.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos)
        return false;
    if (std::count(text.begin(), text.end(), '.') > 1 ||
        text.find_first_of("0123456789") == std::string_view::npos)
        return false;
    double v = 0;
    const auto r =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    value = negative ? -v : v;
    return true;
}

} // namespace DelayText
