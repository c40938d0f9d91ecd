// Part names carried up to the texts a circuit document's analyses keep
// above the circuit (the analysis limits' fields and plot rows): when the
// schematic renames its parts, those texts must name the new names too. The
// schematic layer cannot see the analysis documents, so the program
// registers the rewriting; the headless default has no analyses to rewrite.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvx {

class CDoc;

class IRunTextNames {
 public:
  virtual ~IRunTextNames() = default;
  // Rewrites every whole-name occurrence of each pair's old name by its new
  // name, all pairs at once (a name one pair produced is never replaced by a
  // later pair, so pairs can swap names), in the texts the document's
  // analyses keep; the number of texts changed.
  virtual int RenameInRunTexts(CDoc& /*circuitDocument*/,
                               const std::vector<std::pair<std::string, std::string>>& /*pairs*/) {
    return 0;
  }
};

}  // namespace orvx
