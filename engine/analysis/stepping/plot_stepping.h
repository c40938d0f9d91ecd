// The plot document's stepping: its stepping rows become the records of a
// stepping table before every run, each case takes its stepped values on
// its context (a new netlist when a value needs one), the case title goes
// to the numeric output, and the values from before stepping come back
// after the run. `ParamIterator` walks the records a run steps.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "engine/analysis/stepping/stepping_run.h"

namespace orvx {

class CG2DDoc;

inline constexpr int kUsageStepping = 13402;
inline constexpr std::size_t kUserSteppingRows = 50;

struct PlotStepping {
  std::vector<CStepping> records;
  SteppingTable table;
  // A stepped temperature row: the temperature list's text and mode
  // (0 linear, 1 list, 2 logarithmic), empty when none.
  std::string temperatureText;
  int temperatureMode = 0;
  int active = 0;  // set up for the run in progress
  // The step case and temperature whose values the last preparation set.
  int preparedStep = -1;
  int preparedTemperature = -1;
  // The stepping dialog's rows as it last wrote them (with the texts kept
  // per method) and the tab it showed last.
  std::vector<CStepping> dialogRows;
  int shownTab = 0;
  // The stepping dialog's "Do not step": the runs leave the document's own
  // rows unstepped (the rows keep their settings for the next "Step it").
  bool steppingOff = false;
};

// The window layer's side: the stepping dialog opened on an error (not in
// batch runs) and the usage count of stepped runs.
struct PlotSteppingHooks {
  std::function<void(CG2DDoc&, int command)> postCommand;
  std::function<void(int id)> countUse;
  // The Monte Carlo deviates of a case (deviates false: the case keeps the
  // nominal values); 0 or the code that stops the case.
  std::function<int(CG2DDoc&, CThread&, bool deviates)> setupMonteCarloCase;
};
PlotSteppingHooks& SteppingDocumentHooks();

// The records a run of the document steps, in table order: the model
// program's, the optimizer's or the worst-case dialog's list when those
// drive the document (worstCase asks for the worst-case lists), else the
// document's rows, followed by the optimizer's list when it runs the
// document.
class ParamIterator {
 public:
  ParamIterator(CG2DDoc& document, bool worstCase);
  CStepping* First(int n = 0);
  CStepping* Next();
  CStepping* Previous();
  CStepping* Last();
  CStepping* Current() const { return current_; }
  int Index() const { return index_; }

 private:
  CStepping* Select();
  CG2DDoc* document_;
  bool worstCase_ = false;
  int documentCount_ = 0;
  int index_ = 0;
  CStepping* current_ = nullptr;
};

// The lookups of a run: stepped .define values while its circuit is
// generated, stepped passive values left alone by the value refresh.
void InstallSteppingServices();
class CDevice;
struct DrawingItem;
struct ModelRecord;
bool IsValueStepped(CThread& context, CDevice* device);
// While a stepped case is generated: the stepped "value.l" and "value.w" of
// a MOSFET part (bit 1 length, bit 2 width set), and the stepped value of a
// model parameter put into a model when it is bound.
int GetSteppedMosGeometry(CThread& context, DrawingItem* part, double* length, double* width);
void ApplySteppedModelParameter(CThread& context, ModelRecord& model);

// A case's circuit generated again on its context: the stepped records
// bound to the new circuit with their values re-applied, and the circuit
// set up for the run's kind. 0 or the first code.
int RegenerateSteppedCase(CG2DDoc& doc, CThread& context);

// UnbindAllSteps: forgets every binding of the document's records.
void UnbindAllSteps(CG2DDoc& document);
// ClearThreadBindings: the context's targets are gone (its netlist freed).
void ClearThreadBindings(CG2DDoc& document, int slot);
// The case title: "name=value" of every bound record, blank separated.
std::string SteppingCaseTitle(const PlotStepping& stepping);
// The stepping dialog's view of the document's rows: one record per user
// row with the row's texts and flags, keeping the texts per method the
// dialog stored last while the row itself is unchanged.
std::vector<CStepping> SteppingDialogRecords(CG2DDoc& document);
// The dialog's records written back into the document's rows: only the
// rows that differ from what was loaded, so a row the dialog cannot show
// exactly (a temperature row) stays as it was. The records are kept for
// the next opening.
void StoreSteppingDialogRecords(CG2DDoc& document, const std::vector<CStepping>& loaded,
                                const std::vector<CStepping>& records);
// The symbolic parameters the stepping dialog offers: the definitions the
// first context of the document's circuit generated (0 before that).
int SteppingSymbolicCount(const CG2DDoc& document);
// That first context; null before the circuit is made.
CThread* SteppingCircuitContext(const CG2DDoc& document);
// The name a row steps ("VIN" for the input row of the distortion runs).
std::string GetStepParamName(CG2DDoc& document, int row, bool keepValueWord);
// The step value text of a row's list (empty past its end).
std::string GetStepValueText(CG2DDoc& document, int row, int index);

}  // namespace orvx
