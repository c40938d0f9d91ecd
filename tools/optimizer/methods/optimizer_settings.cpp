/*
 * Holds the method settings as text and derives the numbers from it. Defaults, profile keys and
 * copies touch the texts, and ParseValues then has to run before the numbers match them. The
 * method list travels separately: as fixed binary records in an archive, or as one line per entry
 * in a profile section. Reading a section empties the list first, applies its lines one by one and
 * parses at the end.
 */
#include "tools/optimizer/methods/optimizer_settings.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/files/archive.h"
#include "core/files/file_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"
#include "core/str/str.h"

namespace orvx {
namespace {

// Both name tables are indexed by OptimizerMethod, so their order must follow the enum.
constexpr const char* kLongNames[kOptimizerMethodCount] = {"Powell", "Hooke", "Levenberg-Marquardt",
                                                           "Differential Evolution"};
// These names are written to settings files and matched on reading; a renamed one would no longer
// be recognised in existing files.
constexpr const char* kShortNames[kOptimizerMethodCount] = {"Powell", "Hooke", "LM", "DE"};

// The stored record of one list entry; its layout is the file's.
struct StoredEntry {
  std::int32_t method;
  // Occupies the four bytes before the 8-byte aligned double, so that they are written as zero and
  // not as undefined padding.
  std::int32_t unused;
  double best;
  std::int32_t resultCode;
  std::int32_t evaluations;
};
static_assert(sizeof(StoredEntry) == 24);

}  // namespace

const char* MethodLongName(int method) {
  return method >= 0 && method < kOptimizerMethodCount ? kLongNames[method] : nullptr;
}
const char* MethodShortName(int method) {
  return method >= 0 && method < kOptimizerMethodCount ? kShortNames[method] : nullptr;
}

// The range tests come before the cast because converting an out-of-range double to an integer is
// undefined. 3e9 gives 2147483647, and -2.7 gives -2.
std::int32_t SaturatingInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);  // truncates toward zero
}

void MethodList::Append(int method) { entries_.push_back(MethodListEntry{method, 0, 0, 0}); }

int MethodList::Serialize(Archive& archive) {
  if (archive.IsStoring()) {
    archive.WriteCount(entries_.size());
    for (const MethodListEntry& e : entries_) {
      const StoredEntry stored{e.method, 0, e.best, e.resultCode, e.evaluations};
      archive.Write(&stored, sizeof stored);
    }
    return 0;
  }
  std::uint64_t count = 0;
  if (int rc = archive.ReadCount(&count)) return rc;
  // Checked before the multiplication below, which therefore stays at or under 20 * 24 = 480 bytes
  // and cannot overflow.
  if (count > static_cast<std::uint64_t>(kMaxMethodListEntries)) return kBadStringLength;
  if (archive.Remaining() < count * sizeof(StoredEntry)) return kEndOfData;
  // Entries collect in a local vector and replace the list only at the end, so the refusals above
  // leave the old list intact.
  std::vector<MethodListEntry> read;
  for (std::uint64_t i = 0; i < count; ++i) {
    StoredEntry stored{};
    archive.Read(&stored, sizeof stored);
    read.push_back(MethodListEntry{stored.method, stored.best, stored.resultCode, stored.evaluations});
  }
  entries_ = std::move(read);
  return 0;
}

// Mode 0 starts with all four methods, mode 1 without differential evolution.
OptimizerSettings::OptimizerSettings(int mode_) : mode(mode_) { SetDefaults(1, mode == 0); }

void OptimizerSettings::SetDefaults(int allowLM, int allowDE) {
  const bool model = mode == 1;
  powellTolText = model ? "1u" : "1e-4";
  powellRelPercentTolText = model ? "1m" : ".1";
  powellPercentTolText = "1m";
  hookeTolText = model ? "1u" : "1e-4";
  hookePercentTolText = "1m";
  hookeRhoText = ".3";
  hookeEpsilonText = "1e-9";
  hookeIterMaxText = "1000";
  deMaxIterText = "200";
  deIPrintText = "50";
  dePCrosText = ".9";
  deFactText = ".5";
  deMultiplierText = "5";
  initialRangeFactorText = "2";
  // The numbers stay 0 until ParseValues reads the new texts.
  powellTol = powellRelPercentTol = powellPercentTol = 0;
  hookeTol = hookePercentTol = hookeRho = hookeEpsilon = 0;
  hookeIterMax = 0;
  deMaxIter = deIPrint = dePCros = deFact = 0;
  deMultiplier = 0;
  initialRangeFactor = 0;
  initializeEach = 0;
  ResetMethodList(allowLM, allowDE);
}

void OptimizerSettings::ResetMethodList(int allowLM, int allowDE) {
  methods.Clear();
  methods.Append(kMethodPowell);
  methods.Append(kMethodHooke);
  // The model program always offers Levenberg-Marquardt.
  if (allowLM || mode != 0) methods.Append(kMethodLevenbergMarquardt);
  if (allowDE) methods.Append(kMethodDifferentialEvolution);
}

// The two int32 counts go through SaturatingInt32; deMaxIter and deIPrint remain doubles and keep
// any fraction.
void OptimizerSettings::ParseValues(CThread* context) {
  auto value = [context](const std::string& text) { return EvaluateTextValue(text.c_str(), context); };
  powellTol = value(powellTolText);
  powellRelPercentTol = value(powellRelPercentTolText);
  powellPercentTol = value(powellPercentTolText);
  hookeTol = value(hookeTolText);
  hookePercentTol = value(hookePercentTolText);
  hookeRho = value(hookeRhoText);
  hookeEpsilon = value(hookeEpsilonText);
  hookeIterMax = SaturatingInt32(value(hookeIterMaxText));
  deMaxIter = value(deMaxIterText);
  deIPrint = value(deIPrintText);
  dePCros = value(dePCrosText);
  deFact = value(deFactText);
  deMultiplier = SaturatingInt32(value(deMultiplierText));
  initialRangeFactor = value(initialRangeFactorText);
}

