#include "expr/symbol_resolver.h"

#include <gtest/gtest.h>

#include "catalog/component_type.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

SymbolUse Alone() { return {}; }
SymbolUse Call(int count, uint32_t firstArgumentClasses = 0) { return {true, count, firstArgumentClasses}; }

// Analysis mask of an expression compiled in a transient run.
constexpr int32_t kTransient = 0x1;

TEST(SymbolResolver, SharedNamesPickTheirRecord) {
  struct Case {
    const char* name;
    SymbolUse use;
    int record;
  };
  const Case cases[] = {
      {"I", Call(1), 46},   // the current
      {"I", Call(2), 46},   // between two nodes
      {"I", Alone(), 610},  // the imaginary unit
      {"I", Call(3), -1},
      {"M", Call(1, kClassInductor), 275},  // magnetisation of a core
      {"M", Call(1, kClassInductor | kClassCore), 275},
      {"M", Call(1), 380},  // magnitude of an expression
      {"M", Call(1, kClassResistor), 380},
      {"CSC", Call(1, kClassBipolar), 103},  // collector-substrate capacitance
      {"CSC", Call(1, kClassMosfet), 450},   // the cosecant
      {"CSC", Call(1), 450},
      {"CASE", Alone(), 308},
      {"SD", Alone(), 341},
      {"SD", Call(2), 405},
      {"FREQUENCY", Alone(), 357},
      {"FREQUENCY", Call(3), 507},
      {"RMS", Call(1), 407},
      {"RMS", Call(2), 407},
      {"RMS", Call(3), -1},
      {"RMS", Call(4), 516},
      {"DELAY", Call(2), 534},
      {"TABLE", Call(3), 478},
      {"TABLE", Call(1001), 478},
      {"TABLE", Call(2), -1},
      {"TABLE", Call(1002), -1},
      {"VBE", Call(1, kClassBipolar), 4},
      {"VBE", Call(1, kClassMosfet), -1},  // no other record is named VBE
      {"VBE", Alone(), -1},
      {"VG", Call(1, kClassTrafficLight), 22},
      {"VB", Call(1, kClassTline), 2},
      {"CGS", Call(1, kClassMosfet), 106},  // any MOSFET, BSIM 4 included
      {"V", Call(1), 0},                    // node names: no part test
      {"PI", Call(1), -1},
      {"SIN", Alone(), -1},
      {"vbe", Call(1, kClassBipolar), -1},  // the compiler upper-cases first
      {"", Alone(), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveSymbol(c.name, c.use, kClassesExpression, kTransient), c.record)
        << c.name << " args " << c.use.argumentCount;
}

TEST(SymbolResolver, ClassesRequestedWhereTheNameStands) {
  // The three-argument DELAY and the CASE function belong to pin-delay
  // expressions (class 0x80); CHANGED requests 0x805 for its arguments.
  EXPECT_EQ(ResolveSymbol("DELAY", Call(3), kClassesExpression, kTransient), -1);
  EXPECT_EQ(ResolveSymbol("DELAY", Call(3), 0x80, kTransient), 556);
  EXPECT_EQ(ResolveSymbol("CASE", Call(4), 0x80, kTransient), 555);
  EXPECT_EQ(ResolveSymbol("CASE", Call(201), 0x80, kTransient), -1);
  // Only != and == belong to digital comparisons (class 0x20).
  EXPECT_EQ(ResolveSymbol("==", Alone(), 0x20, kTransient), 578);
  EXPECT_EQ(ResolveSymbol("=", Alone(), 0x20, kTransient), -1);
  EXPECT_EQ(ResolveSymbol("=", Call(2), kClassesExpression, kTransient), 579);  // operators fit any form
  // Transition conditions only where 0x200 is requested.
  EXPECT_EQ(ResolveSymbol("TRN_LH", Alone(), kClassesExpression, kTransient), -1);
  EXPECT_EQ(ResolveSymbol("TRN_LH", Alone(), 0x200, kTransient), 560);
  // Radix display functions in plotted curves.
  EXPECT_EQ(ResolveSymbol("HEX", Call(8), kClassesPlottedCurve, kTransient), 554);
  EXPECT_EQ(ResolveSymbol("HEX", Call(8), kClassesExpression, kTransient), -1);
  EXPECT_EQ(ResolveSymbol("TRUE", Alone(), 0x20, kTransient), 622);
}

TEST(SymbolResolver, SecondComparisonSetIsNeverReturned) {
  for (const char* op : {"<", ">", ">=", "<="}) {
    for (int32_t mask : {kTransient, 0x1000, 0x1fff, 0})
      for (uint32_t classes : {0x800u, 0xffffffffu}) {
        const int r = ResolveSymbol(op, Alone(), classes, mask);
        EXPECT_GE(r, 572) << op;
        EXPECT_LE(r, 575) << op;
      }
  }
}

TEST(SymbolResolver, AnalysisScreening) {
  // Parameters dialog (0x900): only names that exist outside a run.
  EXPECT_EQ(ResolveSymbol("T", Alone(), kClassesExpression, 0x900), -1);
  EXPECT_EQ(ResolveSymbol("PI", Alone(), kClassesExpression, 0x900), 621);
  EXPECT_EQ(ResolveSymbol("SIN", Call(1), kClassesExpression, 0x900), 445);
  // Outside any analysis: names marked for plotted curves are passed over.
  EXPECT_EQ(ResolveSymbol("FFT", Call(1), kClassesExpression, 0x100), -1);
  EXPECT_EQ(ResolveSymbol("FFT", Call(1), kClassesExpression, 0x400), 388);
  EXPECT_EQ(ResolveSymbol("RMS", Call(1), kClassesExpression, 0x100), -1);
  EXPECT_EQ(ResolveSymbol("RMS", Call(1), kClassesExpression, 0x2), 407);
  // Bit 9: also no names that keep a run history.
  EXPECT_EQ(ResolveSymbol("DELAY", Call(2), kClassesExpression, 0x201), -1);
  EXPECT_EQ(ResolveSymbol("SUM", Call(2), kClassesExpression, 0x201), -1);
  EXPECT_EQ(ResolveSymbol("SUM", Call(2), kClassesExpression, 0x1), 402);
  EXPECT_EQ(ResolveSymbol("DD", Call(1), kClassesExpression, 0x201), -1);
  EXPECT_EQ(ResolveSymbol("SIN", Call(1), kClassesExpression, 0x201), 445);
  // Availability in the analysis itself is left to the compiler's report.
  EXPECT_EQ(ResolveSymbol("G", Call(1, kClassBranch), kClassesExpression, 0x4), 247);
}

}  // namespace
}  // namespace orvx
