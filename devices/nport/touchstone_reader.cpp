#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

#include "circuit/drawing_item.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "devices/nport/nport.h"

namespace orvx {
namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\x1a' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A data line begins (after blanks) with a digit, or a point and a digit.
bool BeginsLikeData(std::string_view s) {
  s = TrimBlanks(s);
  if (s.empty()) return false;
  if (std::isdigit(static_cast<unsigned char>(s[0]))) return true;
  return s[0] == '.' && s.size() > 1 && std::isdigit(static_cast<unsigned char>(s[1]));
}

std::string Format(const char* format, std::string_view a) {
  std::string text(format);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, a);
  return text;
}

// The lines of a text, each cut at '!' (LF or CR LF ends).
class LineSource {
 public:
  explicit LineSource(std::string_view text) : text_(text) {}
  bool Next(std::string_view* line) {
    if (at_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view l = text_.substr(at_, end - at_);
    at_ = end + 1;
    ++number_;
    const std::size_t bang = l.find('!');
    if (bang != std::string_view::npos) l = l.substr(0, bang);
    *line = l;
    return true;
  }
  int Number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int number_ = 0;
};

// The numbers of a line, one at a time.
class Fields {
 public:
  explicit Fields(std::string_view line) : rest_(line) {}
  // 1 a number, 0 the line is used up, -1 a field that is no number (in *bad).
  int Next(double* value, std::string_view* bad) {
    while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
    if (rest_.empty()) return 0;
    std::size_t n = 0;
    while (n < rest_.size() && !IsBlank(rest_[n])) ++n;
    std::string_view field = rest_.substr(0, n);
    rest_.remove_prefix(n);
    const char* first = field.data();
    if (!field.empty() && field.front() == '+') ++first;  // from_chars takes no plus sign
    const auto [end, ec] = std::from_chars(first, field.data() + field.size(), *value);
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(*value)) {
      *bad = field;
      return -1;
    }
    return 1;
  }

 private:
  std::string_view rest_;
};

bool MatchItem(std::string_view s, std::size_t at, std::string_view word) {
  if (s.substr(at, word.size()) != word) return false;
  const std::size_t after = at + word.size();
  return after >= s.size() || s[after] == ' ' || s[after] == '\t';
}

// The option line's items in any order; false for anything else.
bool ParseOptions(std::string_view line, TouchstoneData& data) {
  std::string upper(line.substr(1));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string_view s(upper);
  static constexpr struct {
    const char* name;
    double multiplier;
  } kUnits[] = {{"HZ", 1}, {"KHZ", 1e3}, {"MHZ", 1e6}, {"GHZ", 1e9}, {"THZ", 1e12}};
  static constexpr struct {
    const char* name;
    TouchstoneFormat format;
  } kFormats[] = {{"MA", TouchstoneFormat::MA}, {"DB", TouchstoneFormat::DB}, {"RI", TouchstoneFormat::RI}};
  std::size_t at = 0;
  for (;;) {
    while (at < s.size() && IsBlank(s[at])) ++at;
    if (at >= s.size()) return true;
    bool matched = false;
    for (const auto& u : kUnits)
      if (!matched && MatchItem(s, at, u.name)) {
        data.frequencyUnit = u.multiplier;
        at += std::string_view(u.name).size();
        matched = true;
      }
    for (char letter : std::string_view("SYZHGAT"))
      if (!matched && MatchItem(s, at, std::string_view(&letter, 1))) {
        data.typeLetter = letter;
        ++at;
        matched = true;
      }
    for (const auto& f : kFormats)
      if (!matched && MatchItem(s, at, f.name)) {
        data.dataFormat = f.format;
        at += 2;
        matched = true;
      }
    if (!matched && s[at] == 'R') {
      std::size_t p = at + 1;
      while (p < s.size() && IsBlank(s[p])) ++p;
      const std::size_t begin = p;
      while (p < s.size() && p - begin < 100 &&
             (std::isdigit(static_cast<unsigned char>(s[p])) || s[p] == '+' || s[p] == '-' || s[p] == '.' ||
              s[p] == 'E'))
        ++p;
      const std::size_t length = p - begin;
      if (length == 0 || length > 99 || (p < s.size() && !IsBlank(s[p]))) return false;
      double r = 0;
      Fields number(s.substr(begin, length));
      std::string_view bad;
      // A reference that is not positive would make the S-parameter
      // conversions divide by zero.
      if (number.Next(&r, &bad) != 1 || !(r > 0)) return false;
      data.referenceResistance = r;
      at = p;
      matched = true;
    }
    if (!matched) return false;
  }
}

}  // namespace

