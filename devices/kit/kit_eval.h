// Evaluation and matrix loading of kit devices: the slots of the operations
// table the engine calls for every device of a kit family (evaluate, load,
// controlling-voltage update, noise), the convergence measure, and the
// per-device pass of the set-up and load passes.
//
// Every routine works on one instance and the simulation context that owns
// it, in that context's thread; the evaluation pair is the context's own.
#pragma once

#include "devices/kit/kit_instance.h"

namespace orvx::kit {

// Load modes of the engine.
inline constexpr int kKitLoadDc = 1;
inline constexpr int kKitLoadTransient = 2;
inline constexpr int kKitLoadAc = 3;

// What a load stamps into: the context, its load mode, whether this is the
// structure pass (elements registered, nothing added), and the device's
// charge states (first state entry, charges it may keep).
struct KitLoadTarget {
  CThread* context = nullptr;
  int mode = kKitLoadDc;
  bool structurePass = false;
  int firstState = 0;
  int chargeSlots = 0;
};

// The floor of every minimum conductance (the interface record's value).
double KitConductanceFloor();

int KitEvaluate(KitInstance* instance, KitAnalysisContext* context);
// engine: a KitLoadTarget.
int KitLoad(KitInstance* instance, void* engine);
int MIN_update_device_contr_ev(KitInstance* instance, const double* values);
double KitConvergenceMeasure(const KitInstance* instance);
int KitNoise(KitInstance* instance, void* ignored, const double* real, const double* imag,
             KitAnalysisContext* context, double* total, double** values);
int SumKitNoiseGroups(KitInstance* instance, double* values);

// Evaluate (in an AC analysis only while the structure is set up; the later
// points reuse the operating point's derivatives), then load. None does
// nothing.
void KitEvalAndLoad(KitInstance* instance, KitAnalysisContext* context, KitLoadTarget& target,
                    bool acAnalysis);

// Fills the evaluation slots of the operations table.
void InstallKitEvaluation();

}  // namespace orvx::kit
