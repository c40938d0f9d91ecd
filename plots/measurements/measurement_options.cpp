/*
 * Fills in missing output file names and converts between delimiter characters and radio ids, so
 * the stored settings and the dialog's controls can be matched without a window.
 */
#include "plots/measurements/measurement_options.h"

#include "core/files/path_groups.h"
#include "engine/context/documents.h"
#include "plots/measurements/measurement_outputs.h"

namespace orvx {

void PrepareMeasurementOptions(CG2DDoc& plot) {
  MeasurementSet& set = plot.measurementSet;
  if (set.performanceFileName.empty()) MakeDefaultMeasurementFileName(plot, set.performanceFileName, 0);
  if (set.measureFileName.empty()) MakeDefaultMeasurementFileName(plot, set.measureFileName, 1);
}

int DelimiterRadio(char delimiter) {
  switch (delimiter) {
    case '\t':
      return kDelimTab;
    case ';':
      return kDelimSemicolon;
    case ',':
      return kDelimComma;
    case ' ':
      return kDelimBlank;
    default:
      return kDelimOther;
  }
}

char DelimiterOfRadio(int radio, const std::string& other) {
  switch (radio) {
    case kDelimTab:
      return '\t';
    case kDelimSemicolon:
      return ';';
    case kDelimComma:
      return ',';
    case kDelimOther:
      return other.empty() ? ' ' : other.front();
    // The blank radio and any unknown id both end here, so the caller always gets a usable
    // delimiter.
    default:
      return ' ';
  }
}

std::string ShortenedFileName(const std::string& typed) {
  const std::size_t a = typed.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  // The last position is inclusive, hence the + 1: two blanks, "a.txt" and one blank give a = 2,
  // last = 6 and a length of 5.
  std::string name = typed.substr(a, typed.find_last_not_of(" \t") - a + 1);
  MakeRelativePath(name, 0);
  return name;
}

}  // namespace orvx
