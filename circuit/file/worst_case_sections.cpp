// The [WorstCase] and [WCTolerance] sections of circuit files.
#include <cstdlib>
#include <cstring>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "core/profile/profile_names.h"
#include "core/str/str.h"

namespace orvx {
using namespace circuit_file;

namespace {

constexpr int kOutputsBeforeVersion10 = 10;
constexpr const char* kDcOpKeyword = "DC OP";

int AnalysisOfTarget(int target) {
  switch (target) {
    case kWcTargetTransient:
      return kAnalysisTransient;
    case kWcTargetAC:
      return kAnalysisAC;
    case kWcTargetDC:
      return kAnalysisDC;
    default:
      return -1;
  }
}

int TargetOfAnalysis(int kind) {
  for (int target = kWcTargetTransient; target < kWorstCaseTargets; ++target)
    if (AnalysisOfTarget(target) == kind) return target;
  return -1;
}

int WriteBlockKeys(CircuitFileContext& file, WorstCaseSettings& block) {
  block.KeepMethodsExclusive();
  if (AtLeast(file, 6)) {
    int written = 0;
    for (const std::string& output : block.outputs) {
      if (output.empty()) continue;
      if (Before(file, 10) && written == kOutputsBeforeVersion10) break;
      file.WriteValue("Output", output.c_str());
      ++written;
    }
  }
  if (Before(file, 11)) {
    file.WriteInt("Multiple", 1);
    file.WriteValue("Parameter Type", "Component");
    return file.status;
  }
  for (int flag = 0; flag < kWorstCaseFlagCount; ++flag)
    if (const char* key = WorstCaseFlagKey(flag)) file.WriteBool(key, block.Flag(flag));
  block.WriteFormatKeys(file);
  file.WriteValue("SortColumn", WorstCaseSortHeadingText(block.sortColumn).c_str());
  return file.status;
}

void ReadBlockKey(CircuitFileContext& file, WorstCaseSettings& block, const char* key, const char* value) {
  if (AtLeast(file, 11)) {
    for (int flag = 0; flag < kWorstCaseFlagCount; ++flag) {
      const char* name = WorstCaseFlagKey(flag);
      if (name && str_equal_nocase(name, key)) {
        block.SetFlag(flag, IsTrue(value));
        return;
      }
    }
  }
  if (!std::strcmp(key, "OUTPUT")) {
    block.outputs.emplace_back(value ? value : "");
  } else if (!std::strcmp(key, "SORTCOLUMN")) {
    const int column = WorstCaseSortColumnOfText(value);
    if (column >= 0) block.sortColumn = column;
  } else {
    block.ReadFormatKey(key, value);  // a key that is no format key is passed over
  }
}

// The Neg/Pos rule of a cell read from a file: a cell is biased one way only,
// so a Pos text without a value gives way to a Neg text with one.
void KeepOneBias(ToleranceCell& cell) {
  if (HasNonZeroValue(cell.Neg().text.c_str()) && !HasNonZeroValue(cell.Pos().text.c_str()))
    cell.Pos().text.clear();
}

}  // namespace

int ExchangeWorstCaseSettings(CircuitFileContext& file, WorstCaseSettings& block) {
  if (file.Writing()) return WriteBlockKeys(file, block);
  block.SetFlag(kWcInUse, true);
  block.sortColumn = kWorstCaseDefaultSortColumn;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) ReadBlockKey(file, block, key, value);
  block.KeepMethodsExclusive();
  return file.status;
}

