#pragma once
#include <QColor>
#include <QFont>

#include <cstdint>

// Value types of the response plot: colours, fonts, the enumerations of its properties and
// the mouse shift state. Colours are 0x00BBGGRR words as the device tables give them; a word
// with the top byte 0xFF names a system colour by its index (0x0F button face, 0x0A active
// border, ...), resolved from the application palette when drawn.
using PlotColor = std::uint32_t;

namespace PlotColors {
constexpr PlotColor Black = 0x000000;
constexpr PlotColor White = 0xFFFFFF;
constexpr PlotColor Red = 0x0000FF;
constexpr PlotColor Lime = 0x00FF00;
constexpr PlotColor Yellow = 0x00FFFF;
constexpr PlotColor SystemFlag = 0xFF000000;          // top byte of a system colour
constexpr PlotColor ActiveBorder = SystemFlag | 0x0A; // the system's active border colour
constexpr PlotColor ButtonFace = SystemFlag | 0x0F;   // the system's button face colour
} // namespace PlotColors

// 0x00BBGGRR (or a system colour) to a Qt colour.
QColor toQColor(PlotColor c);

// A font with its colour, as the plot's four fonts and the page canvases carry them.
struct PlotFont {
    QFont font;
    PlotColor color = PlotColors::Black;
};

enum class TMyAxisStyle { Box, Centered, CenteredBox, LB, None };
enum class TMyAxisFormat { Linear, Log };
enum TStringFloatFormat { sffGeneral, sffExponent, sffFixed, sffNumber, sffCurrency };
enum TFFTNumber { n256, n512, n1024, n2048, n4096 }; // 256 * 2^v grid points
enum TSampleRate { n48000, n96000, n192000 };        // top frequency 24000 * (v + 1) Hz
// 0 line; 1 squares in the plot colour; 2 squares in the control colour; 3 line and filled
// squares; 4 line and squares in the control colour.
enum TMyPlotStyle {
    psLine = 0,
    psSquares = 1,
    psHollowSquares = 2,
    psLineSquares = 3,
    psLineHollowSquares = 4
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Shift state of a mouse event: modifier keys and the buttons held, as one bit set.
using TShiftState = unsigned;
namespace Shift {
constexpr TShiftState Shift = 1;
constexpr TShiftState Alt = 2;
constexpr TShiftState Ctrl = 4;
constexpr TShiftState Left = 8;
constexpr TShiftState Right = 16;
constexpr TShiftState Middle = 32;
constexpr TShiftState Double = 64;
} // namespace Shift
