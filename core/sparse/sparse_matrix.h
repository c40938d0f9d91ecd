// The engine's linear-equation solver: a square sparse matrix of real or
// complex values, filled through stable element handles, ordered once by
// Markowitz's criterion with pivot thresholds, then refactored in that order
// and solved by forward and back substitution at every Newton iteration or
// frequency point.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/errors/result_codes.h"

namespace orvx {

struct SparseLineIndex;
template <int W>
struct SparseValueSlot;
template <typename Slot>
struct SparseLineOf;
struct SparseSlot;
struct SparseSearchMemo;
struct SparseTieRun;
struct SparseCandidate;
struct SparsePacked;

// One step of a scheduled refactorisation: a factor right of the diagonal
// in row `row`, scaled by that row's pivot (at pivotAt in column order),
// copied to rowValues at rowSlot, and then taken times the `count` factors
// of the pivot's column below it.
struct SparseUpdateStep {
  std::int32_t pivotAt;
  std::int32_t count;
  std::int32_t row;
  std::int32_t rowSlot;
};

// The values of a simulation context that a matrix reads. The engine fills
// them before it creates or factors a matrix.
struct MatrixContext {
  std::int32_t equationCount = 0;  // node and branch equations of the run (doubled for AC matrices)
  double PIVREL = 1e-3;            // relative pivot threshold given to new matrices
  double PIVTOL = 1e-13;           // absolute pivot threshold given to new matrices
  std::int32_t refactor = 1;       // 0 while several right-hand sides share one set of factors
  std::int32_t diagonalGmin = 0;   // diagonal Gmin stepping in progress
};

// Result codes of the solver.
inline constexpr int kSparseBadSize = 101;

// One stored position. Records never move once handed out, and the address of
// a record is the address of its real value, with the imaginary value right
// after it: callers keep element pointers as value handles. Every column
// keeps its records on a list sorted by row; rows have no lists (the
// ordering and the solve work on arrays of their own).
struct SparseElement {
  double re;
  double im;
  std::int32_t row;  // internal row
  std::int32_t col;  // internal column
  SparseElement* nextInCol;
};

// One entry of the list of owned blocks.
struct SparseAllocRecord {
  void* address;
  SparseAllocRecord* previous;
};

// One block of fill-in records; the chain is kept across strips for reuse.
struct SparseFillinBlock {
  SparseElement* first;
  std::int32_t count;
  SparseFillinBlock* next;
};

// Records per pool block after the first ones, and entries per block of the
// allocation list (one of which records the list block itself).
inline constexpr int kSparseBlockRecords = 2040;
inline constexpr int kSparseAllocListEntries = 2041;

// One slot of the table that finds an element by its external row and
// column; e is null in an empty slot.
struct SparseHandleSlot {
  std::int32_t row;
  std::int32_t col;
  SparseElement* e;
};

// A complex pair of the work vector.
struct SparseComplex {
  double re;
  double im;
};

// The matrix record. It is a plain record allocated zero-filled; the
// operations below work on it in place. External indices are the engine's
// equation numbers (0 is ground); internal indices 1..size are positions in
// the matrix, which pivoting permutes.
struct SparseMatrix {
  double absThreshold;
  std::int32_t allocatedSize;
  std::int32_t allocatedExtSize;
  std::int32_t complex;
  std::int32_t nextIndex;
  SparseElement** diag;
  // Per column, 1 when the refactorisation updates it by direct addressing.
  std::uint8_t* doComplexDirect;
  std::uint8_t* doRealDirect;
  std::int32_t error;
  std::int32_t* extToIntCol;
  std::int32_t* extToIntRow;
  std::int32_t factored;
  std::int32_t fillinCount;
  SparseElement** firstInCol;
  // The work vector of the refactorisation and the solve: real matrices use
  // it as plain doubles, and it has room for complex pairs only once a
  // matrix is factored in complex mode.
  SparseComplex* intermediate;
  std::int32_t intermediateComplex;  // intermediate has room for a pair per equation
  std::int32_t workVectorsReady;
  std::int32_t* intToExtCol;
  std::int32_t* intToExtRow;
  std::int32_t* markowitzRow;
  std::int32_t* markowitzCol;
  std::int32_t* markowitzProduct;
  // Per block of 16 indices a bound at or below the least product in it, so
  // that the search for a small product skips blocks without one.
  std::int32_t* productBlockLeast;
  std::int32_t needsOrdering;
  // Lines above which the ordering treats the matrix as large; 0 for
  // kLargeLines (tests make a small matrix large).
  std::int32_t largeLines;
  std::int32_t columnModesChosen;
  std::int32_t previousWasComplex;
  double relThreshold;
  std::int32_t structureFixed;  // set once the structure was first fixed for an ordering
  std::int32_t singularCol;
  std::int32_t singularRow;
  std::int32_t singletons;
  std::int32_t size;
  SparseElement trash;
  // Allocation list: top entry in use and free entries left in its block.
  SparseAllocRecord* allocTop;
  std::int32_t allocFree;
  // Element pool.
  SparseElement* nextElement;
  std::int32_t elementsLeft;
  std::int32_t elementCount;  // records handed out
  // The element pool's blocks, so that clearing walks the records in the
  // order they lie in memory.
  SparseFillinBlock* firstElementBlock;
  SparseFillinBlock* lastElementBlock;
  // Fill-in pool.
  SparseElement* nextFillin;
  std::int32_t fillinsLeft;
  SparseFillinBlock* firstFillinBlock;
  SparseFillinBlock* currentFillinBlock;
  // While an ordering runs, the arrays of every row and column, keyed by
  // line identities, with the maps between identities and positions; they
  // carry the structure until the lists are linked afresh at its end.
  SparseLineIndex* lineIndex;
  // Once ordered, the structure stays fixed until the next ordering: the
  // refactorisation and the solve then walk these arrays (by column, and by
  // row) instead of the linked lists, so that the loads of one column or row
  // do not wait on each other.
  std::int32_t compactReady;
  // Every array below up to rowNext lies in this one block, the values last
  // (so that a wider value type only extends the block). An ordering makes
  // the block out of the memory its line arrays had in use, whose pages the
  // system has handed over already.
  void* compactBlock;
  std::int32_t* colStart;  // size + 2 entries: slice of column k in column order
  std::int32_t* colDiag;   // position of diag[k] in column order
  std::int32_t* colRows;   // row of each entry in column order
  // Per element record, taken in the order they lie in the pools, its
  // position in column order: values move between the records and the
  // arrays below by a walk through memory instead of a pointer per entry.
  std::int32_t* valueSlot;
  // The factors in column order (one double per entry, or a complex pair),
  // which the refactorisation works on and the solve reads.
  double* colValues;
  std::int32_t valuesWidth;    // doubles per entry that colValues (and rowValues) have room for
  std::int32_t valuesComplex;  // colValues holds complex pairs
  // The entries right of the diagonal by row, with a copy of their factors,
  // as the back substitution reads them.
  std::int32_t* rowStart;  // size + 2 entries: slice of row k in rowCols
  std::int32_t* rowCols;
  double* rowValues;
  // Per row, the entry of the column being factored.
  std::int32_t* rowSlot;
  // Per row, while a refactorisation runs, the slot of rowValues its next
  // factor right of the diagonal goes to: the refactorisation writes the
  // copy by rows as it finishes each factor, instead of a pass of its own.
  std::int32_t* rowNext;
  // Real factors only. Per column, 1 when every factor below the diagonal
  // lies strictly between 1e-100 and 1e100 in magnitude; per row, 1 when
  // every factor right of the diagonal is above 1e-100. Such entries pass
  // every magnitude test of the refactorisation and the solve, whose inner
  // loops then run without them (the same operations in the same order).
  // A column is 2 in lowerPlain when its factors also lie within 1e-50 and
  // 1e50 in magnitude: the indirect update's limiting leaves them as they are.
  std::uint8_t* lowerPlain;
  std::uint8_t* upperPlain;
  // The refactorisation's addresses (real or complex), worked out once per structure:
  // per factor right of the diagonal (in column order), the step it makes
  // (its row, that row's pivot and the length of the pivot's column below
  // it, its slot in rowValues), then per update of an entry by an earlier
  // column (in the order the refactorisation makes them), the position in
  // colValues it changes. The columns are then updated in place, with no
  // table of their rows to fill first and nothing looked up through the
  // structure. One block; null until made, and not made when it would be
  // large beside the matrix (scheduleState -1: the refactorisation goes by
  // the tables).
  SparseUpdateStep* updateSteps;
  std::int32_t* updateTargets;
  // Per lane after the first, its factors, their row copy and its work
  // vector: made when first taken, given back with the addresses.
  SparseComplex* laneBlock;
  std::int32_t scheduleState;  // 0: not looked at since the structure changed, 1: made, -1: refused
  // A refactorisation leaves its factors in colValues alone: the element
  // records keep the values loaded into them until the solver itself reads
  // them again (another factorisation, a handle asked for, a Gmin step, a
  // change of structure), when the factors are first copied back. No caller
  // reads element values between a factorisation and the next clear, so the
  // copy is almost never made.
  std::int32_t factorsInValuesOnly;
  // Clearing leaves the fill-in records alone: they count as zero (1: the
  // real values, 2: both), and the refactorisation takes zeros for them
  // without reading them. They are zeroed when the solver reads them again.
  // Once a fill-in record has been handed out as a handle, a caller may
  // load values into it, and fill-ins are cleared and read like elements.
  std::int32_t fillinsToClear;
  std::int32_t fillinHandedOut;
  std::int32_t fillinBlockCount;  // blocks in the fill-in chain
  // A copy of the fill-in chain's entries sorted by address (its count of
  // fillinBlocksSorted entries), to tell a fill-in record by its address.
  SparseFillinBlock* fillinBlocksByAddress;
  std::int32_t fillinBlocksSorted;
  // The elements of long columns (and every element added after an
  // ordering), by external (row, column), so that the structure pass finds
  // or places a handle in constant expected time. Open addressing with
  // linear probing over a power-of-two table.
  SparseHandleSlot* handles;
  std::int32_t handleCapacity;
  std::int32_t handleCount;
  // An ordering gives the table's memory back; the first handle asked for
  // after it builds the table again from the long columns' elements.
  std::int32_t handlesDropped;
  // New positions of the structure pass go to the head of their column; the
  // columns are sorted once, before anything reads their order.
  std::int32_t columnsUnsorted;

