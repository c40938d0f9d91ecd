// Formulas of text objects in the run cycle: the texts of the text objects
// that belong to the current analysis (of the plot document and of the
// circuit's windows) come from the window layer; before a run they are
// compiled once, so that the measurement blocks they call are made (and
// marked as made for a formula), and after the preparation the text objects
// are evaluated again. Headless: no text objects.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CG2DDoc;
class CThread;

struct TextFormulaSource {
  // The formulas of the text objects listed for the document's analysis
  // kind, then the expression texts of the items of that kind's second list
  // (left out for the distortion analyses).
  std::vector<std::string> (*formulas)(CG2DDoc& plot) = nullptr;
  // Evaluates the formulas of the document's and the open circuit windows'
  // text objects again.
  void (*reevaluate)(CG2DDoc& plot) = nullptr;
};
void SetTextFormulaSource(const TextFormulaSource& source);

// Compiles every formula once with the context's formula flag set (cleared
// on every way out); the records made meanwhile carry the formula mark.
void CompileTextFormulas(CG2DDoc& plot, CThread& context);
void ReevaluateTextObjects(CG2DDoc& plot);

}  // namespace orvx
