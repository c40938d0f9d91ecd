// Expansion of the transmission-line part: an ideal line (ZO with TD, or F
// and NL) or a lossy RLGC line, decided by its model and its value text.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvx {

class CThread;
class CIdealLineRecord;
struct ComponentItem;

inline constexpr int kMsgLineNeedsZo = 10859;
inline constexpr int kMsgLineNeedsFrequency = 10867;
inline constexpr int kMsgLineDelayTooSmall = 10892;
inline constexpr int kTypeTline = 15;
inline constexpr double kMinimumLineDelay = 1e-16;
// Model parameters of a line.
inline constexpr int kLineParamZO = 0, kLineParamTD = 1, kLineParamF = 2, kLineParamNL = 3, kLineParamR = 4,
                     kLineParamL = 5, kLineParamG = 6, kLineParamC = 7, kLineParamLEN = 8;
// The part's expression texts of R, L, G and C of a lossy line.
inline constexpr std::uint64_t kAttrIdRValue = 109, kAttrIdLValue = 110, kAttrIdCValue = 111,
                               kAttrIdGValue = 112;
inline constexpr const char* kIdealLineDelayTemplate = "<[Z0=%t][TD=%t]>";
inline constexpr const char* kIdealLineFrequencyTemplate = "<[Z0=%t][F=%t][NL=%t]>";
inline constexpr const char* kLossyLineTemplate = "<[LEN=%t][R=%s][L=%s][G=%s][C=%s]>";

// Whether the first occurrence of the keyword (case-sensitive) stands at
// the start of the text or after a blank and is followed, after blanks, by
// "=".
bool HasKeywordAssignment(std::string_view text, std::string_view keyword);

// The instance values given over the model's: ZO is required (10859);
// without TD a non-zero F and NL give TD = NL/F (10859 without F, 10867 for
// F = 0 or NL missing or 0). Reported for the line's part; 0 or 15055.
int MergeIdealLineParams(CThread& context, CIdealLineRecord& line);

int GenerateTline(CThread& context, ComponentItem& part);

}  // namespace orvx