  // Structure, loading and solving.
  static SparseMatrix* Create(const MatrixContext* context, int size, bool complex, int* code);
  SparseElement* GetElement(int row, int column);
  void Preorder();
  void Clear();
  void UseReal() { complex = 0; }
  static void UseComplex(SparseMatrix* matrix) {
    if (matrix) matrix->complex = 1;
  }
  void Solve(const double* rhs, double* solution);
  void SolveComplex(const double* rhs, double* solution);
  // Factor and SolveComplex in one call on a complex matrix: the code of
  // the factorisation; the solution is written only when it succeeds.
  int FactorAndSolveComplex(const double* rhs, double* solution);
  // Several loadings of an ordered complex matrix solved side by side, each
  // to the bit as FactorAndSolveComplex solves it alone: a lone
  // refactorisation waits on every pivot's reciprocal before the next
  // column, and independent loadings fill that wait. After each loading
  // TakeComplexLane takes its values and right-hand side (lane 0 into the
  // matrix's own arrays); SolveComplexLanes then factors and solves the
  // lanes taken, each by the operations, in the order, that the lone call
  // makes. Lanes need an ordered matrix whose refactorisation can go by
  // addresses (LanesReady; taking lane 0 makes them if need be). A pivot
  // failing in any lane fails them all, with nothing written (the caller
  // then solves its loadings one by one); otherwise the matrix is left as
  // lane 0's FactorAndSolveComplex leaves it.
  static constexpr int kComplexLanes = 4;
  bool LanesReady() const;
  bool TakeComplexLane(int lane, const double* rhs);
  int SolveComplexLanes(int lanes, double* const* solutions);
  void StripFillins();
  static int Error(const SparseMatrix* matrix) { return matrix ? matrix->error : kErrOutOfMemory; }
  static void Destroy(SparseMatrix* matrix);
  void Grow(int newSize);

