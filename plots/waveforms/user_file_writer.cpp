/*
 * Writes curves as sections of user waveform text files, and edits and lists the sections of such
 * files. There are two layouts, chosen by the extension: one with a [Main] header and a menu of
 * names, and a CSV one with neither. Saving into an existing file builds the whole new text in
 * memory, the old text without the section of that name plus the new section, and then replaces
 * the file once. The menu lines have to agree with the section labels, because the listing
 * functions read the menu and stop at the first section.
 */
#include "plots/waveforms/user_file_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/small_dialogs.h"
#include "engine/context/ac_sweep.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "plots/numeric_output/waveform_values.h"
#include "plots/performance/performance_doc.h"
#include "plots/waveforms/curve_sampling.h"
#include "plots/waveforms/wav_writer.h"

namespace orvx {
namespace {

constexpr int kDeleteWaveformHelp = 15730;
constexpr int kFilesPerMenuColumn = 9;
constexpr int kKindUserSource = 16;
constexpr int kKindWavSource = 154;
constexpr int kKindCurveMenu = 156;

// The layouts UserWaveformText chooses from. ComplexNoX stands in the header's legend, but nothing
// here writes it.
enum class Format { kSimple, kSimpleNoX, kComplex };

// The carriage return counts as a blank, so lines of a file with CR LF ends compare equal to those
// with LF alone.
std::string Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for negative values, which a plain char above
  // 127 can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && str_equal_nocase(std::string_view(s).substr(s.size() - n), tail);
}

// "KEY = value": the key upper-cased, both trimmed; no "=": all key.
void SplitEntry(const std::string& line, std::string& key, std::string& value) {
  // Without "=" the position is npos and substr takes the whole line. That is how "[Waveform]"
  // becomes the key "[WAVEFORM]", which the listing functions look for.
  const std::size_t eq = line.find('=');
  key = Upper(Trim(std::string_view(line).substr(0, eq)));
  value = eq == std::string::npos ? std::string() : Trim(std::string_view(line).substr(eq + 1));
}

// Blank lines keep their place, so index i here is also line i of an untrimmed split of the same
// text; RemoveUserWaveformText relies on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(Trim(line));
  return lines;
}

bool Skipped(const std::string& line) { return line.empty() || line[0] == ';'; }

int ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kErrNoSuchFile;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return 0;
}

// A CSV line in double quotes as a whole when it holds a comma.
std::string CsvQuoted(const std::string& line) {
  return line.find(',') == std::string::npos ? line : "\"" + line + "\"";
}

// One pair of surrounding double quotes removed.
std::string Unquoted(const std::string& line) {
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"') return line.substr(1, line.size() - 2);
  return line;
}

int AnalysisKind(const CG2DDoc& document, const CThread* context) {
  return context ? context->analysisKind : document.analysisKind;
}

bool IsAcType(int kind) { return kind == kAnalysisAC || kind == kAnalysisStability; }

// An axis mark of F wins over everything else; then the context decides, and the document's own
// analysis kind counts only when there is no context.
std::string MainXName(CG2DDoc& document, CThread* context, const PlotWaveform& curve) {
  if (curve.axisMark[0] == 'F') return "F";
  if (context) return GetMainXName(*context);
  switch (document.analysisKind) {
    case kAnalysisTransient:
    case kAnalysisHmDistortion:
    case kAnalysisImDistortion:
      return "T";
    case kAnalysisAC:
    case kAnalysisStability:
      return "F";
    default:
      return "";
  }
}

// A data value as the numeric output writes it: its digits and style, a
// blank before values that are not negative, trailing zeros kept.
std::string Field(const CG2DDoc& document, double value) {
  const FormatSpec& f = document.numericOut.settings.format;
  std::string s = FormatNumber(value, f.digits, f.letter, kNumBlankSign | kNumKeepZeros);
  if (s.size() > static_cast<std::size_t>(kMaxDataField)) s.resize(static_cast<std::size_t>(kMaxDataField));
  return s;
}

