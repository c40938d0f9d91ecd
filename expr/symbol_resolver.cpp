#include "expr/symbol_resolver.h"

#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

constexpr uint64_t kKindsRunningHistory = 1ULL << 44;  // SUM, LAST, two-argument DELAY

bool ArgumentFormFits(const ExprSymbol& s, const SymbolUse& use) {
  if (s.flags & kSymbolOperator) return true;
  if (!use.hasArgumentList) return s.minArgs == 0;
  return s.minArgs >= 1 && use.argumentCount >= s.minArgs && use.argumentCount <= s.maxArgs;
}

// Quantities of one part (VBE, IC, CSC ...) apply only to parts of their
// device classes.
bool PartFits(const ExprSymbol& s, const SymbolUse& use) {
  if ((s.flags & ~kSymbolCircuitQuantity) != kSymbolPartArgument) return true;
  return (use.firstArgumentDeviceClasses & s.deviceClasses) != 0;
}

bool PassesAnalysisScreening(const ExprSymbol& s, int32_t context) {
  // Contexts outside any run that also take general expressions (the
  // parameters dialog) see only names that exist without an analysis.
  if ((context & kAnalysisNone) && (context & 0x800) && !(s.analyses & kAnalysisNone)) return false;
  // An expression evaluated outside any analysis or plot cannot use names
  // marked for plotted curves.
  if (!(context & 0x47f) && (s.analyses & kAnalysisPlottedCurve)) return false;
  // Contexts of bit 9 take neither those nor names that keep a run history.
  if ((context & 0x200) && ((s.analyses & kAnalysisPlottedCurve) || (s.kinds & kKindsRunningHistory)))
    return false;
  return true;
}

}  // namespace

int ResolveSymbol(std::string_view name, const SymbolUse& use, uint32_t requestedClasses,
                  int32_t contextAnalyses) {
  if (name.empty()) return -1;
  const auto table = ExprSymbols();
  for (int r = FirstCharIndex(static_cast<unsigned char>(name[0])); r < kExprSymbolCount; ++r) {
    const ExprSymbol& s = table[r];
    if (s.analyses & kAnalysisNeverByName) continue;
    if (name != s.name) continue;
    if (!ArgumentFormFits(s, use)) continue;
    if ((s.classes & requestedClasses) == 0) continue;
    if (!PartFits(s, use)) continue;
    if (!PassesAnalysisScreening(s, contextAnalyses)) continue;
    return r;
  }
  return -1;
}

}  // namespace orvx
