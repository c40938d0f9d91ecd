/*
 * Keeps an optional lower and upper limit for model parameters, reads and writes them as sectioned
 * text, and tests model values against them. InitSanityLimits has to run first, because it sizes
 * the per-type lists that the text reader fills but does not grow. TestValues serves two paths: a
 * model bound for a run adds its violations to that run's warning list, while a library file check
 * prints them to a report. The report is a shared pointer that RunSanityCheck sets for the length
 * of its walk. InstallSanityChecks connects both paths to the rest of the program.
 */
#include "shell/main_window/sanity_limits.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/thread.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/library_documents.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {
namespace {

constexpr std::uint32_t kLimitsVersion = 0x20000;  // 2.00
// The longest limits file read; the factory file is a few hundred kilobytes.
constexpr std::uintmax_t kMaxLimitsFileBytes = 64u << 20;

// One row per model type, and within a row one entry per parameter number. The row count is fixed
// here; InitSanityLimits sets the row lengths.
std::vector<std::vector<SanityLimit>>& Table() {
  static std::vector<std::vector<SanityLimit>> table(kModelTypeCount);
  return table;
}

// Borrowed, and null outside a report run, so code that prints must test it first.
CTextFile*& Report() {
  static CTextFile* report = nullptr;
  return report;
}

// False for digital types too, because InitSanityLimits leaves their rows empty.
bool TypeHasLimits(int type) {
  return type >= 0 && type < kModelTypeCount && !SanityLimitsOf(type).empty();
}

// Resets the entries but keeps the row lengths, which must go on matching the parameter numbers.
void ClearAll() {
  for (auto& limits : Table()) std::fill(limits.begin(), limits.end(), SanityLimit{});
}

// The casts matter: isspace is undefined for a negative char, which bytes above 127 can be. Text
// that is all blanks gives an empty string.
std::string Trim(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One side of a limits line: "NONE" is no limit, any other text a number.
void ReadSide(const std::string& field, bool numeric, std::uint8_t& none, double& limit) {
  const std::string text = Trim(field);
  // The comparison is exact because ReadSanityLimitsText has already put the value in upper case.
  // A parameter that cannot have limits gets none, whatever the field says.
  if (!numeric || text == "NONE") {
    none = 1;
    limit = 0;
    return;
  }
  limit = EvaluateTextValue(text.c_str(), nullptr);
  // A limit that is no finite number could not be written back: none.
  none = std::isfinite(limit) ? 0 : 1;
  if (none) limit = 0;
}

std::string SideText(std::uint8_t none, double limit) { return none ? "None" : FormatParamNumber(limit); }

// Types without limits are not considered, so the section of a digital type gives -1 and its lines
// are skipped.
int ModelTypeOfSection(std::string_view name) {
  char buffer[120];
  for (int t = 0; t < kModelTypeCount; ++t) {
    if (!TypeHasLimits(t)) continue;
    SanityLimitsSectionName(buffer, t, sizeof buffer);
    if (str_equal_nocase(std::string_view(buffer), name)) return t;
  }
  return -1;
}

// The violations of one model's values: each as (parameter, upper side).
template <class Report>
void TestValues(int type, const std::vector<double>& values, Report&& report) {
  const std::vector<SanityLimit>& limits = SanityLimitsOf(type);
  // A model may carry fewer values than there are limits, or more; the surplus on either side is
  // not tested.
  const std::size_t n = std::min(limits.size(), values.size());
  for (std::size_t i = 0; i < n; ++i) {
    const ModelParameter* p = ModelParamRecord(type, static_cast<int>(i));
    if (!p || p->ValueType == kValueText) continue;
    const double value = values[i];
    if (IsNotGiven(value)) continue;
    const SanityLimit& l = limits[i];
    // A value equal to a limit passes: with limits 1 and 10, both 1 and 10 are accepted, 0.5 is
    // too small and 11 too big. The negated comparison also catches a NaN, which would slip
    // through value < lowerLimit.
    if (!l.noLower && !(value >= l.lowerLimit)) report(static_cast<int>(i), false, value);
    if (!l.noUpper && value > l.upperLimit) report(static_cast<int>(i), true, value);
  }
}

void WriteViolations(int type, const std::vector<double>& values, const std::string& modelName) {
  CTextFile* report = Report();
  if (!report) return;
  TestValues(type, values, [&](int i, bool upper, double value) {
    char name[80];
    GetModelParamName(name, sizeof name, type, i);
    const SanityLimit& l = SanityLimitsOf(type)[static_cast<std::size_t>(i)];
    report->Printf("\tParameter %s=%s is too %s(%s=%s) in model %s.\n", name,
                   FormatModelParamValue(value, i, type).c_str(), upper ? "big" : "small", upper ? "max" : "min",
                   FormatParamNumber(upper ? l.upperLimit : l.lowerLimit).c_str(), modelName.c_str());
  });
}

bool IsBinaryLibraryPath(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return dot != std::string::npos && str_equal_nocase(std::string_view(path).substr(dot + 1), "lbr") &&
         LibraryDocuments().IsBinaryModelLibrary(path);
}

// A library that cannot be read adds no line of its own here. A nameless model is reported and its
// values are still tested.
void CheckBinaryLibrary(CThread& context, const std::string& path) {
  std::vector<BinaryLibraryModel> models;
  if (LibraryDocuments().ReadBinaryLibrary(&context, path, models) != 0) return;
  for (const BinaryLibraryModel& m : models) {
    if (m.name.empty() && Report()) Report()->Printf("\tMissing model name for %s\n", GetModelTypeName(m.modelType).c_str());
    if (TypeHasLimits(m.modelType)) WriteViolations(m.modelType, m.values, m.name);
  }
}

// Ignores case and requires the word to end there: ".model D1" matches ".MODEL", but ".MODELS"
// does not.
bool StartsWithWord(const std::string& line, const char* word) {
  const std::size_t n = std::strlen(word);
  return line.size() >= n && strncasecmp(line.c_str(), word, n) == 0 &&
         (line.size() == n || !std::isalnum(static_cast<unsigned char>(line[n])));
}

// Sends the statement through the normal reader and binder, so the tested values are those a real
// model would get. This adds to the context's own model list, which is why the old size is noted
// first and restored at the end.
void CheckModelStatement(CThread& context, const std::string& statement, const std::string& path, int line) {
  ModelList& list = CurrentModelList(context);
  const std::size_t before = list.entries.size();
  SourcePos place;
  InitTextPlace(&place, kModelPlaceText, 1, line, 0, 0, AddSourceName(path.c_str()));
  int entry = -1;
  if (ReadModelStatement(context, context.definitionsRow, statement, place, 1, &entry) == 0 && entry >= 0) {
    int rc = 0;
    if (ModelRecord* model = BindTemporaryModel(context, entry, &rc)) {
      if (TypeHasLimits(model->modelType)) {
        // This reference points into the list, so it must not be used once the list is cut back.
        const std::string& name = list.entries[static_cast<std::size_t>(entry)].name;
        WriteViolations(model->modelType, model->ModelValues, name.empty() ? "NA" : name);
      }
      FreeTemporaryModel(model);
    }
  }
  // The statement is read for the check only: the list forgets it again.
  ModelList& after = CurrentModelList(context);
  // Runs on the failure paths as well, so an entry added by a statement that then failed to read
  // or bind is removed too.
  if (after.entries.size() > before) after.entries.resize(before);
}

void CheckSpiceText(CThread& context, const std::string& path) {
  CTextFile file;
  if (file.OpenInputText(path.c_str()) != 0) {
    if (Report()) Report()->Printf("\tError opening file %s\n", path.c_str());
    return;
  }
  int depth = 0, lineNumber = 0;
  while (HasMoreLines(file)) {
    std::optional<std::string> line;
    if (ReadSpiceLine(file, line, kReadStatement, nullptr) != 0) break;
    // Counts every successful read, including lines skipped just below, so the number passed on
    // does not depend on which lines are of interest.
    ++lineNumber;
    if (!line || line->empty() || (*line)[0] != '.') continue;
    // Only models outside subcircuits are tested. A stray .ENDS leaves the depth at 0 instead of
    // -1, so a following .SUBCKT still counts as depth 1 and hides its models.
    if (StartsWithWord(*line, ".SUBCKT"))
      ++depth;
    else if (StartsWithWord(*line, ".ENDS"))
      depth = std::max(0, depth - 1);
    else if (depth == 0 && StartsWithWord(*line, ".MODEL"))
      CheckModelStatement(context, *line, path, lineNumber);
  }
  file.Close();
}

}  // namespace

// Gives direct, writable access to the row. For a type out of range it returns a shared empty
// list, cleared each time so that nothing a caller added to it remains.
std::vector<SanityLimit>& SanityLimitsOf(int modelType) {
  static std::vector<SanityLimit> none;
  if (modelType < 0 || modelType >= kModelTypeCount) {
    none.clear();
    return none;
  }
  return Table()[static_cast<std::size_t>(modelType)];
}

// Text parameters, parameters flagged as the level and unknown numbers give false. Writer and
// reader both ask here, so they agree on which parameters carry limits.
bool ParameterCanHaveLimits(int modelType, int parameter) {
  const ModelParameter* p = ModelParamRecord(modelType, parameter);
  return p && p->ValueType == kValueNumber && (p->Flags & kParamLevel) == 0;
}

int InitSanityLimits() {
  try {
    for (int t = 0; t < kModelTypeCount; ++t) {
      std::vector<SanityLimit>& limits = Table()[static_cast<std::size_t>(t)];
      // Digital types get an empty row, which the other functions take to mean that the type has
      // no limits.
      if (ModelTypeRow(t).DigitalKind != 0)
        limits.clear();
      else
        limits.assign(static_cast<std::size_t>(std::max(0, ListedParamCount(t))), SanityLimit{});
    }
  } catch (const std::bad_alloc&) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    // The message has just been shown, so the result tells the caller that instead of repeating
    // the memory error.
    return kErrAlreadyReported;
  }
  // Needs the rows at their final length. A defaults file that fails to load is reported there and
  // does not change the result here.
  LoadSanityLimits(0);
  return 0;
}