// The header of a ".USR" text (after "[Main]"): file type, version 2.00,
// program, "[Menu]". The index of the line after "[Menu]", or -1.
int CheckHeaderLines(const std::vector<std::string>& lines) {
  std::size_t i = 0;
  // Blank lines and ";" lines may stand anywhere between the header lines, but the header lines
  // themselves must come in the fixed order.
  auto next = [&](std::string& out) {
    while (i < lines.size() && Skipped(lines[i])) ++i;
    if (i >= lines.size()) return false;
    out = lines[i++];
    return true;
  };
  std::string line, key, value;
  if (!next(line) || !str_equal_nocase(line, "[Main]")) return -1;
  const char* keys[3] = {"FILETYPE", "VERSION", "PROGRAM"};
  for (int k = 0; k < 3; ++k) {
    if (!next(line)) return -1;
    SplitEntry(line, key, value);
    if (key != keys[k]) return -1;
    if (k == 0 && !str_equal_nocase(value, "USR")) return -1;
    if (k == 1) {
      int major = -1, minor = -1;
      char tail = 0;
      // The %c catches trailing text: "2.00" yields two conversions and passes, "2.00a" yields
      // three and is refused. The two numbers are packed with the major one in the upper 16 bits,
      // so 2.00 becomes 131072.
      if (std::sscanf(value.c_str(), "%d.%d%c", &major, &minor, &tail) != 2 ||
          static_cast<std::uint32_t>((major << 16) | minor) != kUserFileVersion)
        return -1;
    }
    if (k == 2 && !str_equal_nocase(value, "Orvane")) return -1;
  }
  if (!next(line) || !str_equal_nocase(line, "[Menu]")) return -1;
  return static_cast<int>(i);
}

// The path with its default extension, found in the circuit document's
// folder when it exists there.
std::string FoundPath(CThread* context, const std::string& path, bool wavAllowed, bool* exists) {
  std::string p = path;
  if (context) {
    // The search works on a copy, so a failed one leaves the given path intact for the second
    // search. If that fails too, the path with its default extension is returned, and
    // SaveUserWaveforms goes on from it to create the file.
    std::string found = p;
    if (FindUserFile(*context, found, wavAllowed, nullptr) == 0) {
      *exists = true;
      return found;
    }
  }
  DefaultUserFileExtension(p, wavAllowed);
  std::string found = p;
  *exists = FindFileInPaths(found, kPathData, nullptr, nullptr) == 0;
  return *exists ? found : p;
}

// Turns any code into kErrAlreadyReported, so that a caller further up can tell the user has been
// told.
int Reported(CThread* context, const std::string& path, int code) {
  ReportMessage(context, 0, "ME", "File:", path.c_str(), code);
  return kErrAlreadyReported;
}

int BranchCount(const CG2DDoc& document) { return static_cast<int>(document.branches.size()); }

int ReplaceWithText(const std::string& path, const std::string& text) {
  CTextFile file;
  // Lines end in a line feed alone.
  return ReplaceFileWith(path, file, [&] { return file.WriteRaw(text.c_str()); }, "wb");
}

}  // namespace

// CheckHeaderLines expects exactly this order of entries. [Menu] has to stay the last section,
// because callers append their WaveformMenu lines directly to this text; the ";" lines are skipped
// on reading.
std::string UserFileHeaderText() {
  char version[32];
  std::snprintf(version, sizeof version, "%d.%02d", static_cast<int>(kUserFileVersion >> 16),
                static_cast<int>(kUserFileVersion & 0xFFFF));
  return std::string("[Main]\nFileType=USR\nVersion=") + version +
         "\nProgram=Orvane\n\n[Menu]\n"
         ";Simple    = T,X,Y\n"
         ";SimpleNoX = T,Y\n"
         ";Complex   = F,Xr,Xi,Yr,Yi\n"
         ";ComplexNoX= F,Yr,Yi\n"
         ";FormatType = Simple | Complex | SimpleNoX | ComplexNoX\n"
         ";Format=FormatType\n";
}