ComplexValue DbToComplex(double dB, double degrees) {
  const double magnitude = std::pow(10.0, dB / 20);
  return {magnitude * std::cos(degrees * kDegrees), magnitude * std::sin(degrees * kDegrees)};
}

void ComplexToDbDeg(const ComplexValue& z, double* dB, double* degrees) {
  const double magnitude = std::hypot(z.re, z.im);
  *dB = magnitude == 0 ? -1000 : 20 * std::log10(magnitude);
  *degrees = magnitude == 0 ? 0 : std::atan2(z.im, z.re) / kDegrees;
}

ComplexValue PairToComplex(TouchstoneFormat format, double a, double b) {
  switch (format) {
    case TouchstoneFormat::RI:
      return {a, b};
    case TouchstoneFormat::DB:
      return DbToComplex(a, b);
    case TouchstoneFormat::MA:
      break;
  }
  return {a * std::cos(b * kDegrees), a * std::sin(b * kDegrees)};
}

int TouchstonePortCount(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot + 2 >= fileName.size()) return 0;
  int count = 0;
  std::size_t p = dot + 2;
  for (; p < fileName.size() && std::isdigit(static_cast<unsigned char>(fileName[p])); ++p) {
    count = count * 10 + (fileName[p] - '0');
    if (count > kMaxTouchstonePorts) return 0;
  }
  return p > dot + 2 && count >= 1 ? count : 0;
}

int ParseTouchstoneText(std::string_view text, int portCount, std::string_view fileName, TouchstoneData& data,
                        TouchstoneError& error) {
  data = TouchstoneData{};
  const auto fail = [&](std::string message, int line) {
    error.text = std::move(message);
    error.line = line;
    data.points.clear();
    return kErrAlreadyReported;
  };
  if (portCount < 1 || portCount > kMaxTouchstonePorts) return fail(kTouchstoneWrongPorts, 0);
  const std::size_t cells = static_cast<std::size_t>(portCount) * static_cast<std::size_t>(portCount);

  LineSource lines(text);
  std::string_view line;
  bool inTable = false;
  double previous = 0;
  const auto outOfMemory = [&] {
    data.points.clear();
    return kErrOutOfMemory;
  };
  const auto notNumber = [&](std::string_view field, int at) {
    return fail("'" + std::string(field) + "' is not a number.", at);
  };
  while (lines.Next(&line)) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty()) continue;
    if (!inTable && trimmed.front() == '#') {
      data.optionLine = std::string(trimmed);
      if (!ParseOptions(trimmed, data))
        return fail(Format(kTouchstoneIllegalFormat, trimmed), lines.Number());
      if (portCount > 2 && std::string_view("AGHT").find(data.typeLetter) != std::string_view::npos)
        return fail(kTouchstoneTypeForPorts, lines.Number());
      continue;
    }
    if (!BeginsLikeData(trimmed)) {
      if (inTable) break;  // the table ends
      continue;
    }
    const int lineNumber = lines.Number();
    Fields fields(trimmed);
    double value = 0;
    std::string_view bad;
    if (fields.Next(&value, &bad) != 1) return notNumber(bad, lineNumber);
    double frequency = value * data.frequencyUnit;
    if (!std::isfinite(frequency)) return notNumber(bad, lineNumber);
    // A frequency not above the last one ends the table (so 2-port noise
    // data after the parameters is not read).
    if (inTable && !(frequency > previous)) break;
    inTable = true;
    previous = frequency;
    if (frequency == 0) frequency = 1e-9;
    NPortPoint point;
    try {
      point.frequency = frequency;
      point.matrix.assign(cells, ComplexValue{});
    } catch (const std::bad_alloc&) {
      return outOfMemory();
    }
    if (portCount == 2) {
      // 11, 21, 12, 22 on the frequency's line.
      static constexpr int kCell[4] = {0, 2, 1, 3};
      for (int k = 0; k < 4; ++k) {
        double pair[2];
        for (double& v : pair) {
          const int got = fields.Next(&v, &bad);
          if (got < 0) return notNumber(bad, lineNumber);
          if (got == 0) return fail("A two-port line needs 8 values after the frequency.", lineNumber);
        }
        point.matrix[kCell[k]] = PairToComplex(data.dataFormat, pair[0], pair[1]);
      }
    } else {
      // Row by row, continuing on the next lines; blank lines are passed
      // over and the end of the file ends the point.
      std::size_t cell = 0;
      int half = 0;
      double pair[2] = {0, 0};
      int at = lineNumber;
      bool more = true;
      while (cell < cells && more) {
        const int got = fields.Next(&pair[half], &bad);
        if (got < 0) return notNumber(bad, at);
        if (got == 0) {
          std::string_view next;
          if (!(more = lines.Next(&next))) break;
          fields = Fields(next);
          at = lines.Number();
          continue;
        }
        if (++half == 2) {
          point.matrix[cell++] = PairToComplex(data.dataFormat, pair[0], pair[1]);
          half = 0;
        }
      }
    }
    try {
      // At least 100 points more, and geometric, so a long table is not
      // copied over and over.
      if (data.points.size() == data.points.capacity())
        data.points.reserve(std::max(data.points.size() + 100, data.points.size() * 3 / 2));
      data.points.push_back(std::move(point));
    } catch (const std::bad_alloc&) {
      return outOfMemory();
    }
  }
  if (data.points.empty()) return fail(Format(kTouchstoneNoTable, fileName), 0);
  return 0;
}

