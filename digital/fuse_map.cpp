// Fuse maps of programmable-logic parts: a JEDEC file (fields F, QF, L, K
// between '*') or a DATA text of binary, octal or hexadecimal digits.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "digital/digital_types.h"
#include "digital/primitive_texts.h"
#include "digital/stimulus.h"
#include "digital/stimulus_internal.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"

namespace orvx {

namespace {

constexpr int kMsgNoRadix = 13234, kMsgFuseDigit = 13235, kMsgFuseBeforeCount = 13236;
constexpr int kMsgDefaultValue = 13237, kMsgNoAddress = 13238, kMsgCountTwice = 13239;
constexpr int kMsgFuseBeyond = 13240, kMsgFuseNoValue = 13241, kMsgNoFuseData = 13242;
constexpr int kMsgNegativeAddress = 13249, kMsgCountRange = 13251;
constexpr int kMsgFileNotFound = 15952;
// A fuse map holds at most this many fuses: a larger QF is no device a
// definition can describe and would only drive the allocation.
constexpr long long kMaxFuses = 1LL << 24;
// Marks a fuse that neither an F default nor an L or K field has set. Stored fuses are 0 or 1, so
// Read finds the gaps by testing for values above 1.
constexpr std::uint8_t kNoValue = 2;

// Reads one JEDEC text into a FuseMap. The reader views the text without copying it, so the text
// must outlive the reader. Count, default and position carry over from field to field, so one
// reader serves one Read.
class JedecReader {
 public:
  JedecReader(CThread& t, DrawingItem* part, std::string_view text, const std::string& fileName)
      : t_(t), part_(part), s_(text), file_(fileName) {}

  template <class... A>
  int Fail(int message, A&&... values) {
    // The line is counted up to p_, which stays at the start of the current field until that field
    // is accepted. An error deep inside a long L field is therefore reported at the line where the
    // field begins.
    int line = 1;
    for (std::size_t i = 0; i < p_ && i < s_.size(); ++i) line += s_[i] == '\n';
    const std::string lineText = std::to_string(line);
    ReportMessage(&t_, 0, "dNMME", static_cast<CMDIView*>(nullptr), part_, "File:", file_.c_str(),
                  "Line:", lineText.c_str(), message, std::forward<A>(values)...);
    SetErrorLocation(t_, part_);
    return kErrAlreadyReported;
  }

  int Read(FuseMap& map) {
    std::size_t star = s_.find('*');
    if (star == std::string_view::npos) return Fail(kMsgNoFuseData);
    // Text before the first '*' is a header and is not parsed.
    p_ = star + 1;
    for (;;) {
      while (p_ < s_.size() && !std::isalpha(static_cast<unsigned char>(s_[p_]))) ++p_;
      if (p_ >= s_.size()) break;
      const std::size_t end = s_.find('*', p_);
      if (end == std::string_view::npos) break;  // a field without its '*' ends the reading
      const std::string_view field = s_.substr(p_, end - p_);
      if (int rc = Field(field, map)) return rc;
      p_ = end + 1;
    }
    // created_ is set by the first L or K field, so a file with a count but no fuse data fails
    // here.
    if (!created_) return Fail(kMsgNoFuseData);
    // Without an F field, fuses that no L or K field reached still hold kNoValue; the first of
    // them is reported by its number.
    for (std::size_t k = 0; k < map.fuses.size(); ++k)
      if (map.fuses[k] > 1) return Fail(kMsgFuseNoValue, static_cast<long long>(k));
    map.fromJedec = true;
    map.fileName = file_;
    return 0;
  }