int WriteUserFileHeader(std::FILE* out) {
  const std::string text = UserFileHeaderText();
  return std::fputs(text.c_str(), out) < 0 ? kCloseOrWriteFailed : 0;
}

// Returns an empty text for a digital curve, for sampling with fewer than two stored points, and
// for a logarithmic sweep whose first X is not positive. Callers append the result as it is.
std::string UserWaveformText(CG2DDoc& document, CThread* context, int branch, int curveIndex,
                             const std::string& name, int points, bool storedPoints, bool csv) {
  const PlotWaveform& curve = document.plotRecords[curveIndex];
  if (curve.digital) return {};
  CurveSampler sampler(document, context, curve, branch);
  const int stored = sampler.Valid() ? sampler.Last() - sampler.First() + 1 : 0;
  // Sampling needs at least one segment to interpolate in, and the logarithmic step reads the
  // second stored point. Writing the stored points has no such need.
  if (!storedPoints && stored < 2) return {};

  const int kind = AnalysisKind(document, context);
  const std::string mainX = MainXName(document, context, curve);
  // AC and stability runs are written as Complex whatever the X column. In the others, X column 0
  // is already the main X, so SimpleNoX leaves out the duplicate.
  const Format format = IsAcType(kind) ? Format::kComplex : curve.xColumn == 0 ? Format::kSimpleNoX : Format::kSimple;
  // This number goes into the "Data Point Count" line, so the loops below must emit the same
  // number of lines.
  const int count = storedPoints ? stored : points;
  const std::string& xText = curve.expressionText[0];
  const std::string& yText = curve.expressionText[1];

  std::string s = csv ? "\n" : "\n[Waveform]\n";
  if (csv) {
    s += CsvQuoted("Label=" + name) + "\n";
    s += CsvQuoted("LabelX=" + xText) + "\n";
    s += CsvQuoted("LabelY=" + yText) + "\n";
  } else {
    s += "Label=" + name + "\n";
    s += "MainX=" + mainX + "\n";
    s += "LabelX=" + xText + "\n";
    s += "LabelY=" + yText + "\n";
    s += std::string("Format=") +
         (format == Format::kComplex ? "Complex" : format == Format::kSimple ? "Simple" : "SimpleNoX") + "\n";
  }
  s += "Data Point Count=" + std::to_string(count) + "\n";
  if (csv) {
    // The headings follow the column order of emit. Complex names X and Y twice, for the real and
    // the imaginary part.
    const std::string m = CsvQuoted(mainX), x = CsvQuoted(xText), y = CsvQuoted(yText);
    if (format == Format::kSimple) s += m + "," + x + "," + y + "\n";
    else if (format == Format::kSimpleNoX) s += m + "," + y + "\n";
    else s += m + "," + x + "," + x + "," + y + "," + y + "\n";
  }

  // The columns of a point: the main X, then X and Y (Complex: the real
  // and imaginary parts of X and of Y from the auxiliary columns, so that
  // the pair read back is the run's complex value; without them the
  // plotted values with no imaginary part).
  const int mainColumn = curve.axisMark[0] == 'F' ? curve.xColumn : 0;
  // It is all four columns or none: one missing index sends both X and Y back to the plotted
  // columns, so a real part never comes from a different source than its partner.
  const bool parts = curve.auxColumns[0] >= 0 && curve.auxColumns[3] >= 0 && curve.auxColumns[4] >= 0 &&
                     curve.auxColumns[5] >= 0;
  const int xr = parts ? curve.auxColumns[0] : curve.xColumn, yr = parts ? curve.auxColumns[4] : curve.yColumn;
  const int xi = parts ? curve.auxColumns[3] : -1, yi = parts ? curve.auxColumns[5] : -1;
  char line[256];
  // Each format picks the arguments it needs: SimpleNoX writes xv and ignores m, and both simple
  // formats ignore the imaginary parts.
  auto emit = [&](double m, double xv, double xim, double yv, double yim) {
    if (format == Format::kSimple)
      std::snprintf(line, sizeof line, "%s,%s,%s\n", Field(document, m).c_str(), Field(document, xv).c_str(),
                    Field(document, yv).c_str());
    else if (format == Format::kSimpleNoX)
      std::snprintf(line, sizeof line, "%s,%s\n", Field(document, xv).c_str(), Field(document, yv).c_str());
    else
      std::snprintf(line, sizeof line, "%s,%s,%s,%s,%s\n", Field(document, m).c_str(), Field(document, xv).c_str(),
                    Field(document, xim).c_str(), Field(document, yv).c_str(), Field(document, yim).c_str());
    s += line;
  };

  if (storedPoints) {
    // For a branch without points the range is 0 to -1, so the loop does nothing and the section
    // ends after its head with a count of 0.
    for (int i = sampler.First(); i <= sampler.Last(); ++i) {
      const double m = sampler.Value(mainColumn, i);
      if (format == Format::kComplex)
        emit(m, sampler.Value(xr, i), xi >= 0 ? sampler.Value(xi, i) : 0, sampler.Value(yr, i),
             yi >= 0 ? sampler.Value(yi, i) : 0);
      else
        emit(m, sampler.Value(curve.xColumn, i), 0, sampler.Value(curve.yColumn, i), 0);
    }
    return s;
  }

  double low = 0, high = 0;
  // The run's own X range is preferred; without a context, or when the call yields none, the ends
  // of the stored branch serve instead.
  if (!context || !GetRunXRange(document, *context, &low, &high)) {
    low = sampler.Value(mainColumn, sampler.First());
    high = sampler.Value(mainColumn, sampler.Last());
  }
  const bool logSweep = IsAcType(kind) && document.chosenMethod == kSweepLog;
  double step = 0;
  if (logSweep) {
    const double x0 = sampler.Value(mainColumn, sampler.First());
    // Written as a negation so that a NaN is turned away along with zero and negative values,
    // before the division.
    if (!(x0 > 0)) return {};
    // The step is a ratio taken from the first two stored points: with 100 and 200 stored and a
    // low end of 100, the output goes 100, 200, 400. The high end plays no part here.
    step = sampler.Value(mainColumn, sampler.First() + 1) / x0;
  } else if (points > 1) {
    // There is one interval fewer than points, so the last point lands on the high end: 0 to 10 in
    // 5 points gives a step of 2.5. A single point keeps step 0 and is written at the low end.
    step = (high - low) / (points - 1);
  }
  double x = low;
  for (int p = 0; p < points; ++p) {
    // The calls for one point share the same x and search column, so the sampler does not go back
    // to the branch's start between them.
    if (format == Format::kComplex)
      emit(x, sampler.ValueAt(mainColumn, xr, x), xi >= 0 ? sampler.ValueAt(mainColumn, xi, x) : 0,
           sampler.ValueAt(mainColumn, yr, x), yi >= 0 ? sampler.ValueAt(mainColumn, yi, x) : 0);
    else
      emit(x, sampler.ValueAt(mainColumn, curve.xColumn, x), 0, sampler.ValueAt(mainColumn, curve.yColumn, x), 0);
    // The linear X is computed afresh from the low end each time, so rounding errors do not add up
    // over many points.
    x = logSweep ? x * step : low + (p + 1) * step;
  }
  return s;
}

