// A Monte Carlo case listing: its cases, every case selected and planned,
// each model statement split and renamed, each change listed in a note.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/stepping/mc_case_circuits.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  // The test is <= so that the text after the last newline counts as a line even when empty: "a\n"
  // gives "a" and "", and empty input gives one empty line. Setting start to end + 1, past the
  // size, ends the loop.
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  const std::vector<std::string> cases = McListingCases(lines);
  for (const McCasePlan& plan : PlanMcCaseCircuits(lines, cases)) {
    McCaseNote note(plan.header, plan.occurred);
    for (const McCaseChange& change : plan.changes) {
      McModelStatement model;
      // The && order matters: only a Model change is split, and one that does not split goes into
      // the note as it stands.
      if (change.kind == McListingLine::Model && SplitMcModelStatement(change.text, model))
        note.AddChange(McCaseModelLine(NextMcModelName(model.name, nullptr), model));
      else
        note.AddChange(change.text);
    }
    (void)McCaseCommentLines(plan.header, plan.occurred);
  }
  return 0;
}
