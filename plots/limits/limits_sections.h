// The [Limits] sections of the circuit file: the limit texts of each
// analysis window with its run and sweep options. The limit texts live in
// the analysis limits documents, which the document layer hands out through
// a resolver; the options live in the circuit's analysis settings records.
#pragma once

#include <functional>

namespace orvx {

class CAnalysisLimitsDoc;
class CCirDoc;
class CircuitFileContext;

// The limits document of an analysis kind of a circuit; null when none.
using LimitsDocResolver = std::function<CAnalysisLimitsDoc*(CCirDoc* circuit, int kind)>;
void SetLimitsDocResolver(LimitsDocResolver resolver);

int ReadWriteLimitsSection(CircuitFileContext& file);
// Registers the handler with the circuit file's section table.
void RegisterLimitsSections();

}  // namespace orvx
