/*
 * Finds one labelled waveform in a sectioned text file and hands its points to a source record, as
 * an X array and a Y array that holds a real and an imaginary value per point. LoadUserWaveforms
 * drives the load: it settles the path, lets CheckOldUserFile convert an older layout, and then
 * opens the file for ReadUserWaveform. That order matters, because a conversion replaces the file
 * at the same path. The reader runs forward one trimmed line at a time through NextLine, so a line
 * that must be used twice has to stay in the caller's string. Numbers are evaluated as value texts
 * through the thread context.
 */
#include "engine/waveform_files/user_waveform_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

// Longest line the reader takes in one piece; a longer one is cut and its
// rest read as the next line.
constexpr int kLineCapacity = 4096;
// Arrays grow by this many points up to this size, then by half.
constexpr std::int32_t kGrowStep = 2048;
// Questions: Yes/No buttons with the exclamation icon; the Yes answer.
constexpr unsigned kStyleYesNoExclamation = 0x34;
constexpr int kAnswerYes = 6;

// Takes a trailing carriage return off too, so "[Main]\r" from a CRLF file read in binary mode
// still compares equal to "[Main]". Text made of spaces and tabs alone gives an empty string.
std::string Trimmed(const char* text) {
  std::string s(text);
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const std::size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values,
  // which bytes above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  // The size test comes first: with a shorter s the subtraction would wrap round to a huge offset.
  return s.size() >= n && str_equal_nocase(std::string_view(s).substr(s.size() - n), tail);
}

// The next line that is neither empty nor a comment, trimmed; false at the
// end (*code 0) or on a read error (*code set).
bool NextLine(CTextFile& file, std::string& line, int* code) {
  // Each thread has its own buffer, and the text is copied into line before the next read
  // overwrites it.
  static thread_local char buffer[kLineCapacity];
  for (;;) {
    const int rc = file.ReadLine(buffer, kLineCapacity, 0);
    if (rc == kEndOfData) {
      *code = 0;
      return false;
    }
    if (rc) {
      *code = rc;
      return false;
    }
    line = Trimmed(buffer);
    // The semicolon is tested after trimming, so an indented comment is skipped as well. The
    // format notes that ConvertOldUserFile writes under "[Menu]" are passed over here.
    if (!line.empty() && line[0] != ';') return true;
  }
}

// Splits "KEY = value": key upper-cased, both trimmed; a line without "="
// is all key.
void SplitEntry(const std::string& line, std::string& key, std::string& value) {
  // The first "=" splits the line, so "Label=a=b" keeps "a=b" as its value. A section head such as
  // "[Waveform]" comes out as the key "[WAVEFORM]" with an empty value, which is how
  // ReadUserWaveform recognises it.
  const std::size_t eq = line.find('=');
  key = Upper(Trimmed(line.substr(0, eq).c_str()));
  value = eq == std::string::npos ? std::string() : Trimmed(line.substr(eq + 1).c_str());
}

// Judges by the first character alone. ReadUserWaveform asks once the label has matched, so a key
// placed after Label in a section must not begin with E, a digit, a sign or a point.
bool IsDataLine(const std::string& line) {
  const char c = line.empty() ? 0 : line[0];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'E' ||
         c == 'e';
}

// "2.00": major 2, minor 0 (minor written with two digits).
bool IsVersion200(const std::string& text) {
  int major = -1, minor = -1;
  char tail = 0;
  // The extra %c catches trailing text: "2.00" fills two fields and passes, "2.00a" fills three
  // and is refused. For "2.00" the packed value is 2 << 16, or 0x20000.
  if (std::sscanf(text.c_str(), "%d.%d%c", &major, &minor, &tail) != 2) return false;
  return static_cast<std::uint32_t>((major << 16) | minor) == kUserFileVersion;
}