int WriteUserWaveform(CG2DDoc& document, CThread* context, std::FILE* out, int branch, int curve,
                      const std::string& name, int points, bool storedPoints, bool csv) {
  const std::string text = UserWaveformText(document, context, branch, curve, name, points, storedPoints, csv);
  return std::fputs(text.c_str(), out) < 0 ? kCloseOrWriteFailed : 0;
}

// Copies the text without the sections labelled with the name, ignoring case. If there is no such
// section everything else is still copied, so the same call serves for adding and for replacing.
// On a header mismatch it returns with out empty.
int RemoveUserWaveformText(const std::string& text, bool csv, const std::string& name, bool addMenuEntry,
                           std::string& out) {
  // The trimmed lines are only for recognising keys; what gets copied comes from raw at the same
  // index.
  const std::vector<std::string> lines = Lines(text);
  // Copied lines keep their blanks (a data value's sign position).
  std::vector<std::string> raw;
  {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      raw.push_back(line);
    }
  }
  std::size_t from = 0;
  out.clear();
  std::string key, value;
  if (!csv) {
    const int after = CheckHeaderLines(lines);
    if (after < 0) return kHeaderMismatch;
    from = static_cast<std::size_t>(after);
    // The header is written anew, not copied, so copying starts after the old [Menu] line.
    out = UserFileHeaderText();
    // The menu is rebuilt from the section labels.
    for (std::size_t i = from; i < lines.size(); ++i) {
      // With sections A, B and C and the name B, the menu becomes A, C, and then B if addMenuEntry
      // is set. B comes last because the caller appends its new section at the end.
      if (Skipped(lines[i])) continue;
      SplitEntry(lines[i], key, value);
      if (key == "LABEL" && !str_equal_nocase(value, name)) out += "WaveformMenu=" + value + "\n";
    }
    if (addMenuEntry) out += "WaveformMenu=" + name + "\n";
  }
  // The held keys of a section head, written in this order.
  const char* headKeys[6] = {"LABEL", "MAINX", "LABELX", "LABELY", "FORMAT", "DATA POINT COUNT"};
  // A section's head is held back because its label decides whether the section is copied at all.
  // Nothing of it is written until the first line that is not a head key.
  std::string held[6];
  bool holding = false, dropped = false;
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::string line = csv ? Unquoted(lines[i]) : lines[i];
    if (Skipped(line)) continue;
    SplitEntry(line, key, value);
    if (str_equal_nocase(line, "[Waveform]")) {
      for (auto& h : held) h.clear();
      holding = true;
      continue;
    }
    int headKey = -1;
    for (int k = 0; k < 6; ++k)
      if (key == headKeys[k]) headKey = k;
    // The "=" is required because SplitEntry makes a line without one all key; a column heading
    // that reads just "Label" would otherwise pass for a head entry.
    if (headKey >= 0 && line.find('=') != std::string::npos) {
      // CSV text has no [Waveform] line, so there the first head key after data lines is what
      // opens a new section.
      if (!holding) {
        for (auto& h : held) h.clear();
        holding = true;
      }
      held[headKey] = raw[i];
      continue;
    }
    // The first line after the head settles the section. The value of dropped then holds for all
    // its data lines, until the next section's head is settled.
    if (holding) {
      holding = false;
      std::string heldLabel, v;
      if (!held[0].empty()) SplitEntry(csv ? Unquoted(held[0]) : held[0], key, heldLabel);
      dropped = !held[0].empty() && str_equal_nocase(heldLabel, name);
      if (!dropped) {
        out += csv ? "\n" : "\n[Waveform]\n";
        for (const auto& h : held)
          if (!h.empty()) out += h + "\n";
      }
      // Splitting the held label has overwritten key, so the current line is split again for the
      // test below.
      SplitEntry(line, key, value);
    }
    // Old menu lines are left out here because the menu has already been rebuilt from the labels;
    // copying them would list the names twice.
    if (dropped || key == "WAVEFORMMENU") continue;
    out += raw[i] + "\n";
  }
  return 0;
}