  // An ordered matrix kept in a few bytes per entry while it is not in use:
  // its records' positions, pivot order and column modes, not its values.
  // The matrix Unpack makes of it again refactors and solves exactly as the
  // packed one would have after the same loads (its values read zero until
  // loaded). handles are the caller's value handles (&record->re; others,
  // such as the caller's own ground sinks, are left as they are): Unpack
  // points them at the new records. Pack gives null, the matrix unchanged,
  // when the matrix is not ordered or there is no memory; Unpack gives null
  // and sets *code when it fails.
  static SparsePacked* Pack(SparseMatrix* m, double* const* handles, std::size_t count);
  static SparseMatrix* Unpack(const SparsePacked* packed, double** handles, std::size_t count, int* code);
  static void FreePacked(SparsePacked* packed);
  // Records handed out by both pools.
  std::int64_t RecordCount() const;

  // Ordering and factorisation.
  int Factor();
  int OrderAndFactor(double relative, double absolute);
  void AddToDiagonal(double value);

  // Internal steps, public for their own tests.
  void MapIndices(int row, int column, int* intRow, int* intCol);
  SparseElement* InsertElement(int row, int col, SparseElement** place, bool fillin);
  int CountTwins(int col, SparseElement** twin1, SparseElement** twin2);
  void SwapTwins(SparseElement* twin1, SparseElement* twin2);
  // Sorts the columns, as the ordering takes the structure (every record
  // carries its column all along).
  void FixStructure();
  void SortColumns();
  // The arrays the ordering works with (the Markowitz counts and
  // products, given back when it ends and made again by the next), the
  // column modes and, with workVector, the work vector of the
  // refactorisation and the solve (an ordering makes that one when it ends,
  // once its own arrays are given back).
  void MakeWorkVectors(bool workVector = true);
  void FreeOrderingVectors();
  void ChooseColumnModes();
  void CountRowsAndColumns(int step);
  void ComputeProducts(int step);
  SparseElement* SelectPivot(int step);
  SparseElement* SingletonSearch(int step);
  SparseElement* QuickDiagonalSearch(int step);
  // The quick search as a scan from the step's candidate down (the memo,
  // when given, learns from it).
  SparseElement* ScanDiagonalSearch(int step, SparseSearchMemo* memo);
  SparseElement* RecalledDiagonalSearch(int step, SparseSearchMemo* memo);
  bool DominatesItsPair(const SparseElement* d, int index, double magnitude, int step) const;
  SparseElement* DiagonalSearch(int step);
  SparseElement* WholeMatrixSearch(int step);
  double LargestInColumnBesides(const SparseElement* candidate, int step) const;
  void BringPivotToStep(SparseElement* pivot, int step);
  void SwapRows(int a, int b);
  void SwapColumns(int a, int b);
  void EliminateReal(SparseElement* pivot);
  void EliminateComplex(SparseElement* pivot);
  SparseElement* AddFillin(int row, int col, SparseElement** place);
  // After an elimination step, from what the step gathered of the pivot's lines.
  void UpdateCounts();
  // With rhs, also the solution into solution when the factorisation
  // succeeds.
  int FactorComplex(const double* rhs = nullptr, double* solution = nullptr);
  bool BuildCompact();
  void FreeCompact();

