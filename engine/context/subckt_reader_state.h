// What the subcircuit reader keeps in the context between the lines it
// reads: the macro instances it built, the call stack, the whole-text run and
// the analysis statements stored for later. The reader itself (its functions
// and its search hooks) lives with the SPICE text processing above.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/context/analysis_statement_state.h"
#include "engine/context/if_block_state.h"

namespace orvx {

// What the reader keeps about one macro instance it built (by instance index).
struct SubcktInstanceRecord {
  std::string name;                      // subcircuit name
  std::vector<int> pinMap;               // definition pin per formal pin
  std::vector<std::string> nestedNames;  // .SUBCKT blocks defined directly inside
  std::int64_t headerPosition = -1;      // the header, or the comment run just above it
  int firstLine = 0;
  int positionLine = 0;           // the line at headerPosition
  std::int64_t endPosition = -1;  // the closing .ENDS line minus 1
  int definitionDepth = 0;
  int section = 0, page = 0;
  std::optional<IfBlockState> headerConditions;
  int protectedFlags[2] = {};
  // The text that holds the definition; held, so that a later text can
  // never take its address and pass for it.
  std::shared_ptr<const std::string> text;
};

struct SubcktReaderState {
  std::vector<SubcktInstanceRecord> instances;
  std::vector<std::pair<std::string, std::string>> callStack;
  std::shared_ptr<const std::string> topLevelText;  // the text of the whole-text run
  std::string topLevelName;
  int topLevelSource = -1;            // its source-name index
  bool topLevelFromDocument = false;  // it is the context's own document page
  int modelKindPartRead = 0;          // a device line of a model-dependent kind was read
  int tranRead = 0, opRead = 0;
  // Localize's replace mode: a call takes its definition from the
  // libraries before a copy in the circuit's own text.
  bool preferLibraryDefinitions = false;
  AnalysisStatementState analysisStatements;  // stored plot lines, .TF values
  int progressPrompts = 1;
  std::string lastPrompt;
  int deliveredAtStart = 0;

  SubcktInstanceRecord& Instance(int index);
  // An earlier instance that found its header in the top-level text and
  // whose definition is visible at the given depth: its name equal (case
  // ignored), its index below `before`; the first such, or -1.
  int FindEarlierDefinition(std::string_view name, int before, int parentDepth) const;
  // Notes that the instance's header position is now known.
  void NoteHeaderFound(int index);
  // Every instance record goes (generated data freed).
  void ClearInstances();

 private:
  // Instances whose header lies in the top-level text, by upper-cased name,
  // each list in index order. Entries are checked again when used (records
  // are cut back and reused), so a stale one is skipped, never trusted.
  std::unordered_map<std::string, std::vector<int>> definitionsByName_;
};

}  // namespace orvx
