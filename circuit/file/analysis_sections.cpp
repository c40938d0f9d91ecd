// [Stepping] and [DSP], and the "OPT" word of older [Limits] sections.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalog/model_types.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/file_internal.h"
#include "circuit/file/settings_codecs.h"
#include "core/profile/profile_names.h"
#include "core/str/str.h"

namespace orvx {

using namespace circuit_file;

int StepRecordsForVersion(std::uint32_t version) {
  if (version < FileVersion(7, 0)) return 10;
  if (version < FileVersion(11, 0)) return 20;
  return kStepFileRecords;
}

// ---------------------------------------------------------------- OPT word

namespace {
struct OptBit {
  std::uint32_t bit;
  std::int32_t PlotDisplaySwitches::*display;
  std::int32_t RunOptions::*run;
};
constexpr OptBit kOptBits[] = {
    {0x1, &PlotDisplaySwitches::dataPoints, nullptr},   {0x2, &PlotDisplaySwitches::ruler, nullptr},
    {0x4, &PlotDisplaySwitches::token, nullptr},        {0x8, &PlotDisplaySwitches::xAxisGrids, nullptr},
    {0x10, &PlotDisplaySwitches::yAxisGrids, nullptr},  {0x20, &PlotDisplaySwitches::minorLogGrids, nullptr},
    {0x10000, &PlotDisplaySwitches::baseLine, nullptr}, {0x40, nullptr, &RunOptions::operPoint},
    {0x80, nullptr, &RunOptions::operPointOnly},        {0x8000, nullptr, &RunOptions::autoScaleRanges},
};
constexpr std::uint32_t kOptStateRead = 0x400, kOptStateLeave = 0x800, kOptRunSave = 0x100,
                        kOptRunRetrieve = 0x200, kOptSweepMask = 0x3000;

std::int32_t& Switch(AnalysisSettings& s, const OptBit& b) {
  return b.display ? s.window.display.*b.display : s.run.*b.run;
}
}  // namespace

std::uint32_t MakeLimitsOptWord(const AnalysisSettings& settings, int kind, std::uint32_t targetVersion) {
  auto& s = const_cast<AnalysisSettings&>(settings);
  std::uint32_t word = 0;
  for (const OptBit& b : kOptBits)
    if (Switch(s, b)) word |= b.bit;
  if (targetVersion < FileVersion(8, 0)) {
    if (s.stateVarOption == 1) word |= kOptStateRead;
    if (s.stateVarOption == 2) word |= kOptStateLeave;
    if (s.runOption == 1) word |= kOptRunSave;
    if (s.runOption == 2) word |= kOptRunRetrieve;
    if (kind == kAnalysisAC && s.sweepType >= 1 && s.sweepType <= 3)
      word |= static_cast<std::uint32_t>(s.sweepType) << 12;
  }
  return word;
}

void ApplyLimitsOptWord(AnalysisSettings& settings, int kind, std::uint32_t word) {
  for (const OptBit& b : kOptBits) Switch(settings, b) = (word & b.bit) ? 1 : 0;
  if (word & kOptStateRead)
    settings.stateVarOption = 1;
  else if (word & kOptStateLeave)
    settings.stateVarOption = 2;
  if (word & kOptRunSave)
    settings.runOption = 1;
  else if (word & kOptRunRetrieve)
    settings.runOption = 2;
  if (kind == kAnalysisAC && (word & kOptSweepMask))
    settings.sweepType = static_cast<std::int32_t>((word & kOptSweepMask) >> 12);
}

// ---------------------------------------------------------------- [Stepping]

namespace {

bool SkipsAnalysisSettings(CircuitFileContext& file) {
  return !file.cirDoc || !file.cirDoc->Analysis(kAnalysisTransient) || file.Has(kOpenNoAnalysisWindows);
}

bool IsBlankRecord(const StepRecord& r) {
  return r.flags == (kStepLinear | kStepComponent) && r.name.empty() && r.param.empty() && r.from.empty() &&
         r.to.empty() && r.value.empty();
}

int CountOn(const AnalysisSettings* s) {
  if (!s) return 0;
  int n = 0;
  for (const StepRecord& r : s->steps) n += (r.flags & kStepOn) ? 1 : 0;
  return n;
}

// The device index of a 5.20 file: the model type of the Name's first word.
int DeviceOfName(const std::string& name) {
  const std::string head = name.substr(0, 49);
  const std::size_t blank = head.find(' ');
  if (blank == std::string::npos) return -1;
  return ModelTypeIndex(std::string_view(head).substr(0, blank));
}

void WriteStepRecords(CircuitFileContext& file, const AnalysisSettings& s, int kind, bool analysisLine) {
  const int records = StepRecordsForVersion(file.version);
  for (int i = 0; i < records; ++i) {
    const StepRecord& r = s.steps[i];
    if (AtLeast(file, 7) && !(r.flags & kStepOn) && IsBlankRecord(r)) continue;
    file.WriteSectionHeader("Stepping");
    if (analysisLine) file.WriteAnalysis(kind);
    file.WriteInt("Index", i + 1);
    if (i == 0 && s.simultaneous) file.WriteYesNo("Simultaneous", true);
    if (r.flags & kStepOn) file.WriteValue("Status", "On");
    if (file.version == FileVersion(5, 20)) {
      const int device = DeviceOfName(r.name);
      if (device >= 0) file.WriteInt("Device", device);
    }
    if (r.flags & kStepLog)
      file.WriteValue("Method", "Log");
    else if (r.flags & kStepList)
      file.WriteValue("Method", "List");
    const char* type = ParameterTypeText(r.flags);
    if (*type) file.WriteValue("Parameter Type", type);
    const std::pair<const char*, const std::string*> texts[] = {
        {"Name", &r.name}, {"Param", &r.param}, {"From", &r.from}, {"To", &r.to}, {"Value", &r.value}};
    for (const auto& [key, text] : texts)
      if (!text->empty()) file.WriteValue(key, text->c_str());
  }
}

int WriteStepping(CircuitFileContext& file) {
  CCirDoc& doc = *file.cirDoc;
  if (Before(file, 6)) {
    int best = -1, bestCount = 0;
    for (int kind = 0; kind <= kAnalysisStability; ++kind) {
      const int n = CountOn(doc.Analysis(kind));
      if (n > bestCount) best = kind, bestCount = n;
    }
    if (best >= 0) WriteStepRecords(file, *doc.Analysis(best), best, false);
    return file.status;
  }
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    const AnalysisSettings* s = doc.Analysis(kind);
    if (!s) continue;
    if (Before(file, 8)) {
      if (kind > kAnalysisDC) break;
    } else if (!s->settingsPresent || (kind == kAnalysisImDistortion && Before(file, 10)) ||
               (kind == kAnalysisStability && Before(file, 11))) {
      continue;
    }
    WriteStepRecords(file, *s, kind, true);
  }
  return file.status;
}

}  // namespace