// The header after "[Main]": file type, version 2.00, program, then "[Menu]".
int CheckUserHeader(CTextFile& file) {
  std::string line, key, value;
  int code = 0;
  const char* wanted[3] = {"FILETYPE", "VERSION", "PROGRAM"};
  // The three entries must come in exactly this order, though blank lines and comments may stand
  // between them. A file that ends early is a header mismatch, while a read error keeps its own
  // code.
  for (int i = 0; i < 3; ++i) {
    if (!NextLine(file, line, &code)) return code ? code : kHeaderMismatch;
    SplitEntry(line, key, value);
    if (key != wanted[i]) return kHeaderMismatch;
    if (i == 0 && !str_equal_nocase(value, "USR")) return kHeaderMismatch;
    if (i == 1 && !IsVersion200(value)) return kHeaderMismatch;
    if (i == 2 && !str_equal_nocase(value, "Orvane")) return kHeaderMismatch;
  }
  // Menu entries after this line are left for the key loop in ReadUserWaveform, where their key
  // matches nothing and they are ignored.
  if (!NextLine(file, line, &code)) return code ? code : kHeaderMismatch;
  return str_equal_nocase(line, "[Menu]") ? 0 : kHeaderMismatch;
}

// Fields per data line: three for kSimple, two for kSimpleNoX, five for kComplex and three for
// kComplexNoX, with the main X first and Y last. kUnknown stands only until the first data line
// has been counted.
enum class Format { kUnknown, kSimple, kSimpleNoX, kComplex, kComplexNoX };

// Grows the arrays to hold point n (0-based); false when they cannot.
bool Reserve(UserWaveformData& data, std::int32_t n) {
  // The vector size serves as capacity here, ahead of the points really stored. Point 0 gives 2048
  // entries, point 2048 gives 3072 and point 3072 gives 4608; y holds twice as many. The limit in
  // the next test keeps n + kGrowStep inside 32 bits.
  if (n < static_cast<std::int32_t>(data.mainX.size())) return true;
  if (n >= INT32_MAX - kGrowStep) return false;
  std::size_t size = n < kGrowStep ? static_cast<std::size_t>(n + kGrowStep)
                                   : static_cast<std::size_t>(n) + static_cast<std::size_t>(n) / 2;
  try {
    data.mainX.resize(size, 0.0);
    data.y.resize(2 * size, 0.0);
  } catch (const std::bad_alloc&) {
    // mainX may already have grown while y has not, so the caller has to give up the read after a
    // false result.
    return false;
  }
  return true;
}

}  // namespace

// Moves line past the field, so repeated calls walk along the row. One comma is taken per call:
// "1,,2" gives three fields, the middle one empty. A field longer than the limit is split, and its
// rest is returned by the next call.
double NextDataField(CThread* context, const char*& line) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == ',') ++p;
  while (*p == ' ' || *p == '\t') ++p;
  char field[kMaxDataField + 1];
  int n = 0;
  while (*p && *p != ',' && *p != ' ' && *p != '\t' && n < kMaxDataField) field[n++] = *p++;
  field[n] = 0;
  line = p;
  return EvaluateTextValue(field, context);
}

