/*
 * Turns node voltages into matrix entries for one kit device at a time. A voltage update fills the
 * instance's controlling voltages, an evaluation hands them to the kit object and takes back its
 * outputs, and a load stamps those outputs into the DC, transient or AC system. The steps share
 * the instance, so a load works with whatever the last evaluation left there. Noise runs its own
 * evaluation and weights each source by the node values it is given. The engine reaches these
 * routines through the operations table filled at the end.
 */
#include "devices/kit/kit_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/context/ac_system.h"
#include "engine/devices/device.h"
#include "engine/devices/load_context.h"
#include "engine/solve/solve_types.h"
#include "engine/solve/state_integration.h"

namespace orvx::kit {
namespace {

// The kept interface wins; the program's own one serves only while none is kept.
const SimulatorInterface& Iface() {
  const SimulatorInterface* kept = KeptSimulatorInterface();
  return kept ? *kept : ProgramSimulatorInterface();
}

// A result other than null also proves that the definition and its type exist, which IsNType
// relies on.
const KitModelRecord* RecordOf(const KitInstance* instance) {
  return instance && instance->definition && instance->definition->type ? instance->definition->type->record
                                                                        : nullptr;
}

KitInstanceObject* ObjectOf(const KitInstance* instance) {
  return instance && instance->handles ? instance->handles->instance : nullptr;
}

// Kit node -> device node position (-1 for ground or outside the map).
int PositionOf(const KitInstance& instance, int kitNode) {
  const KitHandles* h = instance.handles;
  // The map holds one entry more than the kit has nodes: kit node -1 reads entry 0 and node 0
  // reads entry 1.
  const int entry = kitNode + 1;
  if (!h || !h->nodeMap || entry < 0 || entry >= h->nodeMapCount) return -1;
  return h->nodeMap[entry];
}

// Kit node -> equation number; 0 (ground) for ground and for a position the
// table does not hold.
int EquationOf(const KitInstance& instance, int kitNode) {
  const int position = PositionOf(instance, kitNode);
  if (position < 0 || position >= instance.nodePositionCount || position >= kKitMaxNodePositions) return 0;
  return instance.nodePositions[1 + position];
}

// Dereferences the definition and its type unchecked, so call it only once RecordOf has given a
// record.
bool IsNType(const KitInstance& instance) { return instance.definition->type->polarity == 0; }

// Counts as zero until both arrays exist, which makes the loops over the controlling voltages do
// nothing on an instance whose topology is not set up.
int BranchCount(const KitInstance& instance) {
  return instance.voltages && instance.branches ? instance.branchCounts[0] : 0;
}

// A branch the output has no derivative for contributes zero rather than failing.
double OutputDerivative(const kitlib::KitOutput& output, int branch) {
  return branch >= 0 && static_cast<std::size_t>(branch) < output.derivatives.size()
             ? output.derivatives[static_cast<std::size_t>(branch)]
             : 0.0;
}

// Keeps the reference branch of a MOS model from jumping across zero in one
// iteration.
double ClampReferenceVoltage(double value, double previous, bool nType) {
  if (nType) {
    // Going up from -0.3 to 0.5 is cut to -1e-6. If the next pass starts from a previous value of
    // -1e-6, the test no longer holds and a positive value passes, so the crossing takes one extra
    // iteration. Going down from a positive value stops at exactly 0.
    if (value > 0 && previous < -1e-6) value = -1e-6;
    if (value < 0 && previous > 0) value = 0;
  } else {
    if (value < 0 && previous > 1e-6) value = 1e-6;
    if (value > 0 && previous < 0) value = 0;
  }
  return value;
}

// KitEvaluate sets both 0x0C bits afterwards, so mode 1 ends as 0x0D, mode 3 as 0x0F, mode 5 as
// 0x0E, and the remaining modes as 0x0C, before the operating-point bit is added.
unsigned ModeFlags(int mode) {
  switch (mode) {
    case 1:
      return 1;
    case 2:
      return 4;
    case 3:
      return 3;
    case 4:
      return 0x0C;
    case 5:
      return 2;
    case 6:
      return 8;
    default:
      return 0;
  }
}

// One load of an instance: the element sequence is the same on every pass
// and in every mode (elements a mode does not use get 0), so the structure
// pass and the load passes always agree on the cursor.
class Loader {
 public:
  Loader(KitInstance& instance, KitLoadTarget& target)
      : k_(instance),
        t_(target),
        c_(LoadContextOf(*target.context)),
        ac_(SmallSignalContextOf(*target.context)) {}