int ReadWriteSteppingSection(CircuitFileContext& file) {
  if (SkipsAnalysisSettings(file)) return file.Writing() ? 0 : file.SkipSection();
  if (file.Writing()) return WriteStepping(file);
  CCirDoc& doc = *file.cirDoc;
  AnalysisSettings* selected =
      file.version == FileVersion(5, 20) ? doc.Analysis(kAnalysisTransient) : nullptr;
  StepRecord* record = nullptr;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANALYSIS")) {
      const int kind = AnalysisFromKeyword(value);
      selected = kind >= 0 && kind < kAnalysisKindCount ? doc.Analysis(kind) : nullptr;
      record = nullptr;
      continue;
    }
    if (!selected) continue;
    if (!std::strcmp(key, "INDEX")) {
      const long n = ToLong(value);
      record = &selected->steps[n >= 1 && n <= kStepFileRecords ? n - 1 : 0];
      record->flags = 0;
      // A window whose records were read keeps them in the next save
      // (files from 8.0 carry records only of windows that were used).
      selected->settingsPresent = 1;
      continue;
    }
    if (!record) continue;
    if (!std::strcmp(key, "SIMULTANEOUS")) {
      selected->simultaneous = IsYes(value) ? 1 : 0;
    } else if (!std::strcmp(key, "DEVICE")) {
      record->device = static_cast<std::int32_t>(ToLong(value));
    } else if (!std::strcmp(key, "METHOD")) {
      record->flags |= SweepMethodFromName(value);
    } else if (!std::strcmp(key, "PARAMETER TYPE")) {
      record->flags |= ParameterTypeFromText(value);
    } else if (!std::strcmp(key, "STATUS")) {
      if (IsOn(value)) record->flags |= kStepOn;
    } else if (!std::strcmp(key, "NAME")) {
      record->name = value;
    } else if (!std::strcmp(key, "PARAM")) {
      record->param = value;
    } else if (!std::strcmp(key, "FROM")) {
      record->from = value;
    } else if (!std::strcmp(key, "TO")) {
      record->to = value;
    } else if (!std::strcmp(key, "VALUE")) {
      record->value = value;
    }
  }
  return file.status;
}

