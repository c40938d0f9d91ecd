// The circuit file's "Optimize" section: one section per analysis document
// with optimizer data, in the layout of the file version being written.
#pragma once

#include <cstdint>

#include "tools/optimizer/optimization_problem.h"

namespace orvx {

class CProfileFile;

inline constexpr int kOptimizeDocumentCount = 8;
// Files flagged with this bit carry no optimizer data either way.
inline constexpr std::uint32_t kSkipOptimizeSections = 0x4000;
// Goals a file may make exist: beyond this a row index is a damaged file.
inline constexpr int kMaxGoalRowsRead = 10000;

// "Transient", "AC", ... by analysis document index; older names when the
// version is below 10.0 ("Distortion"). Null outside 0..7.
const char* OptimizeAnalysisName(int index, std::uint32_t version);
// The index of a name in any case ("Distortion" is 3), -1 when none.
int OptimizeAnalysisIndex(const char* name);

// The analysis documents of one circuit by index; a null entry is an
// analysis the circuit has no document for.
struct OptimizeDocuments {
  OptimizeDocument* docs[kOptimizeDocumentCount] = {};
};

// Writes every section (file.mode 1) in the layout of file.version, or
// reads the lines of one section whose header was just read. Nothing
// happens without a transient document or with kSkipOptimizeSections in
// flags. Returns 0 when writing, the file's status when reading.
int ExchangeOptimizeSection(CProfileFile& file, OptimizeDocuments& documents, std::uint32_t flags = 0);

}  // namespace orvx
