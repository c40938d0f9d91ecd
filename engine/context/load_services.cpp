#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {

double ContextLoadServices::LeadingStatesStep(const CDeviceHeader& header, int count, double running) const {
  return context_.LeadingStatesStep(header, count, running);
}

double ContextLoadServices::TruncationStep(int k, double running, double trtol) {
  return context_.TruncationStep(k, running, trtol);
}

double ContextLoadServices::StatesStep(const int* states, int count, double running) const {
  const CThread::TruncationTerms terms = context_.TruncationTermsNow();
  for (int i = 0; i < count; ++i) running = context_.TruncationStep(terms, states[i], running);
  return running;
}

void ContextLoadServices::RecordModelWarning(int entryIndex, std::string_view text, int kind) {
  orvx::RecordModelWarning(context_, entryIndex, text, kind);
}

void ContextLoadServices::RunMessageText(unsigned flags, const std::string& text) {
  context_.RunMessage(flags, "%s", text.c_str());
}

bool ContextLoadServices::ReplayingDeviceStates() const {
  return context_.runPlotDocument && context_.runPlotDocument->stateMode == 2;
}

void ContextLoadServices::AddAuxiliaryElement(int row, int column, double value) {
  if (auto add = SolveHooks().addAuxiliaryElement) add(context_, row, column, value);
}

int ContextLoadServices::AllocMatrixElement(int row, int column) {
  return context_.AllocMatrixElement(row, column);
}

int ContextLoadServices::AllocPairElements(int a, int b) { return context_.AllocPairElements(a, b); }

int ContextLoadServices::AllocDependentSourceElements(int kind, int a, int b, int c, int d, int e) {
  return context_.AllocDependentSourceElements(kind, a, b, c, d, e);
}

}  // namespace orvx