int RemoveUserWaveform(CG2DDoc& /*document*/, CThread* context, const std::string& path, const std::string& name,
                       bool addMenuEntry) {
  bool exists = false;
  const std::string found = FoundPath(context, path, false, &exists);
  std::string text, out;
  int code = ReadWholeFile(found, text);
  // Each step runs only if the one before succeeded, so the file is not replaced when it could not
  // be read or its header did not match.
  if (!code) code = RemoveUserWaveformText(text, EndsWithNoCase(found, ".CSV"), name, addMenuEntry, out);
  if (!code) code = ReplaceWithText(found, out);
  if (code) return Reported(context, found, code);
  ReloadOpenTextDoc(found.c_str());
  return 0;
}

int WriteNewUserFile(CG2DDoc& document, CThread* context, const std::string& path, int branch, int curve,
                     const std::string& name, int points, bool storedPoints) {
  if (branch >= BranchCount(document)) return kErrAlreadyReported;
  const bool csv = EndsWithNoCase(path, ".CSV");
  std::string text;
  // The menu line goes straight after the header text, which ends inside [Menu]. A CSV file has
  // neither header nor menu.
  if (!csv) text = UserFileHeaderText() + "WaveformMenu=" + name + "\n";
  text += UserWaveformText(document, context, branch, curve, name, points, storedPoints, csv);
  const int code = ReplaceWithText(path, text);
  if (code) return Reported(context, path, code);
  ReloadOpenTextDoc(path.c_str());
  return 0;
}

