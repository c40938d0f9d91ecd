/*
 * Passes step limits, matrix element allocation, breakpoints and messages on to the context held
 * in context_. Most methods forward their arguments and result unchanged. The exceptions combine
 * context calls or fields: the step limit over a list of states, the two questions about the run
 * plot document, and the auxiliary element, which goes through a solve hook.
 */
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/solve/solve_types.h"

namespace orvx {

LoadContext& LoadContextOf(CThread& context) { return context.loadContext; }
SmallSignalContext& SmallSignalContextOf(CThread& context) { return context.smallSignalContext; }
TransientContext& TransientContextOf(CThread& context) { return context.transientContext; }

double ContextLoadServices::LeadingStatesStep(const CDeviceHeader& header, int count, double running) const {
  return context_.LeadingStatesStep(header, count, running);
}

double ContextLoadServices::TruncationStep(int k, double running, double trtol) {
  return context_.TruncationStep(k, running, trtol);
}

double ContextLoadServices::StatesStep(const int* states, int count, double running) const {
  // The terms are fetched once and used for every state in the list. Each result becomes the
  // running limit of the next call, so states 4 and 9 give TruncationStep(terms, 9,
  // TruncationStep(terms, 4, running)); a count of 0 returns running unchanged.
  const CThread::TruncationTerms terms = context_.TruncationTermsNow();
  for (int i = 0; i < count; ++i) running = context_.TruncationStep(terms, states[i], running);
  return running;
}

void ContextLoadServices::RunMessageText(unsigned flags, const std::string& text) {
  // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
  // stands.
  context_.RunMessage(flags, "%s", text.c_str());
}

bool ContextLoadServices::ReplayingDeviceStates() const {
  return context_.runPlotDocument && context_.runPlotDocument->stateMode == 2;
}

void ContextLoadServices::AddAuxiliaryElement(int row, int column, double value) {
  // With no hook set the value is dropped and the caller is not told.
  if (auto add = SolveHooks().addAuxiliaryElement) add(context_, row, column, value);
}

int ContextLoadServices::AllocMatrixElement(int row, int column) {
  return context_.AllocMatrixElement(row, column);
}

int ContextLoadServices::AllocPairElements(int a, int b) { return context_.AllocPairElements(a, b); }

int ContextLoadServices::AllocDependentSourceElements(int kind, int a, int b, int c, int d, int e) {
  return context_.AllocDependentSourceElements(kind, a, b, c, d, e);
}

int ContextLoadServices::AllocShuntElements(int a, int b) { return context_.AllocShuntElements(a, b); }

int ContextLoadServices::AllocCrossElements(int a, int b, int c, int d) {
  return context_.AllocCrossElements(a, b, c, d);
}

int ContextLoadServices::AllocBranchElements(int a, int b, int c) {
  return context_.AllocBranchElements(a, b, c);
}

bool ContextTransientServices::TimeToUnits(double t, std::uint32_t* units) const {
  return context_.TimeToUnits(t, units);
}

int ContextTransientServices::AddBreakpoint(std::uint32_t t, std::uint8_t b1, std::uint8_t b2,
                                            std::uint8_t kind, std::int32_t id1, std::int32_t id2,
                                            std::int32_t value) {
  return context_.AddBreakpoint(t, b1, b2, kind, id1, id2, value);
}

int ContextTransientServices::AddPulseCorners(const double* period, double* base, std::uint8_t b1,
                                              std::uint8_t b2, std::uint32_t* outUnits) {
  return context_.AddPulseCorners(period, base, b1, b2, outUnits);
}

int ContextTransientServices::AddSourceTimePoints(const SourcePointTable& source) {
  return context_.AddSourceTimePoints(source);
}

int ContextTransientServices::WarnSourcePoints(double period, int* warned, const char* sourceName) {
  return context_.WarnSourcePoints(period, warned, sourceName);
}

bool ContextTransientServices::ContinuesPreviousCase() const {
  const int mode = context_.stateVariablesMode;
  // The document pointer is tested before its counter is read. While casesFinished is 0 the answer
  // is false even in a leave or retrace mode; with 1 case finished it becomes true.
  return (mode == kStatesLeave || mode == kStatesRetrace) && context_.runPlotDocument &&
         context_.runPlotDocument->casesFinished > 0;
}

}  // namespace orvx