int ReadWriteWorstCaseSection(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  if (!doc) return file.Writing() ? 0 : file.SkipSection();
  WorstCaseSettings* blocks = doc->fileSettings.worstCase;
  if (file.Writing()) {
    if (blocks[kWcTargetDcOp].Flag(kWcInUse) && AtLeast(file, 6)) {
      file.WriteSectionHeader("WorstCase");
      file.WriteValue("Analysis", kDcOpKeyword);
      if (WriteBlockKeys(file, blocks[kWcTargetDcOp])) return file.status;
    }
    if (Before(file, 11)) return file.status;
    for (int target = kWcTargetTransient; target < kWorstCaseTargets; ++target) {
      const int kind = AnalysisOfTarget(target);
      if (!doc->Analysis(kind) || !blocks[target].Flag(kWcInUse)) continue;
      file.WriteSectionHeader("WorstCase");
      file.WriteAnalysis(kind);
      if (WriteBlockKeys(file, blocks[target])) return file.status;
    }
    return file.status;
  }
  if (file.Has(kOpenNoAnalysisWindows)) return file.SkipSection();
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (std::strcmp(key, "ANALYSIS")) continue;
    if (value && str_equal_nocase(value, kDcOpKeyword))
      return ExchangeWorstCaseSettings(file, blocks[kWcTargetDcOp]);
    const int target = TargetOfAnalysis(AnalysisFromKeyword(value));
    if (target < 0) continue;  // an analysis without a worst-case block
    if (!doc->Analysis(AnalysisOfTarget(target))) {
      while (NextKey(file, &key, &value)) {
      }
      return file.status;
    }
    return ExchangeWorstCaseSettings(file, blocks[target]);
  }
  return file.status;
}

int ReadWriteWCToleranceSection(CircuitFileContext& file) {
  CCirDoc* doc = file.cirDoc;
  if (!doc) return file.Writing() ? 0 : file.SkipSection();
  ToleranceTable& table = doc->fileSettings.tolerances;
  if (file.Writing()) {
    if (Before(file, 11)) return 0;
    file.WriteSectionHeader("WCTolerance");
    file.WriteInt("Var Width", table.varWidth);
    file.WriteInt("Nominal Width", table.nominalWidth);
    file.WriteInt("Tol Width", table.tolWidth);
    for (const ToleranceColumn& column : table.columns) {
      file.WriteValue("Tol Name", column.name.c_str());
      file.WriteInt("Col Width", column.width);
      for (std::size_t i = 0; i < column.cells.size() && i < table.inputNames.size(); ++i) {
        file.WriteValue("Input Name", table.inputNames[i].c_str());
        for (int kind = kTolNeg; kind <= kTolRnd; ++kind) {
          const std::string& text = column.cells[i].entries[kind].text;
          if (!text.empty()) file.WriteValue(ToleranceEntryName(kind), text.c_str());
        }
      }
    }
    return file.status;
  }
  int current = -1;
  int input = -1;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    const std::string text = value ? value : "";
    if (!std::strcmp(key, "VAR WIDTH")) {
      table.varWidth = static_cast<int>(ToLong(value));
    } else if (!std::strcmp(key, "NOMINAL WIDTH")) {
      table.nominalWidth = static_cast<int>(ToLong(value));
    } else if (!std::strcmp(key, "TOL WIDTH")) {
      table.tolWidth = static_cast<int>(ToLong(value));
    } else if (!std::strcmp(key, "TOL NAME")) {
      table.AddColumn();
      current = static_cast<int>(table.columns.size()) - 1;
      table.columns.back().name = text;
      input = -1;
    } else if (!std::strcmp(key, "COL WIDTH")) {
      if (current >= 0)
        table.columns[static_cast<std::size_t>(current)].width = static_cast<int>(ToLong(value));
    } else if (!std::strcmp(key, "INPUT NAME")) {
      input = table.AddInput(text);
    } else if (current >= 0 && input >= 0) {
      ToleranceCell& cell =
          table.columns[static_cast<std::size_t>(current)].cells[static_cast<std::size_t>(input)];
      if (!std::strcmp(key, "NEG")) {
        cell.Neg().text = text;
        KeepOneBias(cell);
      } else if (!std::strcmp(key, "POS")) {
        cell.Pos().text = text;
        KeepOneBias(cell);
      } else if (!std::strcmp(key, "RND")) {
        cell.Rnd().text = text;
      } else if (!std::strcmp(key, "RANDOM")) {
        // Older files stored the random tolerance as a bare percentage.
        cell.Rnd().text = text;
        if (HasNonZeroValue(text.c_str())) cell.Rnd().text += "%";
      }
    }
  }
  return file.status;
}

}  // namespace orvx