int SaveUserWaveforms(CG2DDoc& document, CThread* context, const std::string& path, int branch, int curve,
                      const std::string& name, int points, bool storedPoints) {
  // A curve index out of range or a digital curve counts as nothing to save, not as an error, and
  // returns before any file is looked up.
  if (curve < 0 || curve >= document.recordCount || document.plotRecords[curve].digital) return 0;
  bool exists = false;
  std::string found = FoundPath(context, path, false, &exists);
  if (branch < 0 || branch >= BranchCount(document)) return kErrAlreadyReported;
  if (!exists) {
    std::string folder;
    if (document.ownerDoc && !document.ownerDoc->pathName.empty())
      folder = std::filesystem::path(document.ownerDoc->pathName).parent_path().string();
    if (const int code = FindFileForKind(found, kPathData, folder.empty() ? nullptr : folder.c_str()))
      return Reported(context, found, code);
    return WriteNewUserFile(document, context, found, branch, curve, name, points, storedPoints);
  }
  if (context && CheckOldUserFile(*context, found) == 1) return 0;
  // The file without the old section, the new one at its end: one rename.
  const bool csv = EndsWithNoCase(found, ".CSV");
  std::string text, out;
  int code = ReadWholeFile(found, text);
  // The menu entry is added here for the section that is appended two lines below; the two have to
  // stay together.
  if (!code) code = RemoveUserWaveformText(text, csv, name, true, out);
  if (!code) {
    out += UserWaveformText(document, context, branch, curve, name, points, storedPoints, csv);
    code = ReplaceWithText(found, out);
  }
  if (code) return Reported(context, found, code);
  ReloadOpenTextDoc(found.c_str());
  return 0;
}

int ExportBranchOf(const CG2DDoc& document, int curve, const PlotRowExtra& selection) {
  if (const auto* performance = dynamic_cast<const CPDDoc*>(&document))
    return ExportedPlotBranch(*performance, curve, selection);
  // A negative result from FindBranch falls back to branch 0.
  return std::max(0, document.FindBranch(selection));
}

bool SaveMarkedWaveforms(CG2DDoc& document, CThread* context, const std::string& path, bool* zeroPoints) {
  bool any = false;
  const int n = document.plotRecords ? std::min(document.recordCount, document.recordTotal) : 0;
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& curve = document.plotRecords[i];
    if (curve.digital || !curve.saveMark) continue;
    any = true;
    // A marked curve with no points is passed over but has already set any, so the return value
    // says that something was marked, not that something was written.
    if (curve.savePoints <= 0) {
      if (zeroPoints) *zeroPoints = true;
      continue;
    }
    const int kind = AnalysisKind(document, context);
    // A transformed curve is written with its stored points whatever the user chose. savePoints
    // then no longer sets the count, but it must still be positive to get this far.
    const bool stored = curve.saveStoredPoints || IsTransformed(curve, kind);
    const int branch = ExportBranchOf(document, i, curve.rowExtra);
    // The result is not looked at: a failure with one curve does not keep the following ones from
    // being saved.
    SaveUserWaveforms(document, context, path, branch, i, Trim(curve.saveName), curve.savePoints, stored);
  }
  return any;
}

