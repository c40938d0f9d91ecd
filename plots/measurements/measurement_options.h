// What the measurements options dialog does to a set, without the dialog:
// the default file names stored when it opens, the delimiter radio of a
// character and the character of a radio, and a typed file name shortened.
#pragma once

#include <string>

namespace orvx {

class CG2DDoc;

// Control ids of the options dialog (template 18307).
inline constexpr int kMeasurementsOptionsTemplate = 18307;
inline constexpr int kDelimTab = 15505;
inline constexpr int kDelimSemicolon = 15506;
inline constexpr int kDelimComma = 15507;
inline constexpr int kDelimBlank = 15508;
inline constexpr int kDelimOther = 15509;
inline constexpr int kDelimOtherEdit = 15510;
inline constexpr int kGeneratePerformanceWorkbook = 18308;
inline constexpr int kGeneratePerformanceText = 18309;
inline constexpr int kGenerateMeasureWorkbook = 18310;
inline constexpr int kGenerateMeasureText = 18311;
inline constexpr int kPerformanceFileEdit = 18312;
inline constexpr int kMeasureFileEdit = 18313;
inline constexpr int kBrowsePerformanceFile = 18314;
inline constexpr int kBrowseMeasureFile = 18315;
inline constexpr int kAutoMeasure = 18316;
inline constexpr int kBrowseBitmap = 633;
inline constexpr int kMeasurementFileFilter = 10134;

// Empty file names of the set become their defaults at once.
void PrepareMeasurementOptions(CG2DDoc& plot);
// The radio of a delimiter (kDelimOther for any other character).
int DelimiterRadio(char delimiter);
// The delimiter of a radio: for kDelimOther the first character of other,
// a blank when it is empty.
char DelimiterOfRadio(int radio, const std::string& other);
// A typed file name trimmed and shortened to the program's folder tokens.
std::string ShortenedFileName(const std::string& typed);

}  // namespace orvx
