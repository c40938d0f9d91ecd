// Small texts and lookups over model values that every holder of model
// parameters shares: integer-valued parameters, value texts that say
// "UNDEFINED" or "undefined" for a value not given, and the message that
// lists the LEVEL values a MOSFET model may take.
#pragma once

#include <cstddef>
#include <string>

namespace orvx {

class CThread;
struct SourcePos;

// 1 when parameter `index` of model type `type` holds an integer (its LEVEL
// flag is set), else 0 (also for a bad type or index).
int ModelParamIsInteger(int type, int index);

// "UNDEFINED" for the not-given value, else the value truncated toward zero
// to a 32-bit integer (held inside the int range) in decimal. Returns buffer.
char* FormatIntOrUndefined(char* buffer, std::size_t size, double value);
// "undefined" for the not-given value, else the engineering number with 15
// digits, trailing blanks removed. Returns buffer.
char* FormatParamValueOrUndefined(char* buffer, std::size_t size, double value);

// Which MOSFET types the LEVEL list names: only thermal ones for 14078, only
// non-thermal ones for 14079, every one for any other code.
inline constexpr int kMsgThermalNeedsThermalModel = 14078;
inline constexpr int kMsgNonThermalNeedsPlainModel = 14079;

// "LEVEL must be " and the LEVEL of each MOSFET type taken (in table order,
// a level equal to the one before it skipped, level 1 standing for 1, 2 and
// 3), the last two joined by " or " and closed by "."; a line break follows
// the comma that takes the text past each further 100 characters. The codes
// 14078 and 14079 add the sentence on thermal definitions.
std::string LevelChoicesText(int code);
// Reports LevelChoicesText(code) as an error with the source position and
// the text line as its context (either may be null).
void ReportLevelChoices(CThread* document, const SourcePos* position, const char* line, int code);

}  // namespace orvx
