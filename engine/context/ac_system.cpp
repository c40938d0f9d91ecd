#include "engine/context/ac_system.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <exception>
#include <new>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/sparse/sparse_matrix.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"
#include "engine/solve/solve_types.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

std::array<ACFamilyRoutine, kFamilyCount>& Routines() {
  static std::array<ACFamilyRoutine, kFamilyCount> routines{};
  return routines;
}

CouplingRoutine& RegisteredCoupling() {
  static CouplingRoutine routine = nullptr;
  return routine;
}

// The value pass leaves out the mutual inductances and calls the compact
// models' power operations last (apart from the two junction models).
const std::vector<int>& ACValueOrder() {
  // clang-format off
  static const std::vector<int> order = {
      kFamCapacitor, kFamInductor, kFamResistor, kFamSwitch, kFamSDevice, kFamWDevice, kFamDiode, 4, 5,
      kFamBipolar, kFamJfet, kFamGaAsFet, kFamMosfet, 18, 19, 20, 21, kFamEkv, kFamIgbt, kFamDependentSource,
      kFamSpicePoly, kFamOpamp, kFamLaplaceSource, kFamSineSource, kFamPulseSource, kFamUserSource,
      kFamWavSource, kFamSpiceSource, kFamFunctionSource, kFamNPort, 31, kFamTableSource,
      kFamTransmissionLine, kFamLossyLine, kFamMextram, kFamModella, 11, 12, 13, 14, kFamPsp, kFamPspNqs};
  // clang-format on
  return order;
}

int Stamp(SmallSignalContext& t, int row, int col, double x, int part) {
  ACSystem& ac = t.ac;
  ++ac.stampCalls;
  std::vector<double*>& list = t.loadContext.handleList ? *t.loadContext.handleList : ac.handles;
  if (ac.setupPass) {
    SparseMatrix* m = t.matrixHolder ? *t.matrixHolder : nullptr;
    if (!m) return kErrOutOfMemory;
    try {
      list.push_back(nullptr);
    } catch (const std::bad_alloc&) {
      t.loadContext.elementCursor = 0;
      return kErrOutOfMemory;
    }
    SparseElement* e = ac.noise ? MatrixGetElement(m, col, row) : MatrixGetElement(m, row, col);
    if (!e) {
      list.pop_back();
      t.loadContext.elementCursor = 0;
      return kErrOutOfMemory;
    }
    // Ground's row and column take the context's sink slots in turn, as the
    // DC stamps do: the matrix's one trash element would chain every such
    // add of a pass (a capacitor to ground puts three of its four there) on
    // the one before it.
    list.back() = row == 0 || col == 0 ? t.groundSinks[(list.size() - 1) % kGroundSinkCount] : &e->re;
    t.loadContext.elementCursor = list.size();
    list.back()[part] += x;
    return 0;
  }
  // A pass that stamps more than the set-up pass did has broken the
  // protocol; refuse rather than write past the handles.
  if (t.loadContext.elementCursor >= list.size()) return kErrInvalidArgument;
  list[t.loadContext.elementCursor++][part] += x;
  return 0;
}

int CallFamily(CThread& t, int family, int flag) {
  ACFamilyRoutine routine = GetACRoutine(family);
  if (!routine) return 0;
  return routine(t, flag);
}

void Clear(ComplexValue& z) { z = ComplexValue{}; }

}  // namespace

ACSystem::~ACSystem() { MatrixDestroy(matrix); }

void RegisterACRoutine(int family, ACFamilyRoutine routine) {
  if (family >= 0 && family < kFamilyCount) Routines()[static_cast<std::size_t>(family)] = routine;
}

ACFamilyRoutine GetACRoutine(int family) {
  return family >= 0 && family < kFamilyCount ? Routines()[static_cast<std::size_t>(family)] : nullptr;
}

const std::vector<int>& ACStampOrder() {
  // clang-format off
  static const std::vector<int> order = {
      kFamCapacitor, kFamInductor, kFamMutualInductor, kFamResistor, kFamSwitch, kFamSDevice, kFamWDevice,
      kFamDiode, 4, 5, kFamBipolar, kFamMextram, kFamModella, 11, 12, 13, 14, kFamPsp, kFamPspNqs, kFamJfet,
      kFamGaAsFet, kFamMosfet, 18, 19, 20, 21, kFamEkv, kFamIgbt, kFamDependentSource, kFamSineSource,
      kFamPulseSource, kFamUserSource, kFamWavSource, kFamSpiceSource, kFamSpicePoly, kFamOpamp,
      kFamTransmissionLine, kFamLossyLine, kFamLaplaceSource, kFamNPort, 31, kFamFunctionSource,
      kFamTableSource};
  // clang-format on
  return order;
}