void FreeSanityLimits() {
  // Swapping with a temporary gives the memory back, which clear() need not do. The rows
  // themselves remain, so SanityLimitsOf still works and returns empty lists.
  for (auto& limits : Table()) std::vector<SanityLimit>().swap(limits);
}

// The fixed names take precedence over the general type name. Writer and reader both use this
// function, so changing a name makes sections in existing files unknown and their limits are
// skipped.
char* SanityLimitsSectionName(char* buffer, int modelType, std::size_t size) {
  static constexpr struct {
    int type;
    const char* name;
  } kFixed[] = {{4, "NJF"},           {7, "TRN"},           {17, "PJF"},
                {32, "NMOS LEVEL 4"}, {33, "PMOS LEVEL 4"}, {34, "NMOS LEVEL 5"},
                {35, "PMOS LEVEL 5"}, {36, "NMOS LEVEL 8"}, {37, "PMOS LEVEL 8"}};
  if (!buffer || size == 0) return buffer;
  for (const auto& f : kFixed)
    if (f.type == modelType) {
      std::snprintf(buffer, size, "%s", f.name);
      return buffer;
    }
  return GetModelTypeName(buffer, size, modelType);
}

// Keeps 12 significant digits, so 1e-14 stays 1e-14 but 1.23456789012345 becomes 1.23456789012 and
// loses its tail when saved and read again.
std::string FormatParamNumber(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12g", value);
  return buffer;
}

