// Testing and listing the ".WARNING" conditions during a run (the reader and
// the compile pass live with the analysis limits).
#pragma once

#include <string>

#include "core/profile/number_format.h"

namespace orvx {

class CThread;
struct WarningCondition;

// The run variable's name in a warning line: "F" (AC, stability), "DCIN"
// (DC), "T" (transient and the distortion analyses), "" otherwise.
const char* RunXName(int analysisKind);

// The listed line of a fired warning: name ("Warning:" when it has none)
// and "<message> [<value text>=<value> ]at <X name>=<X>".
void BuildWarningText(const WarningCondition& w, int analysisKind, const FormatSpec& format, std::string* name,
                      std::string* text);

// A run case starts: every condition may fire again and the next fired one
// writes the heading.
void PrepareWarningsForRun(CThread& context);

}  // namespace orvx
