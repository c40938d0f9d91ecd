/*
 * Passes the transient driver's line requests on to the registered routines, giving each the
 * context's transmission-line family. One table serves all contexts, and a missing routine counts
 * as success. The step limit and the freeing call the ideal-line functions directly and need no
 * registration.
 */
#include "engine/analysis/line_histories.h"

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/storage_records.h"

namespace orvx {
namespace {

TransmissionLineRoutines g_routines;

}  // namespace

void RegisterTransmissionLineRoutines(const TransmissionLineRoutines& routines) { g_routines = routines; }

int StartLineHistories(CThread& context, double* maxStep) {
  return g_routines.startTransient
             ? g_routines.startTransient(context.families[kFamTransmissionLine], maxStep)
             : 0;
}

// *maxStep is read as well as written: it must hold the run's limit on entry.
void KeepLineHistories(CThread& context, double* maxStep) {
  *maxStep = IdealLineStepLimit(context.families[kFamTransmissionLine], *maxStep);
  ShiftLineHistories(context);
}

int AcceptLineTimePoint(CThread& context) {
  return g_routines.acceptTimePoint ? g_routines.acceptTimePoint(context.families[kFamTransmissionLine]) : 0;
}

void ShiftLineHistories(CThread& context) {
  if (g_routines.shiftHistory) g_routines.shiftHistory(context.families[kFamTransmissionLine]);
}

void CThread::FreeLineHistories() {
  FreeIdealLineHistories(families[kFamTransmissionLine]);
}

// Slots may be null, so the whole capacity is walked.
void FreeAllLineHistories(CCTDoc* document) {
  if (!document || !document->threads) return;
  for (int i = 0; i < document->threadCapacity; ++i)
    if (CThread* context = document->threads[i]) context->FreeLineHistories();
}

}  // namespace orvx