// A nonzero upper picks the maximum. A type or parameter out of range gives "None", and text
// longer than the buffer is cut.
char* FormatSanityLimit(char* buffer, std::size_t size, int modelType, int parameter, int upper) {
  if (!buffer || size == 0) return buffer;
  const std::vector<SanityLimit>& limits = SanityLimitsOf(modelType);
  std::string text = "None";
  if (parameter >= 0 && static_cast<std::size_t>(parameter) < limits.size()) {
    const SanityLimit& l = limits[static_cast<std::size_t>(parameter)];
    text = upper ? SideText(l.noUpper, l.upperLimit) : SideText(l.noLower, l.lowerLimit);
  }
  std::snprintf(buffer, size, "%s", text.c_str());
  return buffer;
}

std::string FormatSanityLimitsText() {
  std::string out = "[Main]\nFileType=SAN\nVersion=";
  char version[16];
  // The high half of the number is the major part and the low half the minor: 0x20000 gives 2 and
  // 0, printed as 2.00.
  std::snprintf(version, sizeof version, "%d.%02d", static_cast<int>(kLimitsVersion >> 16),
                static_cast<int>(kLimitsVersion & 0xFFFF));
  out += version;
  out += "\nProgram=Orvane\nPurpose=This file specifies the min/max limits for model parameters.\n";
  char section[120], name[80], line[400];
  for (int t = 0; t < kModelTypeCount; ++t) {
    if (!TypeHasLimits(t)) continue;
    SanityLimitsSectionName(section, t, sizeof section);
    out += "\n[";
    out += section;
    out += "]\n";
    const std::vector<SanityLimit>& limits = SanityLimitsOf(t);
    for (std::size_t i = 0; i < limits.size(); ++i) {
      if (!ParameterCanHaveLimits(t, static_cast<int>(i))) continue;
      GetModelParamName(name, sizeof name, t, static_cast<int>(i));
      const SanityLimit& l = limits[i];
      // The leading semicolon makes this a comment that the reader skips, yet the user can still
      // see the name in the file. With one side set, such as a minimum of 0, the line reads
      // name=0,None.
      if (l.noLower && l.noUpper)
        std::snprintf(line, sizeof line, ";%s=%s,%s\n", name, "None", "None");
      else
        std::snprintf(line, sizeof line, "%s=%s,%s\n", name, SideText(l.noLower, l.lowerLimit).c_str(),
                      SideText(l.noUpper, l.upperLimit).c_str());
      out += line;
    }
  }
  return out;
}

