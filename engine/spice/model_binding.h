// Bound models: a .MODEL statement turned into one value per parameter slot,
// with the flags that say which were given, the LOT and DEV tolerances of its
// parameters and the values inherited from an AKO parent. Parts that name the
// same statement share one bound model unless a run needs private copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/node_list.h"
#include "engine/context/run_messages.h"
#include "engine/devices/model_record.h"
#include "engine/devices/tolerance_record.h"

namespace orvx {

class CThread;
struct DrawingItem;

inline constexpr int kMsgPulseOrder = 11851;
inline constexpr int kMsgToleranceFirst = 11852;
inline constexpr int kMsgTwoTemperatureModes = 11854;
inline constexpr int kMsgVbiNotAboveVmax = 11856;
inline constexpr int kMsgAkoLoop = 11857;
inline constexpr int kMsgAkoParentMissing = 11858;
inline constexpr int kMsgValueNotEvaluated = 11861;
inline constexpr int kStrToleranceNumber = 11863;
inline constexpr int kMsgVonEqualsVoff = 11864;
inline constexpr int kMsgIonEqualsIoff = 11865;
inline constexpr int kMsgMissingItem = 11900;
inline constexpr int kMsgMissingValue = 11901;

// ModelGiven values.
inline constexpr std::uint8_t kNotGivenFlag = 0;
inline constexpr std::uint8_t kGivenByUser = 1;
inline constexpr std::uint8_t kSetByProgram = 2;

void InitToleranceRecord(ToleranceRecord& tolerance);

// A LOT or DEV specification as written before "=".
struct ToleranceSpec {
  bool dev = false;
  int number = kNoToleranceNumber;  // LOT/n; 100 and above (saturated) is refused later
  std::uint8_t distribution = kDistributionDefault;
};
// Characters of the LOT or DEV word (with its number and distribution) at the
// start of text; 0 when none.
std::size_t ParseToleranceSpec(std::string_view text, ToleranceSpec& spec, bool allowDev = true);
// Stores the value of a specification; an error text (empty on success).
std::string ParseToleranceValue(ToleranceRecord& tolerance, CThread* context, double nominal,
                                std::string_view valueText, const ToleranceSpec& spec);

// Copies count slots; texts are duplicated.
void CopyModelValues(ModelRecord& destination, const ModelRecord& source, int count);

// The context's bound model of the type whose scoped name is name (case
// ignored); null when none.
ModelRecord* FindBoundModel(CThread& context, int modelType, std::string_view name);
// The bound model a model-type keyword and name give: the keyword's own
// type first, then a sibling type generated the same way (an NPN named with
// the PNP keyword, a level of the same family, a kit model behind the
// classic keyword). *foundType gets the model's type; null when none.
ModelRecord* FindBoundModelOfKind(CThread& context, int modelType, std::string_view name, int* foundType);

// A parameter's value set in its working slot and in its reference value
// (the value the model check starts from), so that a later check keeps it.
void SetModelParameter(ModelRecord& model, int index, double value);
// The value a parameter has before any check rewrote it: its reference
// value, the working value when the model keeps none.
double ModelReferenceValue(const ModelRecord& model, int index);
// Every bound model's numeric working values from its reference values: the
// model check converts units and fills derived values in place, so it must
// start from the values as given (a second check converted them twice).
void RestoreModelReferenceValues(CThread& context);

// CThread::FindModel: the bound model of an entry (types -2, -1, CORE and
// UIO bind the entry; other types and defaultsOnly give the type's defaults).
ModelRecord* FindModel(CThread& context, DrawingItem* part, int modelType, int entryIndex, bool textMode,
                       bool defaultsOnly, int* result);
ModelRecord* LookupModel(CThread& context, DrawingItem* part, int modelType, int entryIndex, int* result);
// Reads the entry's parameter text into the model.
int BindModelParameters(CThread& context, ModelRecord& model, DrawingItem* part);
// A model of the entry's level type bound outside the lists (bin limits,
// text regeneration); freed with FreeTemporaryModel.
ModelRecord* BindTemporaryModel(CThread& context, int entryIndex, int* result, bool textMode = false);
void FreeTemporaryModel(ModelRecord* model);

void FreeModelRecords(CThread& context);
ModelRecord* FindModelRecord(CThread& context, int modelType, int row, std::string_view scopedName);

// Run-time warnings about models (the analysis document's list; shared by
// run threads, so every change takes the lock).
struct ModelWarning {
  std::string text;
  int entryIndex = -1;
  int kind = 0;  // 1 unknown parameter, 2 given twice, 3 a model check's warning
  std::string modelName;
  SourcePos place;
  // Out-of-range values (kinds 5 too small, 6 too big): the value, the
  // parameter's index and model type, and the file the model came from.
  double value = 0;
  int parameterIndex = -1;
  int modelType = -1;
  std::string path;
};
class ModelWarningList {
 public:
  int AddRunWarning();
  void FreeRunWarnings();
  int Record(const ModelWarning& warning);
  std::vector<ModelWarning> Snapshot() const;

 private:
  mutable std::mutex lock_;
  std::vector<ModelWarning> warnings_;
};
// The run-time warning list of the context's analysis document (null when
// it has none).
ModelWarningList* RunWarningList(CThread& context);
int RecordModelWarning(CThread& context, int entryIndex, std::string_view text, int kind);

// The source-name flag of the entry's file.
int GetRecordSourceFlag(const struct ModelListEntry& entry);
// The arguments of "NAME(args)": between the first "(" and the last ")";
// empty without "(" (found false).
std::string SplitCallText(std::string_view text, bool* found = nullptr);

// The value of a slot as model text: numbers with 12 digits (or the given
// precision and format letter), "undefined" when not given; characters and
// texts in double quotes.
std::string FormatModelParamValue(double slot, int index, int modelType, const char* text = nullptr,
                                  int precision = 12, char format = 0);

// Services of the analysis and variation code, which come later; the
// headless defaults do nothing.
struct ModelBindingHooks {
  // A worst-case or sensitivity run wants private copies.
  std::function<bool(CThread&)> privateRun;
  // An analysis is selected (the value and model checks run).
  std::function<bool(CThread&)> analysisSelected;
  // The program's model sanity check; 0 or a result code.
  std::function<int(CThread&, ModelRecord&)> checkSanity;
  // While a run is prepared: parameter references, tolerances, sweeps.
  std::function<void(CThread&, ModelRecord&)> prepareRun;
  // A row of the circuit document's tolerance list (none while notes are
  // suppressed): the model label, the parameter, and its text (appended to
  // the last row when the parameter is the same).
  std::function<void(CThread&, std::string_view label, std::string_view parameter, std::string_view text,
                     bool append)>
      addToleranceRow;
  // The warning list of the context's analysis document.
  std::function<ModelWarningList*(CThread&)> warnings;
};
ModelBindingHooks SetModelBindingHooks(ModelBindingHooks hooks);
// The list used when no analysis document is attached.
ModelWarningList& DefaultModelWarnings();

}  // namespace orvx