int ReadUserWaveform(CTextFile& file, CThread* context, const UserWaveformRequest& request,
                     UserWaveformData& data) {
  // Clears whatever the caller's structure held, so found stays false on the returns before a
  // usable section is met.
  data = UserWaveformData{};
  std::string line;
  int code = 0;
  if (!NextLine(file, line, &code)) return code;
  if (!str_equal_nocase(line, "[Main]")) return 0;  // not a user file: nothing found
  if ((code = CheckUserHeader(file)) != 0) return code;

  // ---- the sections' keys, up to the first data line of the wanted one
  bool labelX = false, labelY = false, labelMatched = false, mainXMatched = false, recognised = false;
  bool complex = false, noX = false;
  std::int64_t declared = 0;
  bool onData = false;
  std::string key, value;
  while (NextLine(file, line, &code)) {
    // Rows of sections with another label fall through to SplitEntry and match no key. The first
    // wanted row stays in line, and the data loop below starts with it before reading on.
    if (labelMatched && IsDataLine(line)) {
      onData = true;
      break;
    }
    SplitEntry(line, key, value);
    // A new section drops what the previous one gave, so a label from one section cannot be paired
    // with the MainX or the point count of another.
    if (!key.empty() && key[0] == '[') {
      labelX = labelY = labelMatched = mainXMatched = recognised = false;
      declared = 0;
      continue;
    }
    if (key == "FORMAT") {
      const std::string f = Upper(value);
      if (f == "SIMPLE" || f == "SIMPLENOX" || f == "COMPLEX" || f == "COMPLEXNOX") {
        recognised = true;
        complex = f == "COMPLEX" || f == "COMPLEXNOX";
        noX = f == "SIMPLENOX" || f == "COMPLEXNOX";
      }
    } else if (key == "LABEL") {
      labelMatched = str_equal_nocase(value, request.label);
    } else if (key == "MAINX") {
      mainXMatched = str_equal_nocase(value, request.mainX);
    } else if (key == "LABELX") {
      labelX = true;
    } else if (key == "LABELY") {
      labelY = true;
    } else if (key == "DATA POINT COUNT") {
      declared = std::strtoll(value.c_str(), nullptr, 10);
    }
  }
  if (code) return code;
  // Either a declared count or an actual data row is enough. A matching section with a positive
  // count but no rows is therefore found with zero points.
  const bool usableHead = labelX && labelY && labelMatched && (declared > 0 || onData);
  // With "T" requested and a section whose MainX is F, the section serves as a single value: the
  // data loop then looks for a row whose first field is 0 instead of storing rows. Formats without
  // an X column are excluded here and accepted whatever their MainX.
  const bool single = usableHead && request.singleValue && !mainXMatched && !noX;
  if (!usableHead || !(mainXMatched || noX || single)) return 0;
  data.found = true;
  data.mainXMatched = mainXMatched;
  // The count comes from free text as a 64-bit number; clamping keeps the narrowing in range and
  // turns a negative count into 0.
  data.declared = static_cast<std::int32_t>(std::clamp<std::int64_t>(declared, 0, INT32_MAX));
  // The point is set to zero beforehand, so a section without a row at X = 0 still yields one
  // point, with the value 0.
  if (single) {
    data.singleValue = 1;
    data.mainX.assign(1, 0.0);
    data.y.assign(2, 0.0);
    data.count = 1;
  }

  // ---- the data lines
  Format format = !recognised ? Format::kUnknown
                  : complex   ? (noX ? Format::kComplexNoX : Format::kComplex)
                              : (noX ? Format::kSimpleNoX : Format::kSimple);
  bool more = onData;
  std::int32_t n = 0;
  // The loop ends at the next section head or the end of the file, not at the declared count; that
  // count is used later only to notice a shortage.
  while (more) {
    if (!line.empty() && line[0] == '[') break;
    // The first row settles the layout for the whole section. "0,1" has one comma and is read as X
    // and Y; "0,1,2" is kSimple, or kComplexNoX when acType is set. Any other number of commas is
    // taken as kComplex.
    if (format == Format::kUnknown) {
      const auto commas = std::count(line.begin(), line.end(), ',');
      format = commas == 1   ? Format::kSimpleNoX
               : commas == 2 ? (request.acType ? Format::kComplexNoX : Format::kSimple)
                             : Format::kComplex;
    }
    const bool hasComplex = format == Format::kComplex || format == Format::kComplexNoX;
    const bool hasX = format == Format::kSimple || format == Format::kComplex;
    data.hasXColumn = hasX;
    const char* p = line.c_str();
    const double x = NextDataField(context, p);
    // The X columns are dropped, but the calls are needed to move p on to Y. The kSimple row
    // "0.5,0.5,3" gives x = 0.5, skips the second field and stores yr = 3 with yi = 0.
    if (hasX) {
      NextDataField(context, p);                  // X real
      if (hasComplex) NextDataField(context, p);  // X imaginary
    }
    const double yr = NextDataField(context, p);
    const double yi = hasComplex ? NextDataField(context, p) : 0.0;
    ++data.read;
    if (single) {
      // An exact comparison, so a row at 1e-12 is passed over; the first row at zero ends the
      // read.
      if (x == 0) {
        data.y[0] = yr;
        data.y[1] = yi;
        break;
      }
    } else {
      if (!Reserve(data, n)) return kErrOutOfMemory;
      data.mainX[static_cast<std::size_t>(n)] = x;
      data.y[2 * static_cast<std::size_t>(n)] = yr;
      data.y[2 * static_cast<std::size_t>(n) + 1] = yi;
      ++n;
    }
    more = NextLine(file, line, &code);
  }
  if (code) return code;
  if (!single) {
    // Points a short section did not give are not invented: the waveform
    // is the points read.
    data.count = n;
    // Reserve grows ahead of need, so the unused tail is cut off, leaving n entries in mainX and
    // 2n in y.
    data.mainX.resize(static_cast<std::size_t>(n));
    data.y.resize(2 * static_cast<std::size_t>(n));
  }
  return 0;
}