  int Run() {
    KitInstanceObject* object = ObjectOf(&k_);
    if (!object) return 0;
    // AC has its own handling of non-finite outputs, so it branches off before the check below.
    if (t_.mode == kKitLoadAc) return RunAc(*object);
    if (t_.mode != kKitLoadDc && t_.mode != kKitLoadTransient) return 0;
    // The structure pass skips the check because it registers places only; the evaluated numbers
    // do not matter there.
    if (!t_.structurePass && !Finite(*object)) {
      // Nothing of a non-finite evaluation reaches the matrix; the elements
      // are still walked so the cursor stays where the next device expects.
      k_.nonFinite = 1;
      Walk(*object, true);
      return 0;
    }
    k_.nonFinite = 0;
    Walk(*object, false);
    return 0;
  }

 private:
  // Also covers the minimum conductance, since Walk stamps that value beside the kit's outputs.
  bool Finite(const KitInstanceObject& object) const {
    for (const kitlib::KitOutput& o : object.outputs) {
      if (!std::isfinite(o.value)) return false;
      for (double d : o.derivatives)
        if (!std::isfinite(d)) return false;
    }
    return std::isfinite(k_.minimumConductance);
  }

  // Stamps a current from p to n that is controlled by the voltage between a and b. The load pass
  // passes no row or column: Stamp goes by the cursor, so its four calls must keep the order of
  // the four allocations, with signs +, -, -, +.
  void Four(int p, int n, int a, int b, double g) {
    if (t_.structurePass) {
      c_.AllocMatrixElement(p, a);
      c_.AllocMatrixElement(p, b);
      c_.AllocMatrixElement(n, a);
      c_.AllocMatrixElement(n, b);
      return;
    }
    c_.Stamp(g);
    c_.Stamp(-g);
    c_.Stamp(-g);
    c_.Stamp(g);
  }

  // A current leaving p moves to the right-hand side with its sign changed. Equation 0 is ground
  // and has no entry of its own, so it is skipped, as is a number beyond the vector.
  void Rhs(int p, int n, double value) {
    if (t_.structurePass) return;
    const std::size_t size = c_.rhs.size();
    if (p > 0 && static_cast<std::size_t>(p) < size) c_.rhs[static_cast<std::size_t>(p)] -= value;
    if (n > 0 && static_cast<std::size_t>(n) < size) c_.rhs[static_cast<std::size_t>(n)] += value;
  }

  double BranchValue(int branch) const {
    return branch >= 0 && branch < BranchCount(k_) ? k_.voltages[branch].present : 0.0;
  }
  // Both ends stay ground for a branch the object lacks, so the caller still walks its four
  // elements.
  void BranchEquations(const KitInstanceObject& object, int branch, int* a, int* b) const {
    *a = *b = 0;
    if (branch < 0 || static_cast<std::size_t>(branch) >= object.branches.size()) return;
    const kitlib::KitBranch& kb = object.branches[static_cast<std::size_t>(branch)];
    *a = EquationOf(k_, kb.posNode);
    *b = EquationOf(k_, kb.negNode);
  }