void ReadSanityLimitsText(std::string_view text) {
  // The text replaces all limits instead of adding to them: a parameter it does not mention ends
  // up reset.
  ClearAll();
  int type = -1;
  bool header = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The last line may lack a newline. It then ends at the text's end, and pos moves past it to
    // stop the loop.
    if (end == std::string_view::npos) end = text.size();
    // Trimming also removes the carriage return of files with Windows line ends.
    const std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      // For "[NJF]" the bracket is at 4, so 3 characters are taken from position 1. Without a
      // closing bracket the rest of the line is the name.
      const std::string name = Trim(std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1));
      header = str_equal_nocase(std::string_view(name), "MAIN");
      type = header ? -1 : ModelTypeOfSection(name);
      continue;
    }
    if (header || type < 0) continue;  // header keys are not checked; unknown sections are skipped
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Upper(Trim(std::string_view(line).substr(0, eq)));
    const std::string value = Upper(line.substr(eq + 1));
    std::vector<SanityLimit>& limits = SanityLimitsOf(type);
    int parameter = -1;
    for (std::size_t i = 0; i < limits.size(); ++i) {
      char name[80];
      GetModelParamName(name, sizeof name, type, static_cast<int>(i));
      if (str_equal_nocase(std::string_view(name), key)) {
        parameter = static_cast<int>(i);
        break;
      }
    }
    // Names not in this type's list are passed over, so one unknown line does not stop the
    // reading.
    if (parameter < 0) continue;
    const std::size_t comma = value.find(',');
    // Without a comma, substr takes the whole value as the lower side and the upper side stays
    // empty.
    std::string lower = value.substr(0, comma);
    std::string upper = comma == std::string::npos ? std::string() : value.substr(comma + 1);
    // Fields after the second are dropped: "1,5,9" gives a minimum of 1 and a maximum of 5.
    if (const std::size_t second = upper.find(','); second != std::string::npos) upper.resize(second);
    const bool numeric = ParameterCanHaveLimits(type, parameter);
    // The entry is overwritten, so the last line for a parameter wins.
    SanityLimit& l = limits[static_cast<std::size_t>(parameter)];
    ReadSide(lower, numeric, l.noLower, l.lowerLimit);
    ReadSide(upper, numeric, l.noUpper, l.upperLimit);
  }
}

// Zero reads the defaults from the program folder, anything else the user's file from the root
// folder. An empty file is read like any other and therefore clears all limits.
void LoadSanityLimits(int user) {
  const std::string path = user ? RootFolderPath(kUserLimitsFile) : ProgramFolderPath(kDefaultLimitsFile);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::ifstream in;
  // The size is checked before opening, so an oversized file is not read into memory and is
  // handled like one that failed to open.
  if (!ec && size <= kMaxLimitsFileBytes) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    // A user file that cannot be opened is no error: the limits already in force stay. Missing
    // defaults, in contrast, clear the table and are reported.
    if (user) return;
    ClearAll();
    // Without a system error the file was too large or failed to open, so there is no errno to
    // translate.
    const int code = ec ? ErrnoToCode(ec.value()) : kOpenFailedNoErrno;
    ReportMessage(nullptr, 0, "E", code, path.c_str());
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ReadSanityLimitsText(text.str());
}