std::string GetMainXName(CThread& context) {
  switch (context.analysisKind) {
    case kAnalysisTransient:
    case kAnalysisHmDistortion:
    case kAnalysisImDistortion:
      return "T";
    case kAnalysisAC:
    case kAnalysisStability:
      return "F";
    case kAnalysisDC: {
      // The first sweep variable's label: its name, or V(V1), I(I1), R(R1)
      // for a swept part.
      std::string label;
      // Without a plot document there is no sweep to take a label from, so the name is empty.
      if (!context.runPlotDocument) return std::string();
      DCInput1Label(*context.runPlotDocument, context, &label);
      return Upper(label.substr(0, 149));
    }
    default:
      return std::string();
  }
}

void DefaultUserFileExtension(std::string& path, bool wavAllowed) {
  if (EndsWithNoCase(path, ".USR") || EndsWithNoCase(path, ".CSV") ||
      (wavAllowed && EndsWithNoCase(path, ".WAV")))
    return;
  // The extension is added, not exchanged: "data.txt" becomes "data.txt.USR", and so does
  // "tone.wav" become "tone.wav.USR" when WAV names are not allowed.
  path += ".USR";
}

int FindUserFile(CThread& context, std::string& path, bool wavAllowed, std::vector<std::string>* tried) {
  DefaultUserFileExtension(path, wavAllowed);
  std::string folder;
  // The folder stays empty when there is no owner document or it has no path name; null is then
  // passed to the search.
  if (context.ownerDocument && !context.ownerDocument->pathName.empty())
    folder = std::filesystem::path(context.ownerDocument->pathName).parent_path().string();
  return FindFileInPaths(path, kPathData, folder.empty() ? nullptr : folder.c_str(), tried);
}

// Any first line other than "[Main]" marks an old layout. A file that cannot be opened or holds no
// usable line gives 0, which leaves the verdict to the caller's own open and read. Names ending in
// .CSV are never offered for conversion.
int CheckOldUserFile(CThread& context, const std::string& path) {
  if (EndsWithNoCase(path, ".CSV")) return 0;
  CTextFile file;
  if (file.OpenInputText(path.c_str()) != 0) return 0;
  std::string line;
  int code = 0;
  const bool any = NextLine(file, line, &code);
  // Closed before the question, because the conversion replaces this very file and some systems
  // refuse to rename over an open one.
  file.Close();
  if (!any || str_equal_nocase(line, "[Main]")) return 0;
  const int answer =
      ReportMessage(&context, 0, "MSE", "File:", path.c_str(), kStyleYesNoExclamation, kMsgOldWaveformFile);
  if (answer != kAnswerYes) return 1;
  // A failed conversion counts like the answer No: the caller loads nothing.
  return ConvertOldUserFile(context, path) == 0 ? 0 : 1;
}