  // The charge slot k: stores Q, integrates it, gives the current.
  double Integrate(int slot, double q) {
    // A charge beyond the slots the device may keep has nowhere to store its history and gives no
    // current.
    if (slot >= t_.chargeSlots) return 0;
    // Each charge takes four consecutive state entries: with firstState 100, slot 2 uses entries
    // 108 to 111.
    const std::size_t h = static_cast<std::size_t>(t_.firstState) + 4 * static_cast<std::size_t>(slot);
    if (h + 3 >= c_.state.size() || h + 3 >= c_.stateDerivative.size()) return 0;
    c_.state[h] = q;
    const int method = c_.options.integrationMethod;
    if (method >= 0 && method <= 2)
      IntegrateStateSlots(method, c_.integrationOrder, c_.ag, &c_.state[h], &c_.stateDerivative[h]);
    // At the first transient point there is no history yet, so the three older derivatives take
    // the present one.
    if (c_.initMode == kInitTransientStart)
      for (std::size_t j = 1; j < 4; ++j) c_.stateDerivative[h + j] = c_.stateDerivative[h];
    return c_.stateDerivative[h];
  }

  // With zero set, or in the structure pass, the loops run in full and only the numbers drop out.
  // The order of the lists and of the branches within them is the order of the matrix cursor: a
  // change here must hold for every pass alike.
  void Walk(const KitInstanceObject& object, bool zero) {
    const bool transient = t_.mode == kKitLoadTransient && !zero && !t_.structurePass;
    const bool live = !zero && !t_.structurePass;
    auto output = [&object](int index) -> const kitlib::KitOutput* {
      return index >= 0 && static_cast<std::size_t>(index) < object.outputs.size()
                 ? &object.outputs[static_cast<std::size_t>(index)]
                 : nullptr;
    };
    // Currents: their derivatives and the right-hand-side term.
    for (const kitlib::KitOutputEntry& e : object.currents) {
      const kitlib::KitOutput* o = output(e.output);
      const int p = EquationOf(k_, e.posNode), n = EquationOf(k_, e.negNode);
      if (live && o) Rhs(p, n, o->value);
      for (int branch : e.branches) {
        int a, b;
        BranchEquations(object, branch, &a, &b);
        const double g = live && o ? OutputDerivative(*o, branch) : 0.0;
        Four(p, n, a, b, g);
        // Completes the linearised current I + g(v - V). With I = 1e-3, g = 4e-3 and V = 0.5, the
        // right-hand side at p gets -1e-3 and then +2e-3, so +1e-3 in all, which balances g times
        // v at the solution.
        if (live) Rhs(p, n, -g * BranchValue(branch));
      }
    }
    // These terms add derivatives to the matrix but no current to the right-hand side.
    for (const kitlib::KitOutputEntry& e : object.derivativeTerms) {
      const kitlib::KitOutput* o = output(e.output);
      const int p = EquationOf(k_, e.posNode), n = EquationOf(k_, e.negNode);
      for (int branch : e.branches) {
        int a, b;
        BranchEquations(object, branch, &a, &b);
        Four(p, n, a, b, live && o ? OutputDerivative(*o, branch) : 0.0);
      }
    }
    // The conductance sits across the pair itself, so its own nodes serve as the controlling ones
    // and no right-hand-side term is needed.
    for (const kitlib::KitNodePair& pair : object.minConductancePairs) {
      const int p = EquationOf(k_, pair.posNode), n = EquationOf(k_, pair.negNode);
      Four(p, n, p, n, live ? k_.minimumConductance : 0.0);
    }
    // Charges (transient only; zero elements in DC).
    const double c0 = c_.ag[0];
    // Counts through both charge lists and advances even where an output is missing, so a charge
    // keeps the same state entries at every time point.
    int slot = 0;
    for (const kitlib::KitOutputEntry& e : object.charges) {
      const kitlib::KitOutput* o = output(e.output);
      const int p = EquationOf(k_, e.posNode), n = EquationOf(k_, e.negNode);
      if (transient && o) Rhs(p, n, Integrate(slot, o->value));
      for (int branch : e.branches) {
        int a, b;
        BranchEquations(object, branch, &a, &b);
        const double cap = transient && o ? c0 * OutputDerivative(*o, branch) : 0.0;
        Four(p, n, a, b, cap);
        if (transient) Rhs(p, n, -cap * BranchValue(branch));
        if (transient && c_.collectAuxMatrix) AuxFour(p, n, a, b, cap);
      }
      ++slot;
    }
    for (const kitlib::KitOutputEntry& e : object.singleCharges) {
      const kitlib::KitOutput* o = output(e.output);
      const int p = EquationOf(k_, e.posNode), n = EquationOf(k_, e.negNode);
      double cap = 0;
      if (transient && o) {
        const double iq = Integrate(slot, o->value);
        // For a charge of the form q = C times v, c0 times q equals the stamped conductance times
        // v, so the charge itself stands in for the branch voltage used in the list above.
        Rhs(p, n, iq - c0 * o->value);
        cap = c0 * (e.branches.empty() ? 0.0 : OutputDerivative(*o, e.branches[0]));
      }
      Four(p, n, p, n, cap);
      if (transient && c_.collectAuxMatrix) StampAuxMatrix(c_, cap, p, n);
      ++slot;
    }
  }