std::vector<std::string> UserFileWaveformNames(const std::string& text, bool csv) {
  std::vector<std::string> names;
  std::string key, value;
  const std::vector<std::string> lines = Lines(text);
  // A text with a wrong header gives no names at all. CSV text has no header to check.
  if (!csv && (lines.empty() || CheckHeaderLines(lines) < 0)) return names;
  for (const std::string& raw : lines) {
    const std::string line = csv ? Unquoted(raw) : raw;
    if (Skipped(line)) continue;
    SplitEntry(line, key, value);
    // The menu ends where the first section begins, so the data need not be scanned. In CSV the
    // names come from the labels, which are spread over the whole text.
    if (!csv && key == "[WAVEFORM]") break;
    if (key == (csv ? "LABEL" : "WAVEFORMMENU")) names.push_back(value);
  }
  return names;
}

int DeleteUserWaveform(CG2DDoc& document, CThread* context, const std::string& path) {
  bool exists = false;
  const std::string found = FoundPath(context, path, false, &exists);
  if (exists && context && CheckOldUserFile(*context, found) == 1) return 0;
  std::string text;
  if (const int code = ReadWholeFile(found, text)) return Reported(context, found, code);
  ListSelectRequest request;
  request.caption = "Delete Waveform";
  request.helpId = kDeleteWaveformHelp;
  request.items = UserFileWaveformNames(text, EndsWithNoCase(found, ".CSV"));
  // An empty list does not open the dialog, and any result other than 1 leaves the file unchanged;
  // both return 0.
  if (request.items.empty() || Services::Dialogs().RunListSelect(request) != 1) return 0;
  std::vector<int> picks = request.selection;
  std::sort(picks.begin(), picks.end());
  // The picks index request.items, which stays the same while the file is rewritten once per pick,
  // since removal goes by name. A failure ends the loop, and the deletions made before it remain.
  for (auto it = picks.rbegin(); it != picks.rend(); ++it) {
    if (*it < 0 || *it >= static_cast<int>(request.items.size())) continue;
    if (const int code = RemoveUserWaveform(document, context, found, request.items[static_cast<std::size_t>(*it)], false))
      return code;
  }
  return 0;
}

void AddCurveMenuItems(const std::string& stem, const std::string& name, int index, WaveformMenuTarget& target) {
  if (target.combo) {
    target.combo->push_back(name);
    return;
  }
  // Index 0 starts a fresh pair of menus, so a target used for a second file does not keep the
  // first file's items. The null test covers a pair that has not been made or was moved away.
  if (index == 0 || !target.curveX || !target.curveY) {
    target.curveX = std::make_unique<WaveformMenu>();
    target.curveY = std::make_unique<WaveformMenu>();
  }
  char text[600];
  const auto add = [&](WaveformMenu& menu, const char* format) {
    std::snprintf(text, sizeof text, format, stem.c_str(), name.c_str());
    WaveformMenu::Item item;
    item.text = text;
    // The X and Y items of a name take consecutive ids: starting at 100, the first name gets 100
    // and 101, the next 102 and 103. Without a counter the id is 0.
    item.commandId = target.commandId ? (*target.commandId)++ : 0;
    menu.items.push_back(std::move(item));
  };
  add(*target.curveX, "CurveX(\"%s\",\"%s\")");
  add(*target.curveY, "CurveY(\"%s\",\"%s\")");
}