int ConvertOldUserFile(CThread& context, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kErrNoSuchFile;
  // Lines that are neither empty nor comments, trimmed.
  std::vector<std::string> lines;
  for (std::string raw; std::getline(in, raw);) {
    std::string l = Trimmed(raw.c_str());
    if (!l.empty() && l[0] != ';') lines.push_back(l);
  }
  // An empty file, or one already in the new layout, is left untouched and reported as success, so
  // converting twice does no harm.
  if (lines.empty() || str_equal_nocase(lines[0], "[Main]")) return 0;
  struct Wave {
    std::string label;
    std::vector<std::pair<double, double>> points;
  };
  std::vector<Wave> waves;
  auto value = [&context](const std::string& text) { return EvaluateTextValue(text.c_str(), &context); };
  if (str_equal_nocase(lines[0], "Version=1")) {
    // Count and waveforms, ended by a comma or the line end.
    std::size_t at = 1;
    std::string head = at < lines.size() ? lines[at++] : std::string();
    // "3,2" becomes "3 2": three points for each of two waveforms. When the line holds just "3",
    // the number of waveforms is taken from the next line.
    std::replace(head.begin(), head.end(), ',', ' ');
    std::istringstream fields(head);
    std::string countText, wavesText;
    fields >> countText >> wavesText;
    if (wavesText.empty() && at < lines.size()) wavesText = lines[at++];
    long long points = static_cast<long long>(value(countText));
    if (points <= 0) points = 256;
    const long long count = std::max(0LL, static_cast<long long>(value(wavesText)));
    for (long long w = 0; w < count && at < lines.size(); ++w) {
      Wave wave;
      wave.label = lines[at++];
      // A point takes two lines, X then Y. With three points and the label in lines[2], the pairs
      // fill lines[3] to lines[8] and the next label is lines[9]. The at + 1 test keeps an
      // unpaired last line from being read as a point.
      for (long long k = 0; k < points && at + 1 < lines.size(); ++k, at += 2)
        wave.points.emplace_back(value(lines[at]), value(lines[at + 1]));
      waves.push_back(std::move(wave));
    }
  } else {
    // A plain list of values spread over the run's time range.
    std::size_t at = 0;
    long long points = 256;
    // A first line without a point or exponent is the count: "100" announces up to 100 values from
    // the next line on. "0.5" is already the first value, and up to 256 values are read.
    const bool firstIsCount = lines[0].find_first_of(".eE") == std::string::npos;
    if (firstIsCount) {
      points = static_cast<long long>(value(lines[0]));
      if (points <= 0) points = 256;
      at = 1;
    }
    Wave wave;
    // Matches, apart from case, the label LoadUserWaveforms asks for when a source has no
    // expression.
    wave.label = "label vs T";
    const double start = context.caseStartTime, end = context.stopTime;
    // Both ends of the range are included: 0 to 1 ms with 5 points gives steps of 0.25 ms. The
    // times come from the run in force at conversion and are then fixed in the file. A single
    // point would divide by zero, hence the test.
    const double step = points > 1 ? (end - start) / static_cast<double>(points - 1) : 0;
    for (long long k = 0; k < points && at < lines.size(); ++k, ++at)
      wave.points.emplace_back(start + step * static_cast<double>(k), value(lines[at]));
    waves.push_back(std::move(wave));
  }
  std::ostringstream o;
  o << "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\n"
    << ";Simple    = T,X,Y\n;SimpleNoX = T,Y\n;Complex   = F,Xr,Xi,Yr,Yi\n;ComplexNoX= F,Yr,Yi\n"
    << ";FormatType = Simple | Complex | SimpleNoX | ComplexNoX\n;Format=FormatType\n";
  for (const Wave& w : waves) o << "WaveformMenu=" << w.label << "\n";
  char text[120];
  for (const Wave& w : waves) {
    // Label has to come before the rows, since the reader accepts data only after the label has
    // matched. The count written is that of the points actually obtained.
    o << "\n[Waveform]\nLabel=" << w.label << "\nMainX=T\nLabelX=T\nLabelY=" << w.label
      << "\nFormat=Simple\nData Point Count=" << w.points.size() << "\n";
    for (const auto& [x, y] : w.points) {
      // kSimple rows need three fields, so the time is written both as main X and as X. Three
      // numbers of at most 17 characters plus separators fit easily in text.
      std::snprintf(text, sizeof text, "%.10G,%.10G,%.10G\n", x, x, y);
      o << text;
    }
  }
  // The converted file replaces the old one in one rename: a failed write
  // leaves the old file as it was.
  const std::string bytes = o.str();
  PendingFile out;
  if (OpenPendingFile(path, out)) return kErrNoSuchFile;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream) != bytes.size()) {
    DiscardPendingFile(out);
    NoteFileWriteFailure();
    return kErrDiskFull;
  }
  return CommitPendingFile(out) ? kErrDiskFull : 0;
}