// The text is complete before the file is touched. It goes to the user's file, which
// LoadSanityLimits reads back when user is nonzero; the defaults are left alone.
int SaveSanityLimits() {
  const std::string path = RootFolderPath(kUserLimitsFile);
  const std::string text = FormatSanityLimitsText();
  CTextFile file;
  const int rc = ReplaceFileWith(path, file, [&] { return file.WriteRaw(text.c_str()); });
  // The user's OK must not look like success when the limits were not kept.
  if (rc) ReportMessage(nullptr, 0, "E", rc, path.c_str());
  return rc;
}

// Returns 0 whatever it finds, so a violation is recorded as a warning and is not passed back as
// an error. Contexts other than index 0 and runs without a warning list are skipped.
int CheckModelAgainstLimits(CThread& context, ModelRecord& model) {
  if (context.contextIndex != 0 || !TypeHasLimits(model.modelType)) return 0;
  ModelWarningList* list = RunWarningList(context);
  if (!list) return 0;
  ModelList& models = CurrentModelList(context);
  // Stays null when the model has no valid place in the list; its warnings then lack the model
  // name and source position but are still recorded.
  const ModelListEntry* entry = model.entryIndex >= 0 && model.entryIndex < models.Count()
                                    ? &models.entries[static_cast<std::size_t>(model.entryIndex)]
                                    : nullptr;
  TestValues(model.modelType, model.ModelValues, [&](int i, bool upper, double value) {
    ModelWarning w;
    char name[80];
    GetModelParamName(name, sizeof name, model.modelType, i);
    w.text = name;
    w.kind = upper ? kWarningTooBig : kWarningTooSmall;
    w.parameterIndex = i;
    w.entryIndex = model.entryIndex;
    w.value = value;
    w.modelType = model.modelType;
    if (entry) {
      w.modelName = entry->name;
      w.place = entry->place;
      if (const char* source = GetSourceName(entry->place.fileIndex)) w.path = source;
    }
    list->Record(w);  // a list that cannot grow records nothing
  });
  return 0;
}

// Does not take ownership: the caller must set null again before the file object goes away.
void SetSanityReport(CTextFile* report) { Report() = report; }
CTextFile* SanityReport() { return Report(); }

// Indents each line of the text with a tab. "a\nb\n" prints two lines, as a final newline adds no
// empty third one. The explicit lengths are needed because a string_view need not end in a null
// character.
void WriteSanityMessage(std::string_view text) {
  CTextFile* report = Report();
  if (!report || text.empty()) return;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      report->Printf("\t%.*s\n", static_cast<int>(text.size() - pos), text.data() + pos);
      break;
    }
    report->Printf("\t%.*s\n", static_cast<int>(end - pos), text.data() + pos);
    pos = end + 1;
  }
}

void SanityCheckLibraryFile(CThread& context, const std::string& path) {
  if (Report()) Report()->Printf("%s%s\n", "File:", path.c_str());
  if (IsBinaryLibraryPath(path))
    CheckBinaryLibrary(context, path);
  else
    CheckSpiceText(context, path);
}

int RunSanityCheck(CThread& context, const std::string& reportPath) {
  CTextFile report;
  const int rc = ReplaceFileWith(reportPath, report, [&] {
    // The file check installed below receives just a context and a path, so the report reaches it
    // through the shared pointer.
    SetSanityReport(&report);
    const int walk = CheckLibraryModels(context);
    SetSanityReport(nullptr);
    // An error of the walk takes precedence; otherwise a failed write to the report becomes the
    // result.
    return walk == 0 ? report.status : walk;
  });
  SetSanityReport(nullptr);
  return rc;
}

void InstallSanityChecks() {
  // Starts from the hooks this call hands back, so the ones not set here are put back unchanged.
  ModelBindingHooks hooks = SetModelBindingHooks({});
  hooks.checkSanity = [](CThread& context, ModelRecord& model) { return CheckModelAgainstLimits(context, model); };
  // A circuit generated for a run has its analysis selected: its models'
  // given values (a LEVEL no model type has among them) are checked.
  hooks.analysisSelected = [](CThread&) { return CurrentAnalysis().currentKind >= 0; };
  SetModelBindingHooks(hooks);
  SetFileModelCheck([](CThread& context, const std::string& path) { SanityCheckLibraryFile(context, path); });
}

}  // namespace orvx