// Copies neither mode nor the parsed numbers, so ParseValues must follow before a method uses the
// copy. The list comes over with its stored results.
void OptimizerSettings::CopyFrom(const OptimizerSettings& other) {
  powellTolText = other.powellTolText;
  powellRelPercentTolText = other.powellRelPercentTolText;
  powellPercentTolText = other.powellPercentTolText;
  hookeTolText = other.hookeTolText;
  hookePercentTolText = other.hookePercentTolText;
  hookeRhoText = other.hookeRhoText;
  hookeEpsilonText = other.hookeEpsilonText;
  hookeIterMaxText = other.hookeIterMaxText;
  deMaxIterText = other.deMaxIterText;
  deIPrintText = other.deIPrintText;
  dePCrosText = other.dePCrosText;
  deFactText = other.deFactText;
  deMultiplierText = other.deMultiplierText;
  methods = other.methods;
  initialRangeFactorText = other.initialRangeFactorText;
  initializeEach = other.initializeEach;
}

// Order counts and results do not: Powell, Hooke differs from Hooke, Powell, while equal sequences
// with different best values match.
bool OptimizerSettings::SameMethods(const OptimizerSettings& other) const {
  if (methods.Count() != other.methods.Count()) return false;
  for (int i = 0; i < methods.Count(); ++i)
    if (methods[i].method != other.methods[i].method) return false;
  return true;
}

void OptimizerSettings::ClearResults() {
  // Only best is reset; resultCode and evaluations keep their values.
  for (int i = 0; i < methods.Count(); ++i) methods[i].best = 0;
}

// The rows point into this object, so the table must not be used after the settings are gone or
// moved.
void OptimizerSettings::BuildSettingsKeyTable(std::vector<ProfileKeyBinding>& table) {
  auto text = [&table](const char* name, std::string* target) {
    ProfileKeyBinding row;
    row.name = name;
    row.target = target;
    row.type = PV_CSTRING;
    table.push_back(row);
  };
  text("POWELL_TOL", &powellTolText);
  text("POWELL_RelPercentTol", &powellRelPercentTolText);
  text("POWELL_PercentTol", &powellPercentTolText);
  text("HOOKE_TOL", &hookeTolText);
  text("HOOKE_PercentTol", &hookePercentTolText);
  text("HOOKE_RHO", &hookeRhoText);
  text("HOOKE_EPSILON", &hookeEpsilonText);
  text("HOOKE_ITERMAX", &hookeIterMaxText);
  text("DE_MAXITER", &deMaxIterText);
  text("DE_IPRINT", &deIPrintText);
  text("DE_PCROS", &dePCrosText);
  text("DE_FACT", &deFactText);
  text("DE_MULTIPLIER", &deMultiplierText);
  text("InitialRangeFactor", &initialRangeFactorText);
  ProfileKeyBinding flag;
  flag.name = "InitializeEach";
  flag.target = &initializeEach;
  flag.type = PV_TRUE_FALSE;
  table.push_back(flag);
}

int OptimizerSettings::ReadSettingsKey(CProfileFile& file, const char* name, const char* value) {
  if (!name) return 0;
  if (!value) value = "";
  // Handled ahead of the table because a list entry has no binding of its own. With 20 entries
  // present the line falls through to the bindings, which have no such row.
  if (std::strcmp(name, "METHOD") == 0 && methods.Count() < kMaxMethodListEntries) {
    // Replaces the entries read so far with methods 0 to 3; later lines append after them.
    if (str_equal_nocase(value, "Default")) {
      methods.Clear();
      for (int m = 0; m < kOptimizerMethodCount; ++m) methods.Append(m);
    } else {
      // An unknown name appends nothing, yet the line still counts as used.
      for (int m = 0; m < kOptimizerMethodCount; ++m)
        if (str_equal_nocase(value, kShortNames[m])) {
          methods.Append(m);
          break;
        }
    }
    return 1;
  }
  std::vector<ProfileKeyBinding> table;
  BuildSettingsKeyTable(table);
  return ApplyBinding(file, table.data(), static_cast<int>(table.size()), name, value);
}

int ExchangeSettingsSection(CProfileFile& file, OptimizerSettings& settings) {
  if (file.mode == 1) {
    std::vector<ProfileKeyBinding> table;
    settings.BuildSettingsKeyTable(table);
    file.WriteBindings(table.data(), static_cast<int>(table.size()));
    for (int i = 0; i < settings.methods.Count(); ++i) {
      const char* name = MethodShortName(settings.methods[i].method);
      // An entry whose method number has no short name is left out of the file.
      if (name) file.WriteValue("Method", name);
    }
  } else {
    // A section without any method line therefore leaves the list empty, not at its defaults.
    settings.methods.Clear();
    while (file.NextEntry()) {
      char* key = nullptr;
      char* value = nullptr;
      file.SplitCurrentLine(&key, &value);
      settings.ReadSettingsKey(file, key, value);
    }
  }
  // Runs after writing as well, so the numbers agree with the texts in both directions.
  settings.ParseValues();
  return file.status;
}

}  // namespace orvx