  // Calls f(record) for every record handed out by the element pool, then
  // by the fill-in pool, in the order they lie in memory.
  template <typename F>
  void ForEachElementRecord(F f) {
    for (SparseFillinBlock* b = firstElementBlock; b; b = b->next) {
      const std::int32_t used = b == lastElementBlock ? b->count - elementsLeft : b->count;
      for (std::int32_t i = 0; i < used; ++i) f(b->first[i]);
    }
  }
  template <typename F>
  void ForEachFillinRecord(F f) {
    for (SparseFillinBlock* b = currentFillinBlock ? firstFillinBlock : nullptr; b; b = b->next) {
      const std::int32_t used = b == currentFillinBlock ? b->count - fillinsLeft : b->count;
      for (std::int32_t i = 0; i < used; ++i) f(b->first[i]);
      if (b == currentFillinBlock) break;
    }
  }
  template <typename F>
  void ForEachRecord(F f) {
    ForEachElementRecord(f);
    ForEachFillinRecord(f);
  }

 private:
  bool GrowExternal(int largest);
  SparseElement* FindHandle(int row, int column) const;
  // Room for `more` entries; false and an out-of-memory error without it.
  bool ReserveHandles(int more);
  void AddHandle(int row, int column, SparseElement* e);
  // The table made again after an ordering dropped it: the element records
  // (never fill-ins, which are handed out through NoteHandedOut) of the
  // columns longer than a short scan. False without memory.
  bool RebuildHandles();
  void DropHandles();
  SparseElement* InsertIndexed(int rowId, int colId, bool fillin);
  // A new element (or fill-in) of the given line identities at the end of
  // its row's array, its slot there in *rowSlot; the caller places it in
  // its column's. Null without memory.
  SparseElement* NewActiveElement(int rowId, int colId, bool fillin, std::int32_t* rowSlot);
  // NewActiveElement's fill-in, inline: an ordering makes hundreds of
  // thousands of them.
  SparseElement* NewActiveFillin(int rowId, int colId, std::int32_t* rowSlot);
  // Gives a new element taken for the ordering's arrays its place, its
  // identities and the end of its row's array (which has room).
  void TakeActive(SparseElement* e, SparseLineOf<SparseSlot>& rowLine, int rowId, int colId,
                  std::int32_t* rowSlot);
  // Gives a newly allocated element its place and a zero value.
  void PlaceNewElement(SparseElement* e, int row, int col);
  void CountFillin(int row, int col);
  // CountFillin while an ordering runs, inline.
  void CountActiveFillin(int row, int col);
  bool RecordBlock(void* block);
  SparseElement* NewElement();
  SparseElement* NewFillin();
  // Makes the next block of the fill-in chain current; false without memory.
  [[gnu::noinline]] bool NextFillinBlock();
  int FailAtStep(int step);
  // While an ordering runs: the magnitude of d, the diagonal at position
  // index, and the largest magnitude in its column besides it, through the
  // line index's knowledge of the candidates.
  double CandidateMagnitude(const SparseElement* d, int index);
  double LargestBesidesAt(const SparseElement* d, int index);
  // LargestBesidesAt over CandidateMagnitude.
  double RatioAt(const SparseElement* d, int index);
  // RatioAt for a tie that is compared with the best ratio so far: HUGE_VAL
  // instead when it is found not below best without reading all of its
  // column (then nothing is learnt).
  double RatioBelow(const SparseElement* d, int index, double best);
  double LearnRatioBelow(const SparseElement* d, int index, double best);
  // All three known of the candidate d at position index.
  const SparseCandidate& CandidateAt(const SparseElement* d, int index);
  // What the three above learn when nothing is known yet.
  void LearnCandidate(const SparseElement* d, int index, bool withLargest);
  double CandidateRatio(double largest, double magnitude) const;
  // The scan's tie run, kept for the next quick search.
  void NoteScan(SparseSearchMemo* memo, int step, int pos, int stops, std::int32_t smallest, int ties);
  void RecordTieRun(SparseSearchMemo* memo, int step, std::int32_t product, int bottom, int stops,
                    int stretch);
  static void FindBestOfRun(SparseTieRun& run, int n);
  std::uint8_t RunStateAt(int q, std::int32_t product, const SparseCandidate** known);
  bool NoteRunChange(SparseTieRun& run, int q, std::int32_t product, bool* lost);
  bool ReplayTieRun(int step, SparseSearchMemo* memo, SparseElement** choice);
  // While an ordering runs, the values of an active element are where its
  // column keeps them, not in its record: its magnitude, its real value,
  // the largest magnitude in column colId besides d, and its slot.
  double ActiveMagnitude(const SparseElement* e) const;
  double ActiveReal(const SparseElement* e) const;
  double LargestActiveBesides(int colId, const SparseElement* d) const;
  template <int W>
  SparseValueSlot<W>& ActiveSlot(const SparseElement* e);
  template <int W>
  void EliminateRealWith(SparseElement* pivot);
  // The records of the active elements get their values (an ordering
  // stopped part way).
  void WriteBackActive();
  void SetProduct(int index);
  void ProductChanged(int index, std::int32_t old);
  void BlockLeastAfter(int index, std::int32_t old, std::int32_t now);
  // The compact arrays and the column modes every refactorisation after an
  // ordering goes by, made if need be; false (error set) without them.
  bool ReadyToRefactor();
  bool EnsureComplexModes();
  // Room in the work vector for a double (complex: a pair) per equation;
  // false and an out-of-memory error without it.
  bool EnsureIntermediate(bool complexPairs);
  int OrderSteps();
  int FactorReal();
  template <typename Value>
  int FactorRealWith(Value value);
  // The refactorisation by the addresses above, the same operations in the
  // same order as FactorRealWith; false when they cannot be had.
  bool MakeSchedule();
  void DropSchedule();
  int FactorRealScheduled();
  int FactorComplexValues();
  // FactorComplexValues by the addresses of MakeSchedule, with the forward
  // substitution of the work vector along with it.
  int FactorComplexScheduled();
  // The parts of SolveComplex: the right-hand side into the work vector in
  // the internal order, and the back substitution of the work vector into
  // the solution.
  void LoadComplexRhs(const double* rhs, SparseComplex* into = nullptr);
  void BackSubstituteComplex(double* solution);
  bool AllocateValues(int width);
  // The element records' values into colValues (or `into`, in its layout).
  void GatherValues(bool withImaginary, double* into = nullptr);
  void ScatterValues(bool withImaginary);
  // Whether column k's factors below the diagonal are plain (real values):
  // 0, 1 or 2 as lowerPlain has it.
  std::uint8_t LowerColumnPlain(int k) const;
  // Copies the factors of the last refactorisation back into the element
  // records, where everything but the solve and the refactorisation reads them.
  void SyncElements();
  // Zeroes the fill-in records a clear left alone.
  void ClearFillins();
  // SyncElements and ClearFillins: every record holds what it would had
  // every factorisation and clear written to the records.
  void BringRecordsUpToDate();
  // Whether e is a record of the fill-in pool.
  bool IsFillin(const SparseElement* e);
  // An existing record handed out as a handle after an ordering.
  void NoteHandedOut(const SparseElement* e);
  bool FinishStructure(bool compact);
  // The element of the row in the first column from fromCol on (passing
  // over skipCol), searched through the column lists; null when none.
  SparseElement* FirstInRowFrom(int row, int fromCol, int skipCol) const;
  // The compact arrays for entries entries, upper of them right of the
  // diagonal, and width doubles per value, in block (taken over: its memory
  // is used, its contents are kept up to the new size) or in a fresh one.
  // False and an out-of-memory error without memory (block is freed).
  bool AllocateCompact(std::size_t entries, std::size_t upper, int width, void* block = nullptr);
  // Links the column lists, sorted, from the records, which carry their
  // positions already.
  void LinkRecordsSlowly();
  // The entries right of the diagonal by row.
  void BuildUpperRows();
  // The same after a whole ordering, from its counts, with copies of the
  // factors in colValues; for real factors it also marks the plain rows and
  // columns.
  void FinishUpperRows();
  // FinishStructure after a whole ordering, from the line arrays.
  int FinishFromLines(void** blockAt, std::size_t* bytesAt);
  template <int W, typename Scale, typename Takes, typename Update>
  bool ForEachTarget(SparseElement* pivot, Scale scale, Takes takes, Update update);
  template <int W>
  std::int32_t PlaceFillin(SparseLineOf<SparseValueSlot<W>>& line, std::int32_t at, int row, int col);
  template <int W, typename Update>
  bool MergeFillins(SparseLineOf<SparseValueSlot<W>>& line, const SparseValueSlot<W>* lower,
                    std::int32_t fills, int col, const double* u, std::int32_t diagonalAt,
                    SparseCandidate& known, Update update);
};

// Column-mode rule: a column with Nc elements, Nm of them above the diagonal,
// and No elements below the diagonal in the columns those Nm rows name, is
// factored by direct addressing when this returns true.
bool UseDirectAddressing(int nc, int nm, int no, bool complex);

// Complex reciprocal of p + iq by the two-branch rule that avoids overflow.
// Inline: every complex factorisation takes it once per pivot.
inline void ComplexReciprocal(double p, double q, double* re, double* im) {
  if ((p >= q && p > -q) || (p < q && p <= -q)) {
    const double r = q / p;
    const double real = 1.0 / (p + r * q);
    *re = real;
    *im = -r * real;
  } else {
    const double r = p / q;
    const double imaginary = -1.0 / (q + r * p);
    *im = imaginary;
    *re = -r * imaginary;
  }
}

// A complex pivot the factorisation stops at: zero in both parts, or not
// a number in either.
inline bool ComplexPivotFails(double re, double im) {
  return (std::fabs(re) + std::fabs(im)) == 0 || std::isnan(re) || std::isnan(im);
}

// One step of the complex forward substitution: the work vector's entry i
// (the internal row of column i, whose diagonal reciprocal is at di in the
// column-ordered factors, its factors below it up to end) times that
// reciprocal, then taken times each factor from the entries of their rows.
// Inline: the refactorisation takes it once per column along with its own.
inline void ForwardStepComplex(SparseComplex* b, const SparseComplex* v, const std::int32_t* rows, int di,
                               int end, int i) {
  const SparseComplex t = b[i];
  if (t.re == 0 && t.im == 0) return;
  const SparseComplex& d = v[di];
  const SparseComplex p{t.re * d.re - t.im * d.im, t.re * d.im + t.im * d.re};
  b[i] = p;
  for (int q = di + 1; q < end; ++q) {
    const SparseComplex& l = v[q];
    SparseComplex& target = b[rows[q]];
    target.re -= l.re * p.re - l.im * p.im;
    target.im -= l.re * p.im + l.im * p.re;
  }
}

// Engine entry points.
int MatrixCreate(const MatrixContext* context, SparseMatrix** matrix);
SparseElement* MatrixGetElement(SparseMatrix* matrix, int row, int column);
int MatrixPreorder(SparseMatrix* matrix);
void MatrixClear(SparseMatrix* matrix);
int MatrixFactor(const MatrixContext* context, SparseMatrix* matrix, double conductance);
int MatrixFactorComplex(SparseMatrix* matrix);
// MatrixFactorComplex and the solve of rhs into solution in one pass where
// the matrix allows it; the solution is written only when the factorisation
// succeeds.
int MatrixFactorSolveComplex(SparseMatrix* matrix, const double* rhs, double* solution);
void MatrixSolve(SparseMatrix* matrix, const double* rhs, double* solution);
void MatrixDestroy(SparseMatrix* matrix);

}  // namespace orvx