  // The charge's capacitance into the periodic steady state's collected
  // matrix: the same four places as its matrix stamp, ground left out.
  void AuxFour(int p, int n, int a, int b, double cap) {
    // Without the hook there is no collected matrix to add to.
    auto add = SolveHooks().addAuxiliaryElement;
    if (!add) return;
    const int rows[2] = {p, n}, columns[2] = {a, b};
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 2; ++k)
        if (rows[r] > 0 && columns[k] > 0)
          c_.services.AddAuxiliaryElement(rows[r], columns[k], r == k ? cap : -cap);
  }

  // Places are addressed by row and column here, not by a cursor. The first failing stamp ends the
  // group and its code is returned.
  int AcFour(int p, int n, int a, int b, double x, bool imaginary) {
    auto stamp = imaginary ? StampImag : StampReal;
    int code = stamp(ac_, p, a, x);
    if (!code) code = stamp(ac_, p, b, -x);
    if (!code) code = stamp(ac_, n, a, -x);
    if (!code) code = stamp(ac_, n, b, x);
    return code;
  }

  // Uses the derivatives left by the last evaluation: conductances go to the real part,
  // capacitances times omega to the imaginary part. Non-finite outputs stamp zeros, so the
  // structure stays the same. After the first error the loops run on without stamping.
  int RunAc(const KitInstanceObject& object) {
    const bool finite = Finite(object);
    const double omega = ac_.ac.omega;
    int code = 0;
    auto value = [&](const kitlib::KitOutputEntry& e, int branch) {
      if (!finite || e.output < 0 || static_cast<std::size_t>(e.output) >= object.outputs.size()) return 0.0;
      return OutputDerivative(object.outputs[static_cast<std::size_t>(e.output)], branch);
    };
    for (const auto* list : {&object.currents, &object.derivativeTerms})
      for (const kitlib::KitOutputEntry& e : *list) {
        const int p = EquationOf(k_, e.posNode), n = EquationOf(k_, e.negNode);
        for (int branch : e.branches) {
          int a, b;
          BranchEquations(object, branch, &a, &b);
          if (!code) code = AcFour(p, n, a, b, value(e, branch), false);
        }
      }
    for (const kitlib::KitOutputEntry& e : object.charges) {
      const int p = EquationOf(k_, e.posNode), n = EquationOf(k_, e.negNode);
      for (int branch : e.branches) {
        int a, b;
        BranchEquations(object, branch, &a, &b);
        if (!code) code = AcFour(p, n, a, b, omega * value(e, branch), true);
      }
    }
    for (const kitlib::KitOutputEntry& e : object.singleCharges) {
      const int p = EquationOf(k_, e.posNode), n = EquationOf(k_, e.negNode);
      const double c = e.branches.empty() ? 0.0 : value(e, e.branches[0]);
      if (!code) code = AcFour(p, n, p, n, omega * c, true);
    }
    for (const kitlib::KitNodePair& pair : object.minConductancePairs) {
      const int p = EquationOf(k_, pair.posNode), n = EquationOf(k_, pair.negNode);
      if (!code) code = AcFour(p, n, p, n, finite ? k_.minimumConductance : 0.0, false);
    }
    return code;
  }

  KitInstance& k_;
  KitLoadTarget& t_;
  LoadContext& c_;
  SmallSignalContext& ac_;
};

}  // namespace

