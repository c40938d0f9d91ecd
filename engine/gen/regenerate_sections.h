// Forgetting and re-reading the definitions of a circuit's sections outside a
// full generation (an edit of a text page, the attribute dialog, the start of
// a run), and the check of the analysis document's expressions against them.
#pragma once

namespace orvx {

class CThread;
struct AnalysisExpressionTexts;

// CThread::ResetSections: for one section (or all with -1) empties the
// definition table, the model records and the arrays; frees the macro
// instances and the circuit's model library list, lets every table load its
// library definitions again and forgets the folder cache.
void ResetSections(CThread& context, int section);

// CThread::RegenerateSections: re-reads the definitions of one section (or
// of every section that has pages, with -1) quietly; with spiceText a text
// document's SPICE text is processed after them. Does nothing while an
// analysis runs unless forced, nor while the SPICE dialect is undecided. The
// first failure ends the loop: its code is kept in the context (with an error
// text made from it when there is none) and that section is reset again.
// Ends with the given section (or the first visible one) current.
int RegenerateSections(CThread& context, int section, int spiceText, int force);

// CheckAnalysisTexts: expands every expression text of the analysis document
// in the top-level scope and discards the results, so that definition errors
// are reported before a run; the first group quietly.
void CheckAnalysisTexts(CThread& context);
// The same over texts the caller gathered.
void CheckAnalysisTexts(CThread& context, const AnalysisExpressionTexts& texts);

}  // namespace orvx
