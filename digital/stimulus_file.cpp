// Stimulus files of FSTIM parts: a header of signal names (with HEX and
// OCT groups and a TIMESCALE), an empty line, then one timed value a line.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "digital/stimulus.h"
#include "digital/stimulus_internal.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"

namespace orvx {

namespace {

// Reads a stimulus file into one generator of the context's table. ReadStimulusFile works out the
// repeat count, adds the generator, finds and opens the file and hands it to StimulusFileReader.
// The reader collects signal names and the format from the header, maps the part's pins to signals
// at the first empty line, and then turns each data line into a timed command. A repeat count
// other than 1 wraps these commands in a REPEAT and ENDREPEAT pair. On failure the generator stays
// in the table, partly filled, until the table is cleared.
constexpr int kMsgMissingParenthesis = 11901, kMsgGroupShort = 13252, kMsgAfterTimescale = 13253;
constexpr int kMsgValueLength = 13254, kMsgSignalMissing = 13255, kMsgTooManySignals = 13256;
constexpr int kMsgTimescaleEquals = 13257, kMsgNoData = 13258, kMsgLineTooLong = 13259;
constexpr int kMsgNotATime = 11905, kMsgRepeatCount = 13197, kMsgFileNotFound = 15952, kMsgBadName = 10897;
constexpr int kReadEnd = 15007;

// Fields of a line: blanks and commas separate, '=', '(' and ')' stand alone.
std::vector<std::string> ReadStimulusFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == ',' || c == '\t') {
      ++i;
    } else if (c == '=' || c == '(' || c == ')') {
      fields.emplace_back(1, c);
      ++i;
    } else {
      const std::size_t start = i;
      while (i < line.size() && !std::strchr(" ,\t=()", line[i])) ++i;
      fields.emplace_back(line.substr(start, i - start));
    }
  }
  return fields;
}

// Good for one file. Its fileName must be set before Read, since messages quote it; the caller
// looks at the counters afterwards to tell whether the file held data.
class StimulusFileReader {
 public:
  StimulusFileReader(CThread& context, DrawingItem* part, StimulusGenerator& g, int index)
      : t_(context), part_(part), g_(g), index_(index) {}

  int Read(CTextFile& file, const std::vector<std::string>& pinNodeNames, std::string_view signalNames) {
    // The spare room beyond the limit lets a text of 501 characters be held and recognized as too
    // long.
    std::string buffer(kMaxStimFileLine + 3, '\0');
    bool header = true;
    for (;;) {
      const int rc = file.ReadLine(buffer.data(), static_cast<int>(buffer.size()), 0);
      if (rc == kReadEnd) break;
      if (rc) return FileError(rc, "");
      ++line_;
      std::string text(buffer.c_str());
      while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
      // A longer line would be cut and its tail read as a line of its own.
      if (text.size() > static_cast<std::size_t>(kMaxStimFileLine))
        return FileError(kMsgLineTooLong, kMaxStimFileLine);
      // Keywords and hexadecimal digits are matched in upper case. Header names become upper case
      // too, and MapPins compares them exactly with the names it is given.
      text = str_upper_copy(text);
      // The comment is cut before trimming, so blanks in front of it go as well. A line holding
      // only a comment thus becomes empty, and in the header it counts as the separating line.
      if (std::size_t cut = text.find_first_of(";*"); cut != std::string::npos) text.resize(cut);
      text = std::string(str_trim_blanks(text));
      if (header) {
        if (text.empty()) {
          // The first empty line ends the header for good; later ones are skipped. Pins are mapped
          // here because all signal names are now known.
          header = false;
          if (int code = MapPins(pinNodeNames, signalNames)) return code;
          continue;
        }
        if (int code = HeaderLine(text)) return code;
      } else if (!text.empty()) {
        if (int code = DataLine(text)) return code;
      }
    }
    return 0;
  }

  std::vector<std::string> names;  // header signals in value order
  int line_ = 0;
  std::string fileName;