double* const* TakeStampHandles(SmallSignalContext& context, int n) {
  ACSystem& ac = context.ac;
  if (ac.setupPass || n < 0) return nullptr;
  std::vector<double*>& list = context.loadContext.handleList ? *context.loadContext.handleList : ac.handles;
  if (context.loadContext.elementCursor > list.size() ||
      list.size() - context.loadContext.elementCursor < static_cast<std::size_t>(n))
    return nullptr;
  double* const* handles = list.data() + context.loadContext.elementCursor;
  context.loadContext.elementCursor += static_cast<std::size_t>(n);
  ac.stampCalls += n;
  return handles;
}

ACSweepValues* SweepValuesOf(SmallSignalContext& context, int family) {
  ACSystem& ac = context.ac;
  if (ac.setupPass || ac.sweep == 0 || family < 0 || family >= kFamilyCount) return nullptr;
  if (ac.sweepValues.size() < static_cast<std::size_t>(kFamilyCount)) ac.sweepValues.resize(kFamilyCount);
  return &ac.sweepValues[static_cast<std::size_t>(family)];
}

int StampReal(SmallSignalContext& context, int row, int col, double x) {
  return Stamp(context, row, col, x, 0);
}
int StampImag(SmallSignalContext& context, int row, int col, double x) {
  return Stamp(context, row, col, x, 1);
}

int StampBranch(SmallSignalContext& context, int br, int p, int n) {
  int code = StampReal(context, br, p, 1);
  if (!code) code = StampReal(context, br, n, -1);
  if (!code) code = StampReal(context, p, br, 1);
  if (!code) code = StampReal(context, n, br, -1);
  return code;
}

int StampConductance(SmallSignalContext& context, int a, int b, double g) {
  int code = StampReal(context, a, a, g);
  if (!code) code = StampReal(context, b, b, g);
  if (!code) code = StampReal(context, a, b, -g);
  if (!code) code = StampReal(context, b, a, -g);
  return code;
}

void SelectACSystem(CThread& context) {
  context.matrixHolder = &context.ac.matrix;
  context.handleList = &context.ac.handles;
}

void FreeACSystem(CThread& context) {
  ACSystem& ac = context.ac;
  if (context.matrixHolder == &ac.matrix) context.matrixHolder = nullptr;
  if (context.handleList == &ac.handles) context.handleList = nullptr;
  MatrixDestroy(ac.matrix);
  ac.matrix = nullptr;
  ac.handles.clear();
  ac.sweepValues.clear();
  ac.setupPass = 0;
  ac.aheadCount = ac.aheadNext = 0;
}

