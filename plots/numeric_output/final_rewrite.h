// The end of a run whose curves use end-of-run functions: each branch left
// a mark line ("$$WaveformFinalExpr$$=<branch>") in the numeric output in
// place of its values; once the final values exist the file is written
// again with the branch's measurement and waveform values in place of
// every mark, all other lines as they were.
#pragma once

#include <string>

namespace orvx {

class CG2DDoc;

// Rewrites the document's numeric output file when the run needs it
// (CG2DDoc::NeedsFinalRewrite). The new text goes through the document's
// pending stream, so a failure leaves the file as the run wrote it.
void RewriteNumericOutput(CG2DDoc& plot);

// The branch of a mark line, -1 for a line that is no mark or whose number
// is not one of the `branches` of the run.
int FinalMarkBranch(const std::string& line, int branches);

}  // namespace orvx
