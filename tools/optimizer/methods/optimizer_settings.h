// The settings of the optimization methods: each method's tolerances and
// limits as typed and as parsed numbers, the default-range factor, the
// restart switch and the method list one optimizer run walks (with the
// results of the last run per entry). The circuit optimizer (mode 0) and the
// model program (mode 1) differ only in some defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

class Archive;
class CProfileFile;
class CThread;
struct ProfileKeyBinding;

enum OptimizerMethod : std::int32_t {
  kMethodPowell = 0,
  kMethodHooke = 1,
  kMethodLevenbergMarquardt = 2,
  kMethodDifferentialEvolution = 3,
};
inline constexpr int kOptimizerMethodCount = 4;
inline constexpr int kMaxMethodListEntries = 20;

// Names by method: the long one for lists and result labels, the short one
// for settings keys and the progress text. Null outside 0..3.
const char* MethodLongName(int method);
const char* MethodShortName(int method);

struct MethodListEntry {
  std::int32_t method = 0;
  double best = 0;
  std::int32_t resultCode = 0;
  std::int32_t evaluations = 0;
};

class MethodList {
 public:
  void Append(int method);
  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  MethodListEntry& operator[](int i) { return entries_[static_cast<std::size_t>(i)]; }
  const MethodListEntry& operator[](int i) const { return entries_[static_cast<std::size_t>(i)]; }
  // The count, then 24-byte records (method, 4 unused bytes, best,
  // resultCode, evaluations). Loading refuses a count above the list's limit
  // (15009) and a block shorter than its count says (15007); the list is
  // then left as it was.
  int Serialize(Archive& archive);

 private:
  std::vector<MethodListEntry> entries_;
};

class OptimizerSettings {
 public:
  explicit OptimizerSettings(int mode = 0);

  void SetDefaults(int allowLM, int allowDE);
  void ResetMethodList(int allowLM, int allowDE);
  // Texts to numbers: engineering numbers, else expressions in the context
  // (the current circuit's when null); a text that fails gives 0.
  void ParseValues(CThread* context = nullptr);
  void CopyFrom(const OptimizerSettings& other);
  bool SameMethods(const OptimizerSettings& other) const;
  void ClearResults();

  // The 15 key bindings, appended in their fixed order.
  void BuildSettingsKeyTable(std::vector<ProfileKeyBinding>& table);
  // One key line of a settings block (name in capitals); 1 when used.
  int ReadSettingsKey(CProfileFile& file, const char* name, const char* value);

  std::int32_t mode = 0;
  std::string powellTolText, powellRelPercentTolText, powellPercentTolText;
  double powellTol = 0, powellRelPercentTol = 0, powellPercentTol = 0;
  std::string hookeTolText, hookePercentTolText, hookeRhoText, hookeEpsilonText, hookeIterMaxText;
  double hookeTol = 0, hookePercentTol = 0, hookeRho = 0, hookeEpsilon = 0;
  std::int32_t hookeIterMax = 0;
  std::string deMaxIterText, deIPrintText, dePCrosText, deFactText, deMultiplierText;
  double deMaxIter = 0, deIPrint = 0, dePCros = 0, deFact = 0;
  std::int32_t deMultiplier = 0;
  std::string initialRangeFactorText;
  double initialRangeFactor = 0;
  std::int32_t initializeEach = 0;
  MethodList methods;
};

// Writes the keys and one "Method" line per list entry, or reads the block's
// key lines (up to the next section line) into an emptied list; then
// ParseValues. The file's status comes back.
int ExchangeSettingsSection(CProfileFile& file, OptimizerSettings& settings);

// A parsed count: truncated toward zero and held within the int32 range
// (NaN gives 0).
std::int32_t SaturatingInt32(double value);

}  // namespace orvx