int BuildACSystem(CThread& context) {
  ACSystem& ac = context.ac;
  FreeACSystem(context);
  int code = 0;
  // The first AC system on a generated circuit: its expressions read the
  // complex solution, zero until the first point is solved. A later one on
  // the same circuit finds the last point's solution there.
  if (context.smallSignal.empty()) {
    try {
      context.smallSignal.assign(2 * (static_cast<std::size_t>(std::max(context.equationCount, 0)) + 2), 0.0);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
  }
  ac.matrix = SparseMatrix::Create(&context.matrixContext, 0, true, &code);
  if (!ac.matrix) return code ? code : kErrOutOfMemory;
  SelectACSystem(context);
  ac.omega = 1000;
  ac.setupPass = 1;
  ++ac.setupPasses;
  code = ACLoad(context);
  ac.setupPass = 0;
  if (!code) code = MatrixPreorder(ac.matrix);
  if (code) FreeACSystem(context);
  return code;
}

int ACLoad(CThread& context) {
  ACSystem& ac = context.ac;
  const std::uint64_t start = sys::TickMilliseconds();
  ac.formulaValues = 0;
  ac.stampCalls = 0;
  // Rewinds the cursor, zeroes the right-hand side and, outside the set-up
  // pass, the matrix values.
  context.ClearMatrix(ac.setupPass);
  for (int family : ACStampOrder())
    if (const int code = CallFamily(context, family, 0)) return code;
  if (ac.noise) {
    ac.savedExcitation = context.rhs;
    std::fill(context.rhs.begin(), context.rhs.end(), 0.0);
    // Ground absorbs its entry: index 0 is never read by the solve.
    const auto put = [&context](int index, double v) {
      if (index > 0 && static_cast<std::size_t>(index) < context.rhs.size()) context.rhs[index] += v;
    };
    put(ac.noiseOutPlus, -1);
    put(ac.noiseOutMinus, 1);
  }
  ac.loadTime += static_cast<double>(sys::TickMilliseconds() - start);
  return 0;
}

int ACPowerPass(CThread& context) {
  ACSystem& ac = context.ac;
  if (ac.noise) return 0;  // the adjoint solution holds no node voltages
  Clear(ac.PGT);
  Clear(ac.PDT);
  Clear(ac.PST);
  // A power is the product of a voltage and a current: where the point's
  // signals are small (a long ladder far above its corner, a tiny source)
  // it falls below the number range and becomes 0, which is the right
  // value, not a fault of the run; an underflow raised by this pass alone
  // is therefore not left for the run's math-error check.
  const bool underflowBefore = std::fetestexcept(FE_UNDERFLOW) != 0;
  for (int family : ACValueOrder())
    if (const int code = CallFamily(context, family, 1)) return code;
  if (!underflowBefore) std::feclearexcept(FE_UNDERFLOW);
  return 0;
}

int SolveACPoint(CThread& context) {
  ACSystem& ac = context.ac;
  const int limit = std::max(1, context.options.ITL1);
  const int n = context.equationCount / 2;  // complex unknowns
  bool converged = false;
  // A new sweep: values kept from an earlier one (another case, another
  // operating point) no longer hold.
  if (context.acRun.firstPoint) ++ac.sweep;
  for (int iteration = 1; iteration <= limit; ++iteration) {
    // The load pass zeroes the right-hand side itself when there is a matrix.
    if (!context.matrixHolder || !*context.matrixHolder)
      std::fill(context.rhs.begin(), context.rhs.end(), 0.0);
    if (const int code = ACLoad(context)) return code;
    if (context.equationCount > 0) {
      int code = context.SolveComplex(context.solution);
      if (code && !ac.pivotRetried && ac.matrix) {
        // A singular system may only need a stricter pivot choice.
        ac.pivotRetried = 1;
        context.options.PIVREL = 1;
        context.matrixContext.PIVREL = 1;
        ac.matrix->relThreshold = 1;
        ac.matrix->needsOrdering = 1;
        code = context.SolveComplex(context.solution);
      }
      if (code) return code;
      if (context.solution.size() > 1) context.solution[1] = 0;  // ground, imaginary part
    }
    // Expressions read the complex solution of the point from here (value
    // expressions of the next iteration, device values of the value pass).
    context.smallSignal = context.solution;
    if (ac.deviceValues)
      if (const int code = ACPowerPass(context)) return code;
    if (!ac.formulaValues && !ac.iterate) return 0;
    if (iteration > 1) {
      context.nonConverged = 0;
      converged = true;
      for (int k = 1; k <= n && converged; ++k) {
        const std::size_t i = 2 * static_cast<std::size_t>(k);
        if (i + 1 >= context.solution.size() || i + 1 >= context.previousSolution.size()) break;
        for (std::size_t part = 0; part < 2 && converged; ++part) {
          const double now = context.solution[i + part], before = context.previousSolution[i + part];
          const int moved = k <= context.nodeCount ? context.TestNodeConvergence(now, before)
                                                   : context.TestCurrentConvergence(now, before);
          if (moved) {
            if (k <= context.nodeCount) context.RecordNodeFailure(k, now);
            converged = false;
          }
        }
      }
      if (converged) return 0;
    }
    context.previousSolution = context.solution;
  }
  return converged ? 0 : kErrIterationLimit;
}

void RegisterCouplingRoutine(CouplingRoutine routine) { RegisteredCoupling() = routine; }

int CouplingCoefficient(LoadContext& context, CDevice* mutual, double* k) {
  if (CouplingRoutine routine = RegisteredCoupling()) return routine(context, mutual, k);
  // Without the device layer's rule: the record's value as it stands.
  CPassiveValue* value = PassiveOf(mutual);
  *k = value ? value->value : 0;
  return 0;
}

}  // namespace orvx