// Falls back to 1e-12 when the interface record gives no floor.
double KitConductanceFloor() {
  const double* floor = Iface().minimumConductance;
  return floor ? *floor : 1e-12;
}

// Copies the controlling voltages into the kit's branches, adjusts them, evaluates, and copies
// limited voltages and operating-point values back. An instance without an object or model record
// is left untouched, and that is not an error.
int KitEvaluate(KitInstance* instance, KitAnalysisContext* context) {
  KitInstanceObject* object = ObjectOf(instance);
  const KitModelRecord* r = RecordOf(instance);
  if (!object || !r || !context) return 0;
  const int count = std::min<int>(BranchCount(*instance), static_cast<int>(object->branches.size()));
  for (int b = 0; b < count; ++b) {
    kitlib::KitBranch& kb = object->branches[static_cast<std::size_t>(b)];
    kb.value = instance->voltages[b].present;
    kb.previous = instance->voltages[b].previous;
  }
  // The previous voltage means something only from the second iteration on, so the first one is
  // not clamped. The reference branch is matched in either direction.
  if (r->deviceClass == kitlib::kKitClassMos && context->iteration > 1) {
    const kitlib::KitNodePair ref = object->referenceBranch;
    for (int b = 0; b < count; ++b) {
      kitlib::KitBranch& kb = object->branches[static_cast<std::size_t>(b)];
      if ((kb.posNode == ref.posNode && kb.negNode == ref.negNode) ||
          (kb.posNode == ref.negNode && kb.negNode == ref.posNode))
        kb.value = ClampReferenceVoltage(kb.value, kb.previous, IsNType(*instance));
    }
  }
  // Runs after the clamp on purpose: a forced voltage must reach the kit unchanged, so it
  // overwrites what the clamp did.
  for (int b = 0; b < count; ++b) {
    if (!instance->voltages[b].forced) continue;
    kitlib::KitBranch& kb = object->branches[static_cast<std::size_t>(b)];
    kb.value = instance->voltages[b].present;
    kb.previous = instance->voltages[b].previous;
    kb.changed = true;
  }
  const double floor = KitConductanceFloor();
  double g = r->defaultMinConductance;
  instance->raisedConductance = 0;
  // Only modes below 3 take the context's larger conductance. With a model default of 1e-15, a
  // floor of 1e-12 and 1e-6 in the context, mode 2 gives 1e-6 and marks it raised, while mode 3
  // gives the floor, unmarked.
  if (context->mode < 3 && context->minimumConductance > r->defaultMinConductance) {
    g = context->minimumConductance;
    if (context->minimumConductance > floor) instance->raisedConductance = 1;
  }
  instance->minimumConductance = std::max(g, floor);
  double* pair = GetKitEvalContext(context);
  pair[0] = context->temperature;
  pair[1] = context->timeOrFrequency;
  kitlib::KitLimitingRecord* limiting = object->limiting;
  if (limiting) {
    limiting->contextFlag = context->flag;
    limiting->iteration = context->iteration;
    limiting->raisedConductance = instance->raisedConductance;
  }
  unsigned flags = ModeFlags(context->mode);
  const LoadContext* owner =
      instance->owner && instance->owner->header ? instance->owner->header->load : nullptr;
  const bool setUp = owner && owner->kitLoadFlag == 0;
  // Operating-point values are wanted only from an evaluation without a raised conductance; the
  // set-up pass asks for them regardless.
  if ((instance->operatingPointValues && !instance->raisedConductance) || setUp)
    flags |= kitlib::kKitEvalOperatingPoint;
  flags |= 0x0C;
  object->Evaluate(pair, flags, &object->branches);
  // The kit may have limited the branch voltages. They must go back to the instance, because the
  // load reads them there for its right-hand side and would otherwise linearise about another
  // point than the one evaluated.
  if (limiting) {
    instance->raisedConductance = limiting->raisedConductance;
    for (int b = 0; b < count; ++b)
      instance->voltages[b].present = object->branches[static_cast<std::size_t>(b)].value;
  }
  if ((flags & kitlib::kKitEvalOperatingPoint) && instance->operatingPointValues) {
    const int outputs =
        std::min<int>(instance->definition->outputCount, static_cast<int>(object->operatingPoint.size()));
    for (int i = 0; i < outputs; ++i)
      instance->operatingPointValues[i] = object->operatingPoint[static_cast<std::size_t>(i)];
  }
  // The change marks hold for one evaluation only.
  for (kitlib::KitBranch& kb : object->branches) kb.changed = false;
  return 0;
}