int LoadUserWaveforms(CG2DDoc* document, CThread& context, const char* mainX, CUserFileSource& source) {
  (void)document;
  // Emptied before anything can fail, so no return below leaves points from an earlier load in the
  // source.
  source.singleValue = 0;
  source.pointCount = 0;
  source.mainX.clear();
  source.y.clear();
  // A source reads a ".USR" file whatever the extension it was given.
  std::string path = source.fileName;
  {
    // A dot counts as an extension only after the last separator: "a/wave.txt" becomes
    // "a/wave.USR", while "a.b/wave" becomes "a.b/wave.USR".
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos &&
        (path.find_last_of("/\\") == std::string::npos || path.find_last_of("/\\") < dot))
      path.resize(dot);
    path += ".USR";
  }
  // Kept for the message, because FindUserFile may change path.
  const std::string asGiven = path;
  UserWaveformRequest request;
  request.label = source.expression.empty() ? std::string("Label vs T") : source.expression;
  request.mainX = mainX ? mainX : "";
  request.acType = context.analysisKind == kAnalysisAC || context.analysisKind == kAnalysisStability;
  request.singleValue = true;
  std::vector<std::string> tried;
  int code = FindUserFile(context, path, false, &tried);
  if (code) {
    std::string folders;
    AppendTriedPaths(folders, tried);
    ReportMessage(&context, 0, "NMME", static_cast<DrawingItem*>(source.part), "File:", asGiven.c_str(), "",
                  folders.c_str(), kErrNoSuchFile, asGiven.c_str());
    return kErrAlreadyReported;
  }
  // A refused conversion is not an error for the run: it goes on with the source emptied above.
  if (CheckOldUserFile(context, path)) return 0;
  UserWaveformData data;
  {
    CTextFile file;
    code = file.OpenInputText(path.c_str());
    if (!code) code = ReadUserWaveform(file, &context, request, data);
    file.Close();
  }
  if (code) {
    ReportMessage(&context, 0, "NME", static_cast<DrawingItem*>(source.part), "File:", path.c_str(), code);
    return kErrAlreadyReported;
  }
  if (!data.found) {
    ReportMessage(&context, 0, "NMMME", static_cast<DrawingItem*>(source.part), "X Expression",
                  request.mainX.c_str(), "Expression", request.label.c_str(), "File:", path.c_str(),
                  kMsgWaveformNotFound, path.c_str());
    return kErrAlreadyReported;
  }
  // The load goes on after this message. It takes at least three rows read and two missing: 98 of
  // 100 is reported, 99 of 100 is not. A single value is left out because its read stops at the
  // first match.
  if (!data.singleValue && data.read >= 3 && data.declared - data.read >= 2)
    ReportMessage(&context, 0, "NMME", static_cast<DrawingItem*>(source.part), "X Expression",
                  request.mainX.c_str(), "Expression", request.label.c_str(), kMsgWaveformShort, path.c_str(),
                  data.read, data.declared);
  const int kind = context.analysisKind;
  if ((kind == kAnalysisTransient || kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion) &&
      !data.mainXMatched && data.hasXColumn)
    ReportMessage(&context, 0, "NE", static_cast<DrawingItem*>(source.part), kMsgWaveformOtherVariable,
                  path.c_str());
  // The arrays are moved, not copied; afterwards mainX has pointCount entries and y twice that,
  // also for a single value.
  source.mainX = std::move(data.mainX);
  source.y = std::move(data.y);
  source.pointCount = data.count;
  source.singleValue = data.singleValue;
  return 0;
}

}  // namespace orvx
