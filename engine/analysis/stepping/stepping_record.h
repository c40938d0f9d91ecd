// One quantity a run varies: a part's value or device quantity, a model
// parameter, a .define value or an analysis variable. The record keeps its
// texts, its kind and method bits, the list of step values and, once bound,
// one binding per engine context. The plot document, the optimizer, the
// worst-case dialog, the sliders and the model program each own an array.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/file/stepping_flags.h"
#include "engine/devices/record_quantities.h"  // GivenFlagRef

namespace orvx {

class CThread;

// Kind, method and state bits of `CStepping::flags`: the step record flags
// (kStepLog ... kStepVariable) and these engine-only bits above them.
inline constexpr std::uint32_t kSteppingFundamental = 0x100;
inline constexpr std::uint32_t kSteppingOwnerEnabled = 0x200;
inline constexpr std::uint32_t kSteppingLoopGain = 0x400;
inline constexpr std::uint32_t kSteppingMethodMask = kStepLog | kStepLinear | kStepList;

inline constexpr int kSteppingMaxValues = 30001;  // the list stops here; runs accept 30000

inline constexpr int kMsgEmptyStepList = 13287;

// What a record writes through in one engine context.
struct SteppingBinding {
  void* part = nullptr;    // generated part found by name
  void* target = nullptr;  // the double that receives the value, or the model
  double applied = 0;
  int changed = 0;  // the last write needs the devices re-processed
  int appliedIndex = 0;
  void* define = nullptr;
  double* tolerance = nullptr;
  GivenFlagRef given;
  int savedGiven = 0;
};

class CStepping {
 public:
  // Texts last used with the log, linear and list methods (5 each).
  static constexpr int kMethodTextGroups = 3;
  static constexpr int kMethodTexts = 5;

  std::string name;
  std::string param;
  std::string fromText, toText, stepText;
  std::string methodTexts[kMethodTextGroups][kMethodTexts];
  // One binding per engine context; shared with another owner when
  // `bindingsShared` is set (then never cleared by this record).
  std::shared_ptr<std::vector<SteppingBinding>> bindings;
  int bindingsShared = 0;
  std::uint32_t flags = kStepComponent | kStepLinear;
  std::uint32_t methodFlags = 0;
  int needsRegenerate = 0;
  double fromValue = 0, toValue = 0, stepValue = 0;
  std::vector<double> listValues;
  std::vector<std::string> listTexts;
  std::string defineText;
  int modelType = -1;
  std::string lookupName;
  std::string modelName;
  double savedValue = 0;
  double savedLotPercent = 0, savedDevPercent = 0;
  double savedTolerance = 0;
  double appliedTolerance = 0;
  double currentValue = 0;
  int paramIndex = 0;
  int currentIndex = 0;
  int directTarget = 0;
  int bound = 0;
  int stepCount = 0;
  int stepNumber = 0;
  int maxStepNumber = 0;
  int skipAdvance = 0;
  int multiplicity = 1;
  int lastResult = 0;

  int ListCount() const { return static_cast<int>(listValues.size()); }

  // Forgets what the last binding set up; the texts and flags stay.
  void Unbind();
  // Unbind, and also the lookup name and the bindings (unless shared).
  void UnbindAll();

  // Sets kind and names from a designation such as "DEC Q1(BF)",
  // "PARAM X", "NPN QMOD(BF)" or "*R1". isDCSource tells whether the part
  // of a name in the active circuit is of the DC-source family (its value
  // is then "DC.VALUE"); null means it is not.
  void ParseDesignation(std::string_view text,
                        const std::function<bool(std::string_view)>& isDCSource = nullptr);
  // The display text, the inverse of ParseDesignation.
  std::string GetDescription() const;
  // "name.param", or the name alone when param is empty or (unless
  // keepValueWord) is "Value" or "DC.Value".
  std::string GetParamName(bool keepValueWord) const;

  // Builds the value list from the comma-separated fromText; .define
  // values stay texts with value 0, others are evaluated in context.
  // 0, 15002 or 15055 (reported).
  int ParseList(CThread* context);
  // Ascending by value, texts travelling with their values (list method).
  void SortList();
  // Fills the value list from the evaluated range (or keeps the parsed
  // list) by methodFlags and sets stepCount. worstCase stops a log list
  // after its first value.
  void CountSteps(bool worstCase = false);

 private:
  void ClearList();
  std::string StepText(double value) const;
};

// The step actually used for a range and the check of a log range.
double LimitStep(double from, double to, double step, bool logarithmic);
int CheckLogStep(double from, double to, double factor);

}  // namespace orvx
