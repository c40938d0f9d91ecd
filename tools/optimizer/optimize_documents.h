// Where a circuit keeps its optimization problems: one per analysis, in the
// analysis' settings record, so that they load, save and copy with it; and
// the circuit file's "Optimize" section over them.
#pragma once

#include "tools/optimizer/optimize_section.h"

namespace orvx {

class CCirDoc;
class CircuitFileContext;
struct AnalysisSettings;

// The optimizer data of the analysis, made on first use; null for null.
OptimizeDocument* OptimizeDocumentOf(AnalysisSettings* settings);
// The data of every analysis the circuit has (null where it has none).
OptimizeDocuments OptimizeDocumentsOf(CCirDoc* circuit);

int ReadWriteOptimizeSection(CircuitFileContext& file);
// Makes the circuit file read and write "Optimize" sections.
void RegisterOptimizeSection();

}  // namespace orvx