 private:
  template <class... A>
  int FileError(int message, A&&... values) {
    // line_ is the line last read, so messages point at the line being parsed.
    const std::string lineText = std::to_string(line_);
    ReportMessage(&t_, 0, "dNMME", static_cast<CMDIView*>(nullptr), part_, "File:", fileName.c_str(),
                  "Line:", lineText.c_str(), message, std::forward<A>(values)...);
    SetErrorLocation(t_, part_);
    return kErrAlreadyReported;
  }

  int Evaluate(const std::string& text, double* value) {
    std::string error;
    *value = EvaluateTextWithResult(text.c_str(), &error, &t_, 0);
    if (!error.empty()) {
      const std::string lineText = std::to_string(line_);
      // The evaluator's text is passed through "%s" so that percent signs in it stay literal.
      ReportMessage(&t_, 0, "dNMMF", static_cast<CMDIView*>(nullptr), part_, "File:", fileName.c_str(),
                    "Line:", lineText.c_str(), "%s", error.c_str());
      SetErrorLocation(t_, part_);
      return kErrAlreadyReported;
    }
    return 0;
  }

  // A name's position in the list is its bit position in the expanded value, so names must be
  // added in file order.
  int AddName(const std::string& name) {
    if (static_cast<int>(names.size()) >= kMaxFileStimSignals)
      return FileError(kMsgTooManySignals, kMaxFileStimSignals);
    if (CheckSymbolName(t_, name.c_str(), 1, kSymbolCheckCharacters | kSymbolSkipBuiltins, part_))
      return FileError(kMsgBadName, name.c_str());
    names.push_back(name);
    return 0;
  }

