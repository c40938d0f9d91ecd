// Stepping runs: binding the stepped quantities of a table to an engine
// context, checking and counting the table before a run, and setting each
// case's values (nested: the last record moves fastest; simultaneous: all
// records move together). The lookup of a named quantity in a generated
// circuit goes through `SteppingHooks`; netlist generation registers it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/stepping/stepping_record.h"

namespace orvx {

class CG2DDoc;
struct ModelRecord;

inline constexpr int kMaxStepCount = 30000;
inline constexpr int kDistortionSweepRow = 50;  // rows 50 (frequency) and 51 (input level)

inline constexpr int kMsgStepModelNotFound = 13271;
inline constexpr int kMsgStepNotNumeric = 13274;
inline constexpr int kMsgStepUnknownParameter = 13275;
inline constexpr int kMsgStepNoParameter = 13276;
inline constexpr int kMsgStepComponentNotFound = 13277;
inline constexpr int kMsgStepQuantityNotFound = 13278;
inline constexpr int kMsgTooManySteps = 13279;
inline constexpr int kMsgBadStepValue = 13281;
inline constexpr int kMsgBadStepFrom = 13282;
inline constexpr int kMsgBadStepTo = 13283;
inline constexpr int kMsgDuplicateStep = 13284;
inline constexpr int kMsgStepTargetNotFound = 13285;
inline constexpr int kMsgUnequalStepCounts = 13286;

// Write operations of a bound record.
enum SteppingOperation {
  kStepFirst = 1,
  kStepNext = 2,
  kStepRestore = 3,
  kStepReapply = 4,
  kStepCapture = 5
};

// What a context's circuit holds under a record's name: the double that
// receives the value, or 0 with the message number saying why not.
struct SteppingTarget {
  double* value = nullptr;
  int* givenFlag = nullptr;  // a whole 32-bit given flag (or `given`)
  GivenFlagRef given;
  int code = 0;
  int needsRegenerate = 0;  // writing it needs a new netlist
  // A passive part's value: the LOT tolerance its Monte Carlo draws use.
  double* tolerance = nullptr;
  int multiplicity = 1;
  // A model parameter written in place: its model type and parameter index
  // (-1 otherwise), so that structural changes ask for a new netlist.
  int modelType = -1;
  int paramIndex = -1;
  // The model path: parameter paramIndex of this model, written through
  // its value check (no value then).
  ModelRecord* model = nullptr;
  void* part = nullptr;
  // A .define entry and its text before stepping (the value goes into the
  // circuit when it is generated again).
  void* define = nullptr;
  std::string defineText;
};

struct SteppingServices {
  std::function<SteppingTarget(CThread&, const CStepping&)> findTarget;
};
// A replacement of the lookups (tests); empty: the circuit's own lookups.
SteppingServices& SteppingHooks();

// Binds the record in the context's binding slot: finds its target,
// evaluates From, To and the step (or the value list) and checks the
// range. 0, 15055 after a report (report set) or the message number.
// keep re-binds a bound record after a new netlist: the range, the value
// list and the saved values stay. acAnalysis admits the AC rows of sources.
int SetupStepValue(CStepping& record, CThread& context, int slot, bool report, bool acAnalysis = false,
                   bool keep = false);
// Writes the first, next or current, saved or applied value; captures the
// value before stepping. A record that is not bound does nothing.
int ApplyStepOperation(CStepping& record, CThread& context, int slot, int operation, bool advance);

// The records a run steps, in table order: one array of records, or records
// gathered from several owners (a plot document's rows followed by the
// optimizer's parameters).
class SteppingRecords {
 public:
  class Iterator {
   public:
    explicit Iterator(CStepping* const* at) : at_(at) {}
    CStepping& operator*() const { return **at_; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    CStepping* const* at_;
  };
  SteppingRecords() = default;
  SteppingRecords(std::span<CStepping> records) {  // NOLINT: an array is a table
    for (CStepping& r : records) list_.push_back(&r);
  }
  template <std::size_t N>
  SteppingRecords(CStepping (&records)[N]) : SteppingRecords(std::span<CStepping>(records)) {}  // NOLINT
  SteppingRecords(std::vector<CStepping>& records)
      : SteppingRecords(std::span<CStepping>(records)) {}  // NOLINT
  explicit SteppingRecords(std::vector<CStepping*> records) : list_(std::move(records)) {}
  std::size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  CStepping& operator[](std::size_t i) const { return *list_[i]; }
  Iterator begin() const { return Iterator(list_.data()); }
  Iterator end() const { return Iterator(list_.data() + list_.size()); }

 private:
  std::vector<CStepping*> list_;
};

// The record lists of the tools that run a plot document's circuit with
// parameters of their own: the model program's current item (its three
// embedded records or its parameter list), the optimizer's parameter list
// and the worst-case dialog's list. Those tools register them; a null list
// means the tool or its dialog is not there, and a document then walks its
// own rows.
struct SteppingListHooks {
  std::function<std::vector<CStepping>*(CG2DDoc&)> modelProgram;
  std::function<std::vector<CStepping>*()> optimizer;
  std::function<std::vector<CStepping>*()> worstCase;
  std::function<bool()> worstCaseRun;  // the main window marks a worst-case run
};
SteppingListHooks& SteppingLists();
// A worst-case dialog is open / a worst-case analysis runs.
bool WorstCaseDialogOpen();
bool WorstCaseRunning();

// A table of stepped records and its run state.
struct SteppingTable {
  SteppingRecords records;
  bool simultaneous = false;
  bool acAnalysis = false;
  bool optimizerRun = false;  // the optimizer's runs keep their bins and sweep orders
  bool distortion = false;    // rows 50 and 51 are the distortion runs' sweeps
  int stepCases = 0;
  int steppingOn = 0;
  int moreThanOneStep = 0;
  int errorRow = -1;  // row marked by the last failed check
};

// Before a run: binds every record, counts the steps and checks the table
// (too many steps 13279, duplicates 13284, unequal counts in simultaneous
// mode 13286); sets the number of step cases. 0 or 15055 (reported).
int SetupSteps(SteppingTable& table, CThread& context, int slot);
// At the start of each temperature: every bound record writes its first
// value; the next ApplySteps then gives the first case.
int SetFirstStepValues(SteppingTable& table, CThread& context, int slot);
// Per case: advance (or re-write) the values. regenerate is set when the
// case needs a new netlist, symbolic when a .define record changed.
int ApplySteps(SteppingTable& table, CThread& context, int slot, bool advance, int* regenerate,
               int* symbolic);
// Captures, restores and re-applies the values around a run or a new netlist.
int SaveSteppedOriginals(SteppingTable& table, CThread& context, int slot);
int RestoreSteppedValues(SteppingTable& table, CThread& context, int slot);
int ReapplySteppedValues(SteppingTable& table, CThread& context, int slot);
// After a new netlist: every bound record finds its target again (the
// range and values stay); 0 or the first lookup's message number.
int RebindSteppedRecords(SteppingTable& table, CThread& context, int slot);

}  // namespace orvx