int KitLoad(KitInstance* instance, void* engine) {
  auto* target = static_cast<KitLoadTarget*>(engine);
  if (!instance || !target || !target->context) return 0;
  Loader loader(*instance, *target);
  return loader.Run();
}

// Shifts present to previous before reading the new value, so it must run once per new solution: a
// second call with the same values makes both equal and hides the step from the convergence
// measure. Positions index the values in the device's node order, and a negative one reads as 0.
int MIN_update_device_contr_ev(KitInstance* instance, const double* values) {
  if (!instance || !values) return 0;
  const int count = BranchCount(*instance);
  auto at = [values](int position) { return position >= 0 ? values[position] : 0.0; };
  for (int b = 0; b < count; ++b) {
    ControllingVoltage& cv = instance->voltages[b];
    cv.previous = cv.present;
    if (cv.kind == kKitVoltageNode) {
      cv.present = at(cv.posPosition);
    } else if (cv.kind == kKitVoltageDifference) {
      cv.present = at(cv.posPosition) - at(cv.negPosition);
    } else if (Iface().report) {
      Iface().report(0, "MIN_update_device_contr_ev", nullptr);
    }
  }
  return 0;
}

double KitConvergenceMeasure(const KitInstance* instance) {
  if (!instance) return 0;
  const int count = BranchCount(*instance);
  if (count == 0) return instance->nonFinite ? 2.0 : 0.0;
  const bool nodeKind = instance->voltages[0].kind == kKitVoltageNode;
  const double abstol = nodeKind ? 2e-9 * 2000 : 2e-5 * 2000;
  const double limit = nodeKind ? 1e12 : 1e36;
  double worst = instance->nonFinite ? 2.0 : 0.0;
  for (int b = 0; b < count; ++b) {
    const double x = instance->voltages[b].present, y = instance->voltages[b].previous;
    double m;
    if (std::fabs(x) > limit || !std::isfinite(x))
      m = 2.0;
    else
      m = std::fabs(x - y) / (2 * std::max(std::fabs(x), std::fabs(y)) + abstol);
    worst = std::max(worst, m);
  }
  return worst;
}

