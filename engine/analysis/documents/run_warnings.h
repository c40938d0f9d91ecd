// Testing and listing the ".WARNING" conditions during a run (the reader and
// the compile pass live with the analysis limits).
#pragma once

#include <string>

#include "core/profile/number_format.h"

namespace orvx {

class CCTDoc;
class CG2DDoc;
struct DrawingItem;
struct GridTextItem;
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

// The end of a run: every fired warning's line goes into the schematic text
// of its name (one grid text per name, placed with the name's layout; the
// name on the first line, one line per warning below); texts no fired
// warning takes are removed with their layout remembered. 1 when anything
// was placed or removed, 0 when nothing changed, 15002 out of memory.
int PlaceWarningTexts(CThread& context, const CG2DDoc& plot);

// The warning texts of a circuit whose last run was a 2D analysis written
// again from its fired warnings (the number format may have changed); not
// while a run goes on. 1 when a shown text changed, else 0.
int EvaluateRunWarnings(CCTDoc& document);

// The warning text of the first fired warning whose condition names the
// part (when given) or the schematic node number (-1: none); null when
// there is none. The schematic paints such parts and wires in the colours
// of their warning's text.
GridTextItem* FindWarningTextOf(CThread& context, const DrawingItem* part, int node);

}  // namespace orvx
