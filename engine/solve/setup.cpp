// Matrix set-up: working tolerances, the matrix of the analysis, the
// active-family array and the element handles the families reserve.
#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "core/errors/math_error.h"
#include "engine/devices/core_records.h"
#include "engine/devices/record_bases.h"
#include "engine/solve/solve_types.h"
#include "engine/solve/solver_state.h"

namespace orvx {

// One table for the whole process, built at the first call and shared by all solver contexts.
// Callers test an entry before they call it, so an unset hook is skipped.
AnalogSolveHooks& SolveHooks() {
  static AnalogSolveHooks hooks;
  return hooks;
}

void CSolverState::ClampToRmin(double& value) const { load_->ClampToRmin(value); }

// The handles point into the elements of the matrix, so the list is emptied along with it. Either
// argument may be null.
void FreeMatrixAndElements(SparseMatrix** holder, std::vector<double*>* list) {
  if (holder) {
    MatrixDestroy(*holder);
    *holder = nullptr;
  }
  if (list) list->clear();
}

void CSolverState::FreeDCMatrix() {
  FreeMatrixAndElements(&dcMatrix[0], &elementHandles);
  SparseMatrix::FreePacked(dcMatrixPacked);
  dcMatrixPacked = nullptr;
}

// Does nothing without a matrix, with one already packed, or below minRecords. The matrix is
// destroyed only once packing has succeeded.
void CSolverState::PackDCMatrix(std::int64_t minRecords) {
  SparseMatrix* m = dcMatrix[0];
  if (!m || dcMatrixPacked || m->RecordCount() < minRecords) return;
  // Without memory for the packed record the matrix simply stays.
  dcMatrixPacked = SparseMatrix::Pack(m, elementHandles.data(), elementHandles.size());
  if (!dcMatrixPacked) return;
  // elementHandles keeps its length, because UnpackDCMatrix passes the same array and size back;
  // until then its pointers must not be used.
  MatrixDestroy(m);
  dcMatrix[0] = nullptr;
  // Only when the DC matrix is the one in use; a transient matrix in use stays ready.
  if (matrixHolder == &dcMatrix[0]) matrixReady = 0;
}

// Returns 0 when there is nothing to unpack. After a failure the packed record is kept, so a later
// call can try again.
int CSolverState::UnpackDCMatrix() {
  if (!dcMatrixPacked) return 0;
  if (dcMatrix[0]) {  // cannot be both: the packed one is stale
    SparseMatrix::FreePacked(dcMatrixPacked);
    dcMatrixPacked = nullptr;
    return 0;
  }
  int code = 0;
  dcMatrix[0] = SparseMatrix::Unpack(dcMatrixPacked, elementHandles.data(), elementHandles.size(), &code);
  if (!dcMatrix[0]) return code ? code : kErrOutOfMemory;
  SparseMatrix::FreePacked(dcMatrixPacked);
  dcMatrixPacked = nullptr;
  return 0;
}

void CSolverState::FreeAnalysisMatrices() {
  FreeDCMatrix();
  FreeMatrixAndElements(&transientMatrix[0], &transientElementHandles);
  // Makes the next Devices call run the set-up pass before it loads.
  matrixReady = 0;
}

void CSolverState::ClearPowerTotals() {
  for (double& p : powerTotals) p = 0;
}

// With RELTOL 0.001 the exponent is -3, so reltolPowerTerm is 0.01 * 2^-3 = 0.00125, and
// loosenedRELTOL is max(0.0001, 0.001) = 0.001. A RELTOL of 0 has no finite logarithm and takes
// -50 instead.
void CSolverState::DeriveTolerances() {
  const double reltol = Options().RELTOL;
  const double exponent = reltol == 0 ? -50.0 : std::log10(std::fabs(reltol));
  tolerances.reltolPowerTerm = 0.01 * std::pow(2.0, exponent);
  tolerances.reltolFraction[0] = tolerances.reltolFraction[1] = reltol * 0.001;
  tolerances.RELTOL = reltol;
  tolerances.ABSTOL = Options().ABSTOL;
  tolerances.VNTOL = Options().VNTOL;
  tolerances.loosenedRELTOL = std::max(reltol * 0.1, 0.001);
  tolerances.loosenedVNTOL = std::max(Options().VNTOL * 0.1, 1e-6);
}

// Orders the families by loadPosition, not by table order, and leaves out the empty ones. Set-up
// and load both walk this array, which is what makes handles come up in the order they were
// reserved.
void CSolverState::BuildActiveFamilies() {
  activeFamilyCount = 0;
  CDeviceHeader* byPosition[kLoadFamilyCount] = {};
  for (const FamilyInfo& info : FamilyTable())
    if (info.loadPosition != kNoLoadPosition) byPosition[info.loadPosition] = &load_->families[info.index];
  for (CDeviceHeader* header : byPosition)
    if (header && header->count != 0) activeFamilies[activeFamilyCount++] = header;
}

void CSolverState::DefaultFrequencySteps() {
  for (int family :
       {static_cast<int>(kFamLaplaceSource), static_cast<int>(kFamTable3Source), static_cast<int>(kFamNPort)})
    for (CDevice* d = load_->families[family].First(); d; d = CDeviceHeader::Next(d))
      if (CFrequencyStepRecord* source = FrequencyStepOf(d); source && !(source->step > 0))
        source->step = 1;
}

// Brings the passive values into a range the load can use and notes which are varied. Runs before
// Devices in SetUp, so the first load already sees the limited values.
void CSolverState::RefreshPassiveValues() {
  auto varied = [this](CDevice* d) {
    return SolveHooks().valueVaried ? SolveHooks().valueVaried(Owner(), d) : false;
  };
  for (int family : {static_cast<int>(kFamResistor), static_cast<int>(kFamCapacitor),
                     static_cast<int>(kFamInductor), static_cast<int>(kFamMutualInductor)}) {
    for (CDevice* d = load_->families[family].First(); d; d = CDeviceHeader::Next(d)) {
      CPassiveValue* p = PassiveOf(d);
      if (!p) continue;
      if (family == kFamInductor) {
        CBranchRecord* b = BranchOf(d);
        // An inductor linked to a function source keeps both its value and its varied mark
        // untouched.
        if (b && b->linkedFunctionSource) continue;
      }
      p->varied = varied(d) ? 1 : 0;
      // Resistors are held to the Rmin limit, capacitors and inductors are kept off zero, and a
      // mutual inductor's value is left alone.
      if (family == kFamResistor)
        ClampToRmin(p->value);
      else if (family != kFamMutualInductor)
        ClampTinyValue(p->value);
    }
  }
}

// Also undoes the limits set by RefreshPassiveValues, so that has to run again before the next
// load.
void CSolverState::RestorePassiveValues() {
  for (int family :
       {static_cast<int>(kFamResistor), static_cast<int>(kFamCapacitor), static_cast<int>(kFamInductor)})
    for (CDevice* d = load_->families[family].First(); d; d = CDeviceHeader::Next(d))
      if (CPassiveValue* p = PassiveOf(d)) p->value = p->nominalValue;
}

void CSolverState::ResizeSolveVectors() {
  // Entry 0 is ground and the unknowns start at 1; SetUpForSolve refuses vectors shorter than the
  // count plus 2. An AC run with 12 unknowns gets 26 entries.
  const std::size_t n = static_cast<std::size_t>(EquationCount()) + 2;
  // The length iter8 copies between solution and previousSolution, so it must change together with
  // their size. Growing keeps old entries; SetUp zeroes them only on clearStates.
  vectorBytes = n * sizeof(double);
  for (std::vector<double>* v :
       {&solution, &previousSolution, &rhs, &startingPoint, &acceptedSolution[0], &acceptedSolution[1]})
    v->resize(n, 0.0);
}

// Prepares defaults, numbering, vectors and matrix, then runs one load pass to reserve the
// elements. Returns 0 or the first error code; holder and list are remembered and used by every
// later load.
int CSolverState::SetUp(int clearStates, SparseMatrix** holder, std::vector<double*>* list) {
  try {
    DeriveTolerances();
    dcSolve = operatingPoint || pseudoTransient;

    digitalChanges[0] = digitalChanges[1] = 0;
    loadStepLimit[0] = 1;
    loadStepLimit[1] = 1e30;
    // Written as a negated test so that NaN is replaced as well as zero and negative values.
    if (!(digitalTimeStep > 0)) digitalTimeStep = 1;
    DefaultFrequencySteps();
    if (!(stepSizes[0] > 0)) stepSizes[0] = 1;
    if (!(stopTime > 0)) stopTime = 1;

    stepRatio = 1;
    stepRatioPlusOne = 2;
    time = 0;
    initMode = kInitTransientStart;

    equationCount = NumberBranchEquations();
    matrixHolder = holder;
    handleList = list;
    if (dt == 0) dt = 1;

    // Without nodes there is no matrix to build, and the operating point is switched off.
    if (nodeCount == 0) {
      operatingPoint = 0;
      return 0;
    }
    ResizeSolveVectors();

    // Has to come before the test for a missing matrix: otherwise a new one would be created and
    // the packed one discarded as stale.
    if (holder == &dcMatrix[0])
      if (int code = UnpackDCMatrix()) return code;
    // A matrix already in the holder is reused, and the pivot options are then not read again.
    if (!*holder) {
      matrixContext.equationCount = EquationCount();
      if (Options().PIVREL > 0) matrixContext.PIVREL = Options().PIVREL;
      if (Options().PIVTOL > 0) matrixContext.PIVTOL = Options().PIVTOL;
      if (int code = MatrixCreate(&matrixContext, holder)) return code;
      if (!*holder) return kErrOutOfMemory;
    }

    if (clearStates) {
      for (std::vector<double>* v :
           {&solution, &previousSolution, &acceptedSolution[0], &acceptedSolution[1], &startingPoint})
        std::fill(v->begin(), v->end(), 0.0);
      startingPointPrepared = 0;
      if (SolveHooks().prepareStartingPoint)
        if (int code = SolveHooks().prepareStartingPoint(Owner())) return code;
    }

    // Forces Devices through its set-up pass. It turns to 1 only after the preorder, which needs
    // every element in place; a failure before that leaves it 0, and the next load sets up again.
    matrixReady = 0;
    RefreshPassiveValues();
    if (int code = Devices()) return code;
    if (int code = MatrixPreorder(*holder)) return code;
    matrixReady = 1;
    return 0;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, so that lack of memory becomes a return code
    // instead of a rethrow.
    return kErrOutOfMemory;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::SetUp");
    throw;
  }
}

int CSolverState::SetupAllDevices() {
  if (equationCount == 0) return 0;
  ClearMatrix(1);
  // The elements stay in the matrix; the families fetch them again in the
  // same order, so a repeated set-up of one matrix does not grow the list.
  handleList->clear();
  elementCursor = 0;
  BuildActiveFamilies();
  shuntsAllocated = ShuntsWanted() ? 1 : 0;
  // What each family reserves is counted here, and Devices compares it with what the family's load
  // uses.
  familyHandleCounts.assign(static_cast<std::size_t>(activeFamilyCount), 0);
  for (int i = 0; i < activeFamilyCount; ++i) {
    const std::size_t before = handleList->size();
    if (int code = activeFamilies[i]->SetupDevices()) return code;
    familyHandleCounts[static_cast<std::size_t>(i)] = handleList->size() - before;
  }
  // Reserved last and counted for no family, in step with Devices, which stamps the node
  // conditions after the families.
  return ReserveNodeConditionElements();
}

// Appends one handle, and so fixes the position at which the load must stamp this element. A
// grounded pin takes a slot too, pointing at a sink, so the stamp order is the same whichever pins
// are grounded.
int CSolverState::AllocMatrixElement(int row, int column) {
  try {
    handleList->push_back(nullptr);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  elementCursor = handleList->size() - 1;
  SparseElement* element = MatrixGetElement(*matrixHolder, row, column);
  if (!element) return kErrOutOfMemory;
  (*handleList)[elementCursor] =
      row == 0 || column == 0 ? groundSinks[elementCursor % kGroundSinkCount] : &element->re;
  return 0;
}

// Reserves (a,b), (b,a), (a,a), (b,b). The load has to stamp in exactly this order, as with the
// other groups below.
int CSolverState::AllocPairElements(int a, int b) {
  for (auto [r, c] : {std::pair{a, b}, {b, a}, {a, a}, {b, b}})
    if (int code = AllocMatrixElement(r, c)) return code;
  return 0;
}

bool CSolverState::ShuntsWanted() const { return Options().DIGERRDEFAULT > 20 && operatingPoint; }

int CSolverState::AllocShuntElements(int a, int b) { return ShuntsWanted() ? AllocPairElements(a, b) : 0; }

// Rows c and d against columns a and b, row by row.
int CSolverState::AllocCrossElements(int a, int b, int c, int d) {
  for (auto [r, col] : {std::pair{c, a}, {c, b}, {d, a}, {d, b}})
    if (int code = AllocMatrixElement(r, col)) return code;
  return 0;
}

// Couples unknown a with b and c, first along row a, then down column a.
int CSolverState::AllocBranchElements(int a, int b, int c) {
  for (auto [r, col] : {std::pair{a, b}, {a, c}, {b, a}, {c, a}})
    if (int code = AllocMatrixElement(r, col)) return code;
  return 0;
}

// Reserves 4, 6, 6 and 9 elements for kinds 0 to 3; any other kind reserves none and still returns
// 0.
int CSolverState::AllocDependentSourceElements(int kind, int a, int b, int c, int d, int e) {
  int code = 0;
  switch (kind) {
    case 0:
      return AllocCrossElements(b, c, d, e);
    case 1:
      if ((code = AllocBranchElements(a, b, c))) return code;
      if ((code = AllocMatrixElement(d, a))) return code;
      return AllocMatrixElement(e, a);
    case 2:
      if ((code = AllocMatrixElement(a, b))) return code;
      if ((code = AllocMatrixElement(a, c))) return code;
      return AllocBranchElements(a, d, e);
    case 3:
      if ((code = AllocBranchElements(a, b, c))) return code;
      // Relies on the second branch being numbered right after the first, as NumberBranchUnknowns
      // does: branch 13 goes with 14.
      if ((code = AllocBranchElements(a + 1, d, e))) return code;
      return AllocMatrixElement(a + 1, a);
    default:
      return 0;
  }
}

}  // namespace orvx