// Returns the summed noise in total and an array in values, which then belongs to the caller and
// must go back through KitIfaceFree. Both outputs are cleared first, so a device without sources
// yields 0 and null.
int KitNoise(KitInstance* instance, void* /*ignored*/, const double* real, const double* imag,
             KitAnalysisContext* context, double* total, double** values) {
  if (total) *total = 0;
  if (values) *values = nullptr;
  KitInstanceObject* object = ObjectOf(instance);
  if (!object || object->noiseSources.empty()) return 0;
  const std::size_t count = object->noiseSources.size();
  auto* out = static_cast<double*>(KitIfaceCalloc(sizeof(double) * count));
  if (!out) {
    if (Iface().report) Iface().report(11, "KitCalloc", nullptr);
    return kKitOutOfMemory;
  }
  double* pair = GetKitEvalContext(context);
  const double frequency = context ? std::fabs(context->timeOrFrequency) : 0.0;
  if (context) pair[0] = context->temperature;
  pair[1] = frequency;
  object->Evaluate(pair, kitlib::kKitEvalNoise, &object->branches);
  auto node = [&](int kitNode, double* re, double* im) {
    const int position = PositionOf(*instance, kitNode);
    *re = position >= 0 && real ? real[position] : 0.0;
    *im = position >= 0 && imag ? imag[position] : 0.0;
  };
  double sum = 0;
  std::vector<double> pairs;
  for (std::size_t s = 0; s < count; ++s) {
    kitlib::KitNoiseSource& source = object->noiseSources[s];
    // Builds value and zero pairs, the source itself first and then those it depends on: two
    // dependencies give six doubles and a count of 3.
    pairs.assign({source.value, 0.0});
    for (int d : source.dependsOn)
      if (d >= 0 && static_cast<std::size_t>(d) < count) {
        pairs.push_back(object->noiseSources[static_cast<std::size_t>(d)].value);
        pairs.push_back(0.0);
      }
    source.density = object->NoiseDensity(static_cast<int>(s), frequency, pairs.data(),
                                          static_cast<int>(pairs.size() / 2));
    const double S = source.value * source.density;
    double ar, ai, br, bi;
    node(source.nodes[0], &ar, &ai);
    node(source.nodes[1], &br, &bi);
    const double yr = ar - br, yi = ai - bi;
    double contribution;
    // A negative kind adds its density as it is, without any transfer to the nodes.
    if (source.kind < 0) {
      contribution = S;
    } else if (source.kind == 4 || source.kind == 5) {
      double cr, ci, dr, di;
      node(source.nodes[2], &cr, &ci);
      node(source.nodes[3], &dr, &di);
      const double xr = cr - dr, xi = ci - di;
      // Kinds 4 and 5 are correlation terms between two node pairs: twice S times the real or the
      // imaginary part of x times the conjugate of y. Either can be negative.
      contribution = source.kind == 4 ? 2 * S * (xr * yr + xi * yi) : -2 * S * (xr * yi - xi * yr);
    } else {
      // The density times the squared magnitude of the transfer: 3 + 4i multiplies S by 25.
      contribution = S * (yr * yr + yi * yi);
    }
    out[s] = source.contribution = contribution;
    sum += contribution;
  }
  // Overwrites the leading entries of out with group totals. The sum is already taken and each
  // source keeps its own contribution, so neither is affected.
  SumKitNoiseGroups(instance, out);
  if (total) *total = sum;
  if (values)
    *values = out;
  else
    KitIfaceFree(out);
  return 0;
}

// Folds per-source values into per-group totals in place. The name list closes each group with an
// empty entry and ends with null: for a, b, empty, c, empty, null and the values 1, 2, 4, the
// result is 3, 4, 4, where the last entry is simply left over.
int SumKitNoiseGroups(KitInstance* instance, double* values) {
  if (!instance || !values || !instance->handles || !instance->handles->noiseSourceNames) return 0;
  const char** names = instance->handles->noiseSourceNames;
  const int sources = instance->noiseSourceCount;
  // A copy, because the totals are written to the same array the sources are read from.
  const std::vector<double> contributions(values, values + sources);
  int source = 0, entry = 0;
  for (int g = 0; g < instance->noiseGroupCount; ++g) {
    double sum = 0;
    while (names[entry] && names[entry][0] != '\0') {
      if (source < sources) sum += contributions[static_cast<std::size_t>(source)];
      ++source;
      ++entry;
    }
    if (!names[entry]) {
      if (g < sources) values[g] = sum;
      break;
    }
    ++entry;  // the empty entry closing the group
    if (g < sources) values[g] = sum;
  }
  return 0;
}

// Goes through the operations table instead of calling the routines directly, so a slot left empty
// just skips its step.
void KitEvalAndLoad(KitInstance* instance, KitAnalysisContext* context, KitLoadTarget& target,
                    bool acAnalysis) {
  if (!instance) return;
  const KitOperations& ops = KitOperationsTable();
  if (!acAnalysis || target.structurePass) {
    if (ops.evaluate) ops.evaluate(instance, context);
  }
  if (ops.load) ops.load(instance, &target);
}

// Fills only the slots this code implements; the others keep what they hold.
void InstallKitEvaluation() {
  KitOperations& ops = KitOperationsTable();
  ops.evaluate = KitEvaluate;
  ops.updateControllingVoltages = MIN_update_device_contr_ev;
  ops.load = KitLoad;
  ops.noise = KitNoise;
  ops.sumNoiseGroups = SumKitNoiseGroups;
}

}  // namespace orvx::kit
