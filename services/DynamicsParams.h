#pragma once

// The fields of a compressor and of a gate record that their windows edit, numbered as the
// windows' rows and as the main window's SetCompParam and SetGateParam take them. Threshold,
// attack and release have the same numbers in both, so one setter serves their shared words.
namespace CompParam {
enum Param : int { Threshold, Attack, Release, Ratio, Knee };
} // namespace CompParam

namespace GateParam {
enum Param : int { Threshold, Attack, Release, Hold };
} // namespace GateParam

static_assert(int(CompParam::Threshold) == int(GateParam::Threshold) &&
              int(CompParam::Attack) == int(GateParam::Attack) &&
              int(CompParam::Release) == int(GateParam::Release));