 private:
  // Read passes a field that starts with a letter, so f[0] exists. Fields other than F, QF, L and
  // K are accepted and ignored.
  int Field(std::string_view f, FuseMap& map) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
    if (letter == 'F') {
      const char digit = f.size() > 1 ? f[1] : 0;
      if (digit != '0' && digit != '1') return Fail(kMsgDefaultValue);
      defaultFuse_ = digit == '0' ? 1 : 0;  // JEDEC '0' connects
      return 0;
    }
    if (letter == 'Q' && f.size() > 1 && std::toupper(static_cast<unsigned char>(f[1])) == 'F') {
      if (counted_) return Fail(kMsgCountTwice);
      // strtoll needs a terminated string, which a view into the text is not. A number too large
      // for long long comes back as the largest one and so fails the range test.
      const std::string digits(f.substr(2));
      char* stop = nullptr;
      const long long n = std::strtoll(digits.c_str(), &stop, 10);
      if (stop == digits.c_str() || n < 0 || n > kMaxFuses) return Fail(kMsgCountRange, digits.c_str());
      count_ = n;
      counted_ = true;
      return 0;
    }
    if (letter == 'L' || letter == 'K') return Fuses(f, letter == 'K', map);
    return 0;
  }

  // The decimal address names the first fuse, and the digits after it fill consecutive fuses. In
  // an L field a blank must part the two: "L0010" is read wholly as address 10 and sets nothing.
  int Fuses(std::string_view f, bool hex, FuseMap& map) {
    if (!counted_) return Fail(kMsgFuseBeforeCount);
    if (!created_) {
      // The default is applied once, here, so an F field has effect only if it comes before the
      // first L or K field.
      map.fuses.assign(static_cast<std::size_t>(count_), defaultFuse_);
      created_ = true;
    }
    std::size_t i = 1;
    const bool negative = i < f.size() && f[i] == '-';
    if (negative) ++i;
    const std::size_t start = i;
    long long address = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
      address = address * 10 + (f[i] - '0');
      if (address > kMaxFuses) address = kMaxFuses;  // beyond any count; no overflow
      ++i;
    }
    // Testing for digits first makes "L-" a missing address and "L-5" a negative one.
    if (i == start) return Fail(kMsgNoAddress);
    if (negative) return Fail(kMsgNegativeAddress);
    auto set = [&](char digit) {
      if (digit != '0' && digit != '1') return Fail(kMsgFuseDigit, std::string(1, digit).c_str());
      // The address moves on with each digit: with QF8, "L6 011" sets fuse 6 to 1 and fuse 7 to 0,
      // then fails at fuse 8.
      if (address >= count_) return Fail(kMsgFuseBeyond, address);
      map.fuses[static_cast<std::size_t>(address++)] = digit == '0' ? 1 : 0;
      return 0;
    };
    for (; i < f.size(); ++i) {
      const char c = f[i];
      if (std::isspace(static_cast<unsigned char>(c))) continue;
      if (!hex) {
        if (int rc = set(c)) return rc;
        continue;
      }
      const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const int v = std::isdigit(static_cast<unsigned char>(u)) ? u - '0'
                    : (u >= 'A' && u <= 'F')                    ? u - 'A' + 10
                                                                : -1;
      if (v < 0) return Fail(kMsgFuseDigit, std::string(1, c).c_str());
      // The high bit comes first: "K0 A" is 1010 and sets fuses 0 to 3 to 0, 1, 0, 1.
      for (int b = 3; b >= 0; --b)
        if (int rc = set(((v >> b) & 1) ? '1' : '0')) return rc;
    }
    return 0;
  }

  CThread& t_;
  DrawingItem* part_;
  std::string_view s_;
  std::string file_;
  std::size_t p_ = 0;
  long long count_ = 0;
  bool counted_ = false, created_ = false;
  std::uint8_t defaultFuse_ = kNoValue;
};

}  // namespace

int FuseCount(int componentType, int inputs, int outputs) {
  // Widened before multiplying, so large pin counts do not wrap in int. 10 inputs and 8 outputs
  // give 80, or 160 for a doubled type; -1 stands for a total out of range.
  const long long n = static_cast<long long>(inputs) * outputs;
  const bool doubled = componentType >= kTypePlandc && componentType <= kTypePlnxorc;
  const long long total = doubled ? 2 * n : n;
  return total < 0 || total > kMaxFuses ? -1 : static_cast<int>(total);
}