  // Signals may be spread over several header lines, each adding to the same names and format.
  // TIMESCALE is recognized only as the first field of a line and leaves the format alone.
  int HeaderLine(const std::string& text) {
    const std::vector<std::string> f = ReadStimulusFields(text);
    if (!f.empty() && f[0] == "TIMESCALE") {
      if (f.size() < 2 || f[1] != "=") return FileError(kMsgTimescaleEquals);
      if (f.size() > 3) return FileError(kMsgAfterTimescale);
      return Evaluate(f.size() > 2 ? f[2] : std::string(), &timeScale_);
    }
    // Each group adds as many names as its format digit says, which keeps the number of names
    // equal to the width of the format. "HEX(A3 A2 A1 A0) CLK" gives five names and the format
    // "41".
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (f[i] == "HEX" || f[i] == "OCT") {
        const bool hex = f[i] == "HEX";
        const std::size_t size = hex ? 4 : 3;
        if (i + 1 >= f.size() || f[i + 1] != "(") return FileError(kMsgMissingParenthesis, "(", f[i].c_str());
        for (std::size_t k = 0; k < size; ++k) {
          const std::size_t at = i + 2 + k;
          // Both the end of the line and an early ")" mean too few names in the group.
          if (at >= f.size() || f[at] == ")") return FileError(kMsgGroupShort, hex ? "HEX" : "OCT");
          if (int rc = AddName(f[at])) return rc;
        }
        // A name too many stands where the parenthesis belongs and is reported as a missing ")".
        if (i + 2 + size >= f.size() || f[i + 2 + size] != ")")
          return FileError(kMsgMissingParenthesis, ")", f[i].c_str());
        g_.format += hex ? '4' : '3';
        // Moves to the closing parenthesis, and the loop's own step goes past it: a HEX at field 0
        // ends at 6, so reading resumes at 7.
        i += 2 + size;
      } else {
        if (int rc = AddName(f[i])) return rc;
        g_.format += '1';
      }
    }
    return 0;
  }

  // Finds each pin's signal by name. With names A3 A2 A1 A0 CLK and pins CLK and A0, pinBit
  // becomes 4 and 3. File signals that no pin uses are allowed.
  int MapPins(const std::vector<std::string>& pinNodeNames, std::string_view signalNames) {
    g_.width = static_cast<int>(names.size());
    const std::vector<std::string> given = ReadStimulusFields(signalNames);
    g_.pinBit.clear();
    for (std::size_t j = 0; j < pinNodeNames.size(); ++j) {
      // The part's own list replaces node names by position; pins beyond its end fall back to
      // their node names.
      const std::string& name = j < given.size() ? given[j] : pinNodeNames[j];
      int bit = -1;
      // Stops at the first match, so of two equal header names the earlier one drives the pin.
      for (std::size_t k = 0; k < names.size() && bit < 0; ++k)
        if (names[k] == name) bit = static_cast<int>(k);
      if (bit < 0) return FileError(kMsgSignalMissing, name.c_str(), fileName.c_str());
      g_.pinBit.push_back(bit);
    }
    mapped_ = true;
    return 0;
  }

  // The time ends at the first blank, comma or tab, so an expression in it must be written without
  // them. The remainder of the line is the value.
  int DataLine(const std::string& text) {
    std::size_t end = text.find_first_of(" ,\t");
    std::string timeText = text.substr(0, end);
    std::string rest = end == std::string::npos ? std::string() : text.substr(end);
    StimulusCommand command;
    command.flags = kStimAbsolute;
    if (!timeText.empty() && timeText[0] == '+') {
      command.flags = kStimRelative;
      timeText.erase(0, 1);
      if (timeText.empty()) {  // "+ 10ns": the time is the next field
        const std::size_t from = rest.find_first_not_of(" ,\t");
        if (from != std::string::npos) {
          const std::size_t to = rest.find_first_of(" ,\t", from);
          timeText = rest.substr(from, to == std::string::npos ? std::string::npos : to - from);
          rest = to == std::string::npos ? std::string() : rest.substr(to);
        }
      }
    }
    double time = 0;
    if (int rc = Evaluate(timeText, &time)) return rc;
    // The scale applies to relative and absolute times alike: "+5" under TIMESCALE=2 is a step of
    // 10. The product is tested because scaling can overflow.
    command.time = time * timeScale_;
    if (!std::isfinite(command.time)) return FileError(kMsgNotATime, timeText.c_str());
    std::string value;
    // Separators inside the value only group its digits: "A 1" becomes "A1", which format "41"
    // expands to "10101".
    for (char c : rest)
      if (c != ' ' && c != ',' && c != '\t') value += c;
    // Length is tested first to give a message with file and line. RND is exempt, as its length is
    // unrelated to the format; the check below replaces it.
    if (value != "RND" && value.size() != g_.format.size()) return FileError(kMsgValueLength, value.c_str());
    if (!CheckStimulusValue(t_, value, index_, part_)) return kErrAlreadyReported;
    // Also catches the question marks that RND was just turned into.
    if (value.find('?') != std::string::npos) t_.randomStimulus = 1;
    command.value = ExpandStimulusValue(value, g_.format);
    g_.commands.push_back(std::move(command));
    ++dataCommands_;
    return 0;
  }

 public:
  // Counted apart from the generator's commands, which may already hold an opening REPEAT.
  int dataCommands_ = 0;
  // Stays false when the file ends before an empty line closes the header.
  bool mapped_ = false;

 private:
  CThread& t_;
  DrawingItem* part_;
  StimulusGenerator& g_;
  int index_;
  // Stays 1 unless the header sets it, so times are then plain seconds.
  double timeScale_ = 1;
};

}  // namespace

// Returns 0 only for a regular file. The name is passed to the search and then tested as the path,
// and callers open it afterwards.
int FindDataFile(std::string& name, std::vector<std::string>* tried) {
  int found = FindFileInPaths(name, kPathData, nullptr, tried);
  std::error_code missing;
  // The overloads with an error code keep file system failures from throwing.
  if (!found && !std::filesystem::is_regular_file(name, missing)) {
    // Found, but a folder or a device is no stimulus file: say which, not
    // that the name was never found.
    std::error_code absent;
    found = std::filesystem::exists(name, absent) ? RegularFileError(name) : kMsgFileNotFound;
    // Keeps the result nonzero even if the second look finds nothing wrong with the file.
    if (!found) found = kMsgFileNotFound;
  }
  return found;
}