// ---------------------------------------------------------------- [DSP]

int ReadWriteTFSection(CircuitFileContext& file) {
  if (SkipsAnalysisSettings(file)) return file.Writing() ? 0 : file.SkipSection();
  TransferFunctionSettings& tf = file.cirDoc->fileSettings.transferFunction;
  if (file.Writing()) {
    if (Before(file, 6) || !tf.resultPresent) return 0;
    file.WriteSectionHeader("TF");
    for (const std::string& output : tf.outputs)
      if (!output.empty()) file.WriteValue("Output", output.c_str());
    file.WriteValue("Input Source", tf.inputSource.c_str());
    file.WriteBool("Place Text", tf.placeText != 0);
    WriteTextPosition(file, tf.textPosition);
    return file.status;
  }
  tf.resultPresent = 1;
  int outputs = 0;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "OUTPUT")) {
      if (outputs < kTransferFunctionOutputs) tf.outputs[outputs++] = value;
    } else if (!std::strcmp(key, "INPUT SOURCE")) {
      tf.inputSource = value;
    } else if (!std::strcmp(key, "PLACE TEXT")) {
      tf.placeText = IsTrue(value);
    } else {
      ReadTextPositionKey(key, value, tf.textPosition);
    }
  }
  return file.status;
}

int ReadWriteDSPSection(CircuitFileContext& file) {
  if (SkipsAnalysisSettings(file)) return file.Writing() ? 0 : file.SkipSection();
  CCirDoc& doc = *file.cirDoc;
  static const char* const kPrefixes[2] = {"T", "A"};
  if (file.Writing()) {
    if (AtLeast(file, 8)) return 0;
    file.WriteSectionHeader("DSP");
    for (int kind = 0; kind < 2; ++kind) {
      const AnalysisSettings* s = doc.Analysis(kind);
      if (!s) continue;
      const std::string p = kPrefixes[kind];
      file.WriteValue((p + ".Status").c_str(), "On");
      if (!s->fft.max.empty()) file.WriteValue((p + ".Max").c_str(), s->fft.max.c_str());
      if (!s->fft.min.empty()) file.WriteValue((p + ".Min").c_str(), TStartAsTMin(s->fft.min).c_str());
      if (!s->fft.nPts.empty()) file.WriteValue((p + ".NPts").c_str(), s->fft.nPts.c_str());
    }
    return file.status;
  }
  bool statusOn[2] = {false, false};
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    const char* dot = std::strchr(key, '.');
    if (!dot) continue;
    const std::string prefix(key, static_cast<std::size_t>(dot - key));
    const int kind = prefix == "T" ? 0 : prefix == "A" ? 1 : -1;
    AnalysisSettings* s = kind >= 0 ? doc.Analysis(kind) : nullptr;
    if (!s) continue;
    const char* field = dot + 1;
    if (!std::strcmp(field, "STATUS")) {
      statusOn[kind] = IsOn(value);
      s->fftStatus = statusOn[kind] ? 1 : 0;
    } else if (!statusOn[kind]) {
      continue;  // values before their status are not taken
    } else if (!std::strcmp(field, "MAX")) {
      s->fft.max = value;
    } else if (!std::strcmp(field, "MIN")) {
      s->fft.min = value;
    } else if (!std::strcmp(field, "NPTS")) {
      s->fft.nPts = value;
    }
  }
  return file.status;
}