int ReadTouchstoneFile(CThread* context, CNPortDevice& device, DrawingItem* part,
                       std::vector<NPortPoint>* outPoints, std::string* optionLine) {
  std::vector<NPortPoint>& points = outPoints ? *outPoints : device.points;
  points.clear();
  const auto report = [&](const std::string& text, int line) {
    if (line > 0)
      ReportPartText(context, 0, part, "%s\nFile: %s, line %d", text.c_str(), device.fileName.c_str(), line);
    else
      ReportPartText(context, 0, part, "%s\nFile: %s", text.c_str(), device.fileName.c_str());
    return kErrAlreadyReported;
  };
  // A folder, a device or a pipe is refused before it is opened: opening a
  // pipe waits for a writer, and a device may never end.
  if (RegularFileError(device.fileName) == kErrNotRegularFile)
    return report("The file is not a regular file: a device, a pipe or a socket is not read.", 0);
  std::FILE* file = RegularFileError(device.fileName) ? nullptr : std::fopen(device.fileName.c_str(), "rb");
  if (!file) return report("The file cannot be opened.", 0);
  std::string text;
  char buffer[65536];
  std::size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (text.size() + n > kMaxTouchstoneBytes) {
      tooLarge = true;
      break;
    }
    text.append(buffer, n);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return report("The file cannot be read.", 0);
  if (tooLarge) return report("The file is larger than 64 MB.", 0);

  TouchstoneData data;
  TouchstoneError error;
  const int code = ParseTouchstoneText(text, device.portCount, device.fileName, data, error);
  if (code == kErrOutOfMemory) {
    ReportErrorCode(kErrOutOfMemory);
    return kErrOutOfMemory;
  }
  if (code) return report(error.text, error.line);
  device.typeLetter = data.typeLetter;
  device.frequencyUnit = data.frequencyUnit;
  device.referenceResistance = data.referenceResistance;
  device.dataFormat = data.dataFormat;
  if (optionLine) *optionLine = data.optionLine;
  points = std::move(data.points);
  return 0;
}

}  // namespace orvx
