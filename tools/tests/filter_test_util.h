// A design record for the designer's tests: every stage cell is available.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/file_test_util.h"
#include "tools/filters/filter_design.h"

// Skips the test without ngspice, unless ORVX_REQUIRE_NGSPICE asks for it.
#define REQUIRE_NGSPICE()                                                   \
  if (std::system("ngspice --version >/dev/null 2>&1") != 0) {              \
    if (std::getenv("ORVX_REQUIRE_NGSPICE")) FAIL() << "ngspice not found"; \
    GTEST_SKIP() << "no ngspice";                                           \
  }

namespace orvx::testing {

class TestFilter : public CFilter {
 public:
  std::string GetStageCellName(bool, int, int) const override { return "CELL"; }
  // The design tests check the design alone: no circuit is drawn.
  int GenerateCircuit(int, int, int, bool) override { return 0; }
};

// The values of "print g" of a deck's control block. Batch runs with a
// control block end with status 1: the printed values tell whether the run
// worked.
inline std::vector<double> RunNgspice(const std::string& deckText) {
  ScratchFolder dir;
  const std::string deck = dir.Write("deck.cir", deckText);
  const std::string out = dir.Path("out.txt");
  (void)std::system(("ngspice -b " + deck + " > " + out + " 2>&1").c_str());
  std::ifstream in(out);
  std::vector<double> gains;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("g = ", 0) == 0) gains.push_back(std::strtod(line.c_str() + 4, nullptr));
  return gains;
}

}  // namespace orvx::testing