// ---------------------------------------------------------------- [Pane]

namespace {
// n of "<stem> n" (stem matched ignoring case), below limit; -1 otherwise.
int PaneIndex(const char* key, const char* stem, int limit) {
  const std::size_t n = std::strlen(stem);
  if (!str_starts_nocase(key, stem)) return -1;
  const char* digits = key + n;
  while (*digits == ' ') ++digits;
  char* end = nullptr;
  const long index = std::strtol(digits, &end, 10);
  if (end == digits || index < 0 || index >= limit) return -1;
  return static_cast<int>(index);
}

void WriteIndexed(CircuitFileContext& file, const char* stem, int n, std::uint32_t value) {
  const std::string key = std::string(stem) + " " + std::to_string(n);
  file.WriteUInt(key.c_str(), value);
}
}  // namespace

int ReadWritePaneSection(CircuitFileContext& file) {
  if (SkipsAnalysisSettings(file)) return file.Writing() ? 0 : file.SkipSection();
  CCirDoc& doc = *file.cirDoc;
  if (file.Writing()) {
    if (Before(file, 9)) return 0;
    const int last = LastAnalysisKindForVersion(file.version);
    for (int kind = 0; kind <= last; ++kind) {
      const AnalysisSettings* s = doc.Analysis(kind);
      if (!s) continue;
      const PaneState& p = s->pane;
      file.WriteSectionHeader("Pane");
      file.WriteAnalysis(kind);
      for (int n = 0; n < kPaneSplitters && p.splitterRow[n]; ++n)
        WriteIndexed(file, "SplitterRow", n, p.splitterRow[n]);
      for (int n = 0; n < kPaneSplitters && p.splitterCol[n]; ++n)
        WriteIndexed(file, "SplitterCol", n, p.splitterCol[n]);
      for (int n = 0; n < kPanePageSlots; ++n) {
        const std::string suffix = " " + std::to_string(n);
        if (p.firstTab[n]) file.WriteInt(("FirstTab" + suffix).c_str(), p.firstTab[n]);
        if (!p.currentPage[n].empty())
          file.WriteQuoted(("CurrentPage" + suffix).c_str(), p.currentPage[n].c_str());
      }
    }
    return file.status;
  }
  PaneState* pane = nullptr;
  char* key = nullptr;
  char* value = nullptr;
  while (NextKey(file, &key, &value)) {
    if (!std::strcmp(key, "ANALYSIS")) {
      const int kind = AnalysisFromKeyword(value);
      if (kind >= 0 && kind <= kAnalysisStability && doc.Analysis(kind)) pane = &doc.Analysis(kind)->pane;
      continue;
    }
    if (!pane) continue;
    int n = -1;
    const auto number = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
    if ((n = PaneIndex(key, "SPLITTERROW", kPaneSplitters)) >= 0) {
      pane->splitterRow[n] = number;
    } else if ((n = PaneIndex(key, "SPLITTERCOL", kPaneSplitters)) >= 0) {
      pane->splitterCol[n] = number;
    } else if ((n = PaneIndex(key, "FIRSTTAB", kPanePageSlots)) >= 0) {
      pane->firstTab[n] = static_cast<std::int32_t>(ToLong(value));
    } else if ((n = PaneIndex(key, "CURRENTPAGE", kPanePageSlots)) >= 0) {
      std::string text = value;
      CStringUnquote(text);
      pane->currentPage[n] = text;
    }
  }
  return file.status;
}

}  // namespace orvx