std::string ListUserFileWaveforms(CThread* context, const std::string& path, WaveformMenuTarget& target) {
  // The stem ends at the first dot, so "amp.v2.usr" gives "amp"; a path without a dot is taken
  // whole.
  const std::string stem = path.substr(0, path.find('.'));
  bool exists = false;
  const std::string found = FoundPath(context, path, false, &exists);
  std::string text;
  if (!exists || ReadWholeFile(found, text) != 0) return {};
  const std::vector<std::string> lines = Lines(text);
  std::size_t i = 0;
  while (i < lines.size() && Skipped(lines[i])) ++i;
  // Only the opening [Main] is tested here, not the full header as in UserFileWaveformNames.
  if (i >= lines.size() || !str_equal_nocase(lines[i], "[Main]")) return {};
  std::string key, value, only;
  int seen = 0;
  const bool listing = target.combo || target.commandId;
  for (; i < lines.size(); ++i) {
    if (Skipped(lines[i])) continue;
    SplitEntry(lines[i], key, value);
    if (key == "[WAVEFORM]") break;
    if (key != "WAVEFORMMENU") continue;
    if (listing) AddCurveMenuItems(stem, value, seen, target);
    else only = value;
    ++seen;
  }
  // A name comes back only for a caller that asked for neither a combo list nor command ids, and
  // only when the menu has exactly one entry. With two or more the result is empty, as the choice
  // would be ambiguous.
  return seen == 1 && !target.combo ? only : std::string();
}

std::unique_ptr<WaveformMenu> ListWaveformFiles(CThread* context, int kind, std::vector<std::string>* combo,
                                                int* commandId) {
  const std::optional<std::string> folders = SearchPathsOfKind(kPathData);
  auto curveX = std::make_unique<WaveformMenu>();
  auto curveY = std::make_unique<WaveformMenu>();
  int files = 0;
  std::stringstream list(folders.value_or(""));
  std::string folder;
  while (std::getline(list, folder, ';')) {
    folder = Trim(folder);
    // With an error_code, is_directory reports trouble as false and does not throw, so a missing
    // folder in the search list is simply passed over.
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) continue;
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string ext = Upper(entry.path().extension().string());
      const bool usr = ext == ".USR" && (kind == kKindUserSource || kind == kKindCurveMenu);
      const bool wav = ext == ".WAV" && (kind == kKindWavSource || kind == kKindCurveMenu);
      if (usr || wav) names.push_back(entry.path());
    }
    // Directory iteration has no defined order. Sorting is per folder, so the folders themselves
    // stay in search order.
    std::sort(names.begin(), names.end());
    for (const auto& file : names) {
      // For a combo box the file names are enough; no file is opened and files stays 0.
      if (combo) {
        combo->push_back(file.filename().string());
        continue;
      }
      // Each file gets its own menus, while the command id counter is shared, so ids run on across
      // files without repeating.
      WaveformMenuTarget target;
      target.commandId = commandId;
      if (Upper(file.extension().string()) == ".WAV") {
        ListWavChannels(context, file.string(), target);
      } else {
        ListUserFileWaveforms(context, file.filename().string(), target);
      }
      // A file that yielded no entries has no menus; it gets no item and does not count towards
      // the columns.
      if (!target.curveX || !target.curveY) continue;
      // The break falls on the 10th, 19th and every further ninth file, when files is 9, 18 and so
      // on; never on the first.
      const bool newColumn = files > 0 && files % kFilesPerMenuColumn == 0;
      for (int m = 0; m < 2; ++m) {
        WaveformMenu::Item item;
        item.text = file.filename().string();
        item.columnBreak = newColumn;
        item.submenu = std::move(m == 0 ? target.curveX : target.curveY);
        (m == 0 ? curveX : curveY)->items.push_back(std::move(item));
      }
      ++files;
    }
  }
  // A null result means either that the names went into combo or that no file had anything to
  // list.
  if (combo || files == 0) return nullptr;
  auto menu = std::make_unique<WaveformMenu>();
  WaveformMenu::Item x, y;
  x.text = "CurveX";
  x.submenu = std::move(curveX);
  y.text = "CurveY";
  y.submenu = std::move(curveY);
  menu->items.push_back(std::move(x));
  menu->items.push_back(std::move(y));
  return menu;
}

}  // namespace orvx