int ReadStimulusFile(CThread& context, DrawingItem* component, const std::vector<std::string>& pinNodeNames,
                     std::string_view fileName, std::string_view signalNames) {
  try {
    // The repeat count of the whole file.
    int repeat = 1;
    if (const AttributeNode* a = FindAttribute(component, LookupAttributeIndex("REPEAT"));
        a && a->value && *a->value) {
      const std::string text = std::string(str_trim_blanks(a->value));
      if (str_equal_nocase(text, "FOREVER")) {
        repeat = -1;
      } else {
        std::string error;
        const double v = EvaluateTextWithResult(text.c_str(), &error, &context, 0);
        if (!error.empty()) return ReportStimulusText(context, component, error);
        // Counts below -1 would never run out.
        if (!(v > -1.5 && v < 1e9))
          return ReportStimulusError(context, component, kMsgRepeatCount, text.c_str());
        // The open bound at -1.5 matters because lround rounds halves away from zero: -1.4 becomes
        // -1, but -1.5 would become -2.
        repeat = static_cast<int>(std::lround(v));
      }
    }
    StimulusTable& table = StimulusGeneratorsOf(context);
    const int index = static_cast<int>(table.generators.size());
    // From here on the generator stays counted, so it is freed with the others.
    table.generators.emplace_back();
    StimulusGenerator& g = table.generators.back();
    g.component = component;
    // A single pass needs no loop. Otherwise the REPEAT must come before any data command, so that
    // it takes index 0.
    if (repeat != 1) {
      StimulusCommand open;
      open.flags = kStimRepeat;
      open.count = repeat;
      g.commands.push_back(open);
    }

    std::string path(fileName);
    std::vector<std::string> tried;
    if (const int found = FindDataFile(path, &tried)) {
      // Three reports: a path that exists but is no regular file, a name found in none of the
      // folders, and no name at all.
      if (!fileName.empty() && found != kMsgFileNotFound) {
        ReportMessage(&context, 0, "dNME", static_cast<CMDIView*>(nullptr), component, "File:", path.c_str(),
                      found, path.c_str());
      } else if (!fileName.empty()) {
        std::string folders;
        for (const std::string& folder : tried) folders += (folders.empty() ? "" : "; ") + folder;
        const std::string name(fileName);
        ReportMessage(&context, 0, "dNME", static_cast<CMDIView*>(nullptr), component,
                      "Folders searched:", folders.c_str(), kMsgFileNotFound, name.c_str());
      } else {
        ReportMessage(&context, 0, "dNE", static_cast<CMDIView*>(nullptr), component, found, "");
      }
      SetErrorLocation(context, component);
      return kErrAlreadyReported;
    }
    CTextFile file;
    if (const int rc = file.OpenSourceDefault(path.c_str(), kLoadWithTrailer)) {
      ReportMessage(&context, 0, "dNE", static_cast<CMDIView*>(nullptr), component, rc, path.c_str());
      SetErrorLocation(context, component);
      return kErrAlreadyReported;
    }
    g.fileName = path;
    StimulusFileReader reader(context, component, g, index);
    reader.fileName = path;
    int code = reader.Read(file, pinNodeNames, signalNames);
    // Closed before the result is looked at, so a failed read closes it too.
    file.Close();
    if (code) return code;
    // Covers a file without data lines and one whose header never ended.
    if (reader.dataCommands_ == 0 || !reader.mapped_) {
      const std::string lineText = std::to_string(reader.line_);
      ReportMessage(&context, 0, "dNMME", static_cast<CMDIView*>(nullptr), component, "File:", path.c_str(),
                    "Line:", lineText.c_str(), kMsgNoData);
      SetErrorLocation(context, component);
      return kErrAlreadyReported;
    }
    if (repeat != 1) {
      StimulusCommand close;
      close.flags = kStimEndRepeat;
      close.target = 0;
      // The size before the push is the index ENDREPEAT will get. With three data lines, REPEAT is
      // at 0, the data at 1 to 3 and ENDREPEAT at 4, and each points to the other.
      g.commands.front().target = static_cast<int>(g.commands.size());
      g.commands.push_back(close);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    SetErrorLocation(context, component);
    return kErrOutOfMemory;
  }
}

}  // namespace orvx
