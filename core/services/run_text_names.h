// Part names carried up to the texts a circuit document's analyses keep
// above the circuit (the analysis limits' fields and plot rows, the stepped
// parameters, the curves' texts and the plot objects' formulas): when the
// schematic renames its parts, those texts must name the new names too. The
// schematic layer cannot see the analysis documents, so the program
// registers the rewriting; the headless default has no analyses to rewrite.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvx {

class CDoc;

// What one rewrite changed: the texts as they were. Exchange puts them back
// and keeps the texts it replaced, so the same call undoes and redoes (the
// circuit's undo record owns it and calls it with its own exchange).
class RunTextChange {
 public:
  virtual ~RunTextChange() = default;
  virtual void Exchange() = 0;
};

class IRunTextNames {
 public:
  virtual ~IRunTextNames() = default;
  // Rewrites every whole-name occurrence of each pair's old name by its new
  // name, all pairs at once (a name one pair produced is never replaced by a
  // later pair, so pairs can swap names), in the texts the document's
  // analyses keep; what changed (null when nothing did).
  virtual std::unique_ptr<RunTextChange> RenameInRunTexts(
      CDoc& /*circuitDocument*/, const std::vector<std::pair<std::string, std::string>>& /*pairs*/) {
    return nullptr;
  }
};

}  // namespace orvx