int ReadFuseData(CThread& context, DrawingItem* part, std::string_view data, int fuseCount, FuseMap& map) {
  // A count of -1 from FuseCount gives an empty map. Fuses the data does not reach stay 0.
  map.fuses.assign(static_cast<std::size_t>(fuseCount > 0 ? fuseCount : 0), 0);
  map.fromJedec = false;
  std::size_t i = 0;
  while (i < data.size() &&
         (std::isspace(static_cast<unsigned char>(data[i])) || data[i] == '(' || data[i] == '{'))
    ++i;
  // Blank data is no error: it leaves the all-zero map.
  if (i >= data.size()) return 0;
  auto fail = [&](int message, const std::string& value) {
    ReportMessage(&context, 0, "dNE", static_cast<CMDIView*>(nullptr), part, message, value.c_str());
    SetErrorLocation(context, part);
    return kErrAlreadyReported;
  };
  const char radix = static_cast<char>(std::toupper(static_cast<unsigned char>(data[i])));
  // The character is the number of bits per digit and is repeated for each digit below: "X$3A$"
  // passes "3A" together with "44".
  const char digit = radix == 'B' ? '1' : radix == 'O' ? '3' : radix == 'X' ? '4' : 0;
  if (!digit) return fail(kMsgNoRadix, "");
  const std::size_t open = data.find('$', i);
  std::string digits;
  if (open != std::string_view::npos) {
    // Without a closing '$' the digits run to the end of the text.
    std::size_t close = data.find('$', open + 1);
    if (close == std::string_view::npos) close = data.size();
    for (std::size_t k = open + 1; k < close; ++k)
      if (!std::isspace(static_cast<unsigned char>(data[k])))
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(data[k])));
  }
  const std::string bits = ExpandStimulusValue(digits, std::string(digits.size(), digit));
  for (std::size_t k = 0; k < bits.size(); ++k) {
    if (bits[k] != '0' && bits[k] != '1') return fail(kMsgFuseDigit, std::string(1, bits[k]));
    // Here '1' stores 1, the opposite of a JEDEC field, where '0' stores 1. Bits past the map are
    // checked but not kept.
    if (k < map.fuses.size()) map.fuses[k] = bits[k] == '1' ? 1 : 0;
  }
  return 0;
}

int ReadJedecText(CThread& context, DrawingItem* part, std::string_view text, const std::string& fileName,
                  FuseMap& map) {
  try {
    JedecReader reader(context, part, text, fileName);
    return reader.Read(map);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// The map is built aside and handed to GateObject last, so a failed read leaves the gate's former
// object in place. A file name takes precedence over DATA.
int ReadFuseMap(DigitalNetwork& network, DrawingItem* part, int gate, int fuseCount) {
  CThread& t = network.context;
  try {
    auto map = std::make_shared<FuseMap>();
    std::string file = GetAttributeText(part, kAttrIdFile);
    std::erase(file, '"');
    int rc = 0;
    if (file.empty()) {
      rc = ReadFuseData(t, part, GetAttributeText(part, LookupAttributeIndex("DATA")), fuseCount, *map);
    } else {
      std::string path = file;
      int found = FindDataFile(path);
      std::ifstream in;
      // A folder, a device or a pipe is refused by name before it is opened.
      if (!found) found = RegularFileError(path);
      if (!found) {
        in.open(path, std::ios::binary);
        if (!in) found = kMsgFileNotFound;
      }
      if (found) {
        ReportMessage(&t, 0, "dE", static_cast<CMDIView*>(nullptr), found, file.c_str());
        SetErrorLocation(t, part);
        return kErrAlreadyReported;
      }
      std::ostringstream text;
      text << in.rdbuf();
      // fuseCount plays no part here: the file's own QF sizes the map. The temporary text lives
      // until the call returns, which covers the reader's view of it.
      rc = ReadJedecText(t, part, text.str(), path, *map);
    }
    if (rc) return rc;
    if (gate < 0 || gate > network.GateCount) return kErrAlreadyReported;
    network.GateObject[static_cast<std::size_t>(gate)] = std::move(map);
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

}  // namespace orvx
