/*
 * Reads a kind's file of standard values, tabulates what several of them give when joined, and
 * fits wanted values from the result. Load fills standardValues and, when asked, has BuildTable
 * fill the table; combination fits need that table, nearest-single fits only the list. A table
 * entry joins its members as a*b/(a+b), and FitCombination adds such entries up to the target.
 * Each fit started through FitValue replaces partList, so a caller that wants totals has to
 * collect it in between. FitAndReport adds the report text and tracks the run's largest error.
 */
#include "schematic/standard_values/standard_value_fitter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <algorithm>
#include <string_view>

#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/utilities/memory_status.h"
#include "core/utilities/small_texts.h"
#include "engine/devices/standard_value_snap.h"
#include "schematic/standard_values/fit_run.h"

namespace orvx {

namespace {

constexpr int kMaxFileLine = 199;
constexpr int kEscKey = 27;
constexpr int kPollEvery = 10000;
constexpr unsigned kStyleLargeTable = 7;
constexpr unsigned kStyleOverflowedTable = 8;
constexpr int kAnswerCancel = 2;

std::function<void()>& PageOpener() {
  static std::function<void()> opener;
  return opener;
}

// Folds ASCII letters only, so matching the section names does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Everything from the first semicolon on is a comment, so a line holding nothing else comes back
// empty.
std::string TrimmedLine(std::string_view line) {
  if (const auto semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
    line.remove_suffix(1);
  return std::string(line);
}

const char* DefaultFileName(int kind) {
  switch (kind) {
    case kFitKindResistor:
      return "standard.res";
    case kFitKindInductor:
      return "standard.ind";
    case kFitKindCapacitor:
      return "standard.cap";
    default:
      return "";
  }
}

// The tolerance is relative because values may lie many decades apart. The comparison is strict,
// so two zeros do not count as the same.
bool SameValue(double v, double r) {
  if ((v > 0) != (r > 0)) return false;
  return std::fabs(v - r) < 1e-14 * std::fabs(r);
}

}  // namespace

// ---- PartCountList ----------------------------------------------------------

void PartCountList::Add(const std::string& text, int count) {
  // Entries keep the order in which their texts first appeared, and that is the order the report
  // prints them in.
  for (PartCount& entry : entries_) {
    if (entry.text == text) {
      entry.count += count;
      return;
    }
  }
  entries_.push_back({text, count});
}

void PartCountList::Merge(const PartCountList& other) {
  for (const PartCount& entry : other.entries_) Add(entry.text, entry.count);
}

// ---- process-wide settings --------------------------------------------------

StandardValueFitter& ResistorFitter() {
  static StandardValueFitter fitter(kFitKindResistor);
  return fitter;
}
StandardValueFitter& InductorFitter() {
  static StandardValueFitter fitter(kFitKindInductor);
  return fitter;
}
StandardValueFitter& CapacitorFitter() {
  static StandardValueFitter fitter(kFitKindCapacitor);
  return fitter;
}
// A kind that is neither inductor nor capacitor gets the resistor fitter.
StandardValueFitter& FitterOfKind(int kind) {
  if (kind == kFitKindInductor) return InductorFitter();
  if (kind == kFitKindCapacitor) return CapacitorFitter();
  return ResistorFitter();
}

FormatSpec& FittedValueFormat() {
  static FormatSpec spec = [] {
    FormatSpec s;
    SetFormatSpec(&s, "3");
    return s;
  }();
  return spec;
}

void ResetFitSettings() {
  ResistorFitter().SetDefaults();
  InductorFitter().SetDefaults();
  CapacitorFitter().SetDefaults();
  SetFormatSpec(&FittedValueFormat(), "3");
}

// The text serves as report output and as the key in part lists, so two values that print alike
// are counted as one part. FitAndReport also reads it back to see what the rounding did.
std::string FormatFittedValue(double value) {
  const FormatSpec& spec = FittedValueFormat();
  char buffer[64];
  FormatNumber(buffer, sizeof buffer, &value, spec.digits, spec.letter, 2);
  std::string text = TrimmedLine(buffer);
  // CompactExponentText edits in place, hence the writable, zero-terminated copy.
  std::vector<char> work(text.begin(), text.end());
  work.push_back('\0');
  CompactExponentText(work.data());
  return std::string(work.data());
}

const char* FitKindName(int kind) {
  if (kind == kFitKindInductor) return "Inductor";
  if (kind == kFitKindCapacitor) return "Capacitor";
  return "Resistor";
}

void SetCombinationsPageOpener(std::function<void()> opener) { PageOpener() = std::move(opener); }
void OpenCombinationsPage() {
  // With no opener set nothing happens here, and Load still goes round again.
  if (PageOpener()) PageOpener()();
}

// Counts the entries BuildTable will write, or gives -1 when a level or the total passes the
// 32-bit range used for indexes. With n = 3 and 3 elements, level one has 3, level two 3*4/2 = 6
// unordered pairs, level three 6*3 = 18, in total 27. Any change to BuildTable's loops has to be
// matched here, since the table's memory is reserved from this number.
std::int64_t CombinationTableSize(std::int64_t n, int maxElements) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  if (n < 0 || n > kLimit) return -1;
  std::int64_t total = n;
  std::int64_t level = n;
  for (int k = 2; k <= maxElements; ++k) {
    if (k == 2) {
      level = n * (n + 1) / 2;  // n below 2^31: fits 64 bits
    } else {
      // Dividing the limit tests the product before it is formed, so the multiplication cannot
      // overflow; n = 0 is kept out of the division.
      if (n != 0 && level > kLimit / n) return -1;
      level *= n;
    }
    total += level;
    if (level > kLimit || total > kLimit) return -1;
  }
  return total;
}

// ---- StandardValueFitter ----------------------------------------------------

StandardValueFitter::StandardValueFitter(int kindIndex) : kind(kindIndex) {
  // Only the bare file name is set at construction; SetDefaults is what puts it through
  // PathInKindFolder.
  browseFileType = kind == kFitKindResistor ? 10139 : kind == kFitKindInductor ? 10140 : 10138;
  file = DefaultFileName(kind);
}

StandardValueFitter::StandardValueFitter(const StandardValueFitter& other) { *this = other; }

// Copies the settings, the path, the tolerance and the part list, but not the standard values, the
// table or the target range. After an assignment, Load has to run before the fitter is used, or it
// works with whatever values it held before.
StandardValueFitter& StandardValueFitter::operator=(const StandardValueFitter& other) {
  if (this == &other) return *this;
  maxError = other.maxError;
  maxElements = other.maxElements;
  maxPartsCount = other.maxPartsCount;
  file = other.file;
  fullPath = other.fullPath;
  tolerance = other.tolerance;
  partList = other.partList;
  kind = other.kind;
  browseFileType = other.browseFileType;
  return *this;
}

StandardValueFitter::~StandardValueFitter() = default;

void StandardValueFitter::SetDefaults() {
  file = DefaultFileName(kind);
  if (!file.empty()) PathInKindFolder(file, kPathLibrary);
  maxElements = 2;
  maxPartsCount = 5;
  maxError = 0.1;
}

// Brings the settings into range: 1 to 10 parts, 1 to 5 elements per entry and 0 to 100 percent
// error. NaN fails both range comparisons, so it is tested for by name and becomes 0.
void StandardValueFitter::Validate() {
  if (maxPartsCount > 10) maxPartsCount = 10;
  if (maxPartsCount <= 0) maxPartsCount = 1;
  if (maxElements > 5) maxElements = 5;
  if (maxElements <= 0) maxElements = 1;
  if (maxError > 100) maxError = 100;
  if (maxError < 0 || std::isnan(maxError)) maxError = 0;
}

void StandardValueFitter::FreeTables() {
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  std::vector<CombinationEntry>().swap(table);
  entryCount = 0;
}

// A section name on its own line switches the section, and lines before the first one are ignored.
// The list is every digit times every multiplier, less the removed products, followed by the added
// values. Digits 10 and 15, multipliers 1 and 10, remove 100 and add 7 give 10, 15, 150, 7. The
// last tolerance line wins.
void StandardValueFitter::ReadValuesText(const std::string& text) {
  enum Section { kNone, kTolerance, kDigits, kMultipliers, kAdd, kRemove };
  std::vector<double> digits, multipliers, adds, removes;
  Section section = kNone;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view raw(text.data() + start, end - start);
    start = end + 1;
    // A line longer than the reader takes is cut, as a line buffer would.
    if (raw.size() > kMaxFileLine) raw = raw.substr(0, kMaxFileLine);
    const std::string line = TrimmedLine(raw);
    if (line.empty()) continue;
    if (EqualsIgnoringCase(line, "Tolerance")) section = kTolerance;
    else if (EqualsIgnoringCase(line, "Digits")) section = kDigits;
    else if (EqualsIgnoringCase(line, "Multipliers")) section = kMultipliers;
    else if (EqualsIgnoringCase(line, "Add")) section = kAdd;
    else if (EqualsIgnoringCase(line, "Remove")) section = kRemove;
    else if (section == kTolerance) tolerance = line;
    else if (section != kNone) {
      const double v = EvaluateTextValue(line.c_str(), nullptr);
      if (section == kDigits) digits.push_back(v);
      else if (section == kMultipliers) multipliers.push_back(v);
      else if (section == kAdd) adds.push_back(v);
      else removes.push_back(v);
    }
  }
  // Without multipliers the digits stand as they are; an empty list here would drop all of them.
  if (multipliers.empty()) multipliers.push_back(1.0);
  standardValues.clear();
  for (double d : digits) {
    for (double m : multipliers) {
      const double product = d * m;
      bool removed = false;
      // Removal needs exact equality with the product, and added values are not subject to it.
      for (double r : removes) removed = removed || product == r;
      if (!removed) standardValues.push_back(product);
    }
  }
  standardValues.insert(standardValues.end(), adds.begin(), adds.end());
  // BuildTable puts these values first in the table, so FindEntry can use this count to limit a
  // search to single parts.
  valueCount = static_cast<std::int32_t>(standardValues.size());
}

int StandardValueFitter::LoadOnce(bool buildTable, int& code) {
  // The search may rewrite fullPath, so each attempt starts again from the file name in the
  // settings.
  fullPath = file;
  std::vector<std::string> tried;
  if (const int rc = FindFileInPaths(fullPath, kPathLibrary, nullptr, &tried)) {
    code = rc;
    return rc;
  }
  CTextFile source;
  if (const int rc = source.OpenSourceDefault(fullPath.c_str(), 0)) {
    code = rc;
    return rc;
  }
  std::string text;
  char line[kMaxFileLine + 2];
  for (;;) {
    const int rc = source.ReadLine(line, sizeof line, 0);
    // Any nonzero code ends the reading, and what has been read up to then is used.
    if (rc) break;
    text += line;
    text += '\n';
  }
  source.Close();
  standardValues.clear();
  // Set before parsing so that a file without a tolerance line gets 1% and not the tolerance of
  // the file loaded before.
  tolerance = "1%";
  try {
    ReadValuesText(text);
  } catch (const std::bad_alloc&) {
    code = kErrOutOfMemory;
    return code;
  }
  if (buildTable) {
    code = BuildTable();
    return code;
  }
  code = 0;
  return 0;
}

// Repeats the load while the user answers the large-table question by going to the preferences, so
// a changed file or element limit takes effect. Every failure returns kFitLoadFailed; the specific
// codes are reported here first, while kFitLoadFailed itself gets no further message because the
// user has already seen the question.
int StandardValueFitter::Load(bool buildTable) {
  if (file.empty()) return kFitLoadFailed;
  int code = 0;
  do {
    LoadOnce(buildTable, code);
  } while (code == kFitAnswerPreferences);
  if (code == 0) return 0;
  if (code != kFitLoadFailed) ReportMessage(nullptr, 0, "E", code, fullPath.c_str());
  return kFitLoadFailed;
}

int StandardValueFitter::BuildTable() {
  const std::int64_t n = static_cast<std::int64_t>(standardValues.size());
  const std::int64_t size = CombinationTableSize(n, maxElements);
  const bool overflowed = size < 0;
  if (overflowed || size > kLargeTableEntries) {
    const int answer = ReportMessage(nullptr, 0, "SF", overflowed ? kStyleOverflowedTable : kStyleLargeTable,
                                     kLargeTableQuestion);
    if (answer == kAnswerCancel) return kFitLoadFailed;
    if (answer == kFitAnswerPreferences) {
      OpenCombinationsPage();
      return kFitAnswerPreferences;
    }
    // No answer makes an uncountable table possible. Returning here also keeps the -1 from being
    // turned into a huge byte count below.
    if (overflowed) return kFitLoadFailed;
  }
  FreeTables();
  // A table the machine cannot hold is refused before it is allocated: an
  // over-committed allocation would only fail while the entries are written.
  MemoryStatus memory;
  const std::uint64_t bytes = static_cast<std::uint64_t>(size) * sizeof(CombinationEntry);
  if (QueryMemoryStatus(&memory) && bytes > AvailableMemory(memory)) return kErrOutOfMemory;
  try {
    // The size is exact, so the vector does not reallocate while the loops read earlier entries
    // and append new ones.
    table.reserve(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  } catch (const std::length_error&) {
    return kErrOutOfMemory;
  }
  const auto n32 = static_cast<std::int32_t>(n);
  // Single parts carry -1 as both links, which is how the other methods recognise the end of an
  // entry.
  for (std::int32_t i = 0; i < n32; ++i) table.push_back({standardValues[i], -1, -1});
  // This is the parallel value of resistors or inductors and the series value of capacitors: 100
  // with 100 gives 50.
  auto combine = [&](double a, double b) { return a * b / (a + b); };
  auto append = [&](std::int32_t i, std::int32_t e) {
    table.push_back({combine(table[i].value, table[e].value), i, e});
    // Polls for Esc once per 10000 entries, which keeps a long build responsive without slowing
    // each append.
    return table.size() % kPollEvery == 0 && PumpMessagesUntilKey() == kEscKey;
  };
  // These bounds mark the previous level. From level three on, each single is joined with every
  // entry of that level, so first is always a single part and second leads on to the rest of the
  // chain. EntryParts and the part listing in FitCombination rely on that shape.
  std::int32_t levelStart = 0, levelEnd = n32;
  for (int level = 2; level <= maxElements; ++level) {
    const auto start = static_cast<std::int32_t>(table.size());
    for (std::int32_t i = 0; i < n32; ++i) {
      if (level == 2) {
        // Starting at i keeps a pair of equal parts and leaves out the mirrored pairs.
        for (std::int32_t j = i; j < n32; ++j)
          if (append(i, j)) return FreeTables(), kFitStoppedByUser;
      } else {
        for (std::int32_t e = levelStart; e < levelEnd; ++e)
          if (append(i, e)) return FreeTables(), kFitStoppedByUser;
      }
    }
    levelStart = start;
    levelEnd = static_cast<std::int32_t>(table.size());
  }
  entryCount = static_cast<std::int32_t>(table.size());
  if (!table.empty()) {
    double lo = table[0].value, hi = table[0].value;
    for (const CombinationEntry& e : table) {
      // fmin and fmax pass over NaN, which a pair of zero values produces as 0*0/0.
      lo = std::fmin(lo, e.value);
      hi = std::fmax(hi, e.value);
    }
    // Targets outside this range are refused at once. With entries from 5 to 1000 it runs from 0.5
    // to 10000. Validate holds a fit to 10 parts, so no sum could go above ten times the highest
    // entry.
    lowestTarget = 0.1 * lo;
    highestTarget = 10 * hi;
  } else {
    lowestTarget = highestTarget = 0;
  }
  return 0;
}

// Picks the standard value with the smallest absolute distance; on a tie the one listed first
// stays, so 16 between 10 and 22 gives whichever comes first. On failure result holds the input
// value, which FitterSnap depends on.
int StandardValueFitter::Nearest(double& result, double value, int& partCount) const {
  partCount = 1;
  result = value;
  // The negated comparison also turns away NaN and negative values.
  if (value == 0 || !(value > 1e-50) || value >= 1e50) return 0;
  if (standardValues.empty()) return 0;
  double best = standardValues[0];
  for (double v : standardValues)
    if (std::fabs(v - value) < std::fabs(best - value)) best = v;
  result = best;
  return 1;
}

// Follows the second links and counts one part per step: a pair counts its first part, moves to a
// single and returns 2.
int StandardValueFitter::EntryParts(int entry) const {
  int parts = 0;
  while (entry >= 0) {
    const CombinationEntry& e = table[entry];
    if (e.first < 0) return parts + 1;
    ++parts;
    entry = e.second;
  }
  return parts;
}

void StandardValueFitter::EntryText(int entry, std::string& text) const {
  const CombinationEntry& e = table[entry];
  if (e.first < 0) {
    text += FormatFittedValue(e.value);
    return;
  }
  EntryText(e.first, text);
  text += Joiner();
  EntryText(e.second, text);
}

// Looks for one table entry to take off the remainder r, using the given rule, and returns its
// index or -1. Only rule 4 sets uses to something other than 1. A remainder of zero or below finds
// nothing, and that ends the caller's loop.
int StandardValueFitter::FindEntry(double r, int rule, int& uses) const {
  uses = 1;
  if (!(r > 0)) return -1;
  const auto total = static_cast<std::int32_t>(table.size());
  const auto singles = std::min<std::int32_t>(valueCount, total);
  int found = -1;
  switch (rule) {
    // Rule 1 takes an entry equal to the remainder. The lowest index wins, and since the table is
    // ordered by level that is a match with the fewest parts.
    case 1:
      for (std::int32_t i = 0; i < total; ++i)
        if (SameValue(table[i].value, r)) return i;
      return -1;
    // Rule 2 considers entries within maxError percent on either side, leaves exact hits to rule 1
    // and keeps the one furthest off. The remainder can turn negative after it, which finishes the
    // strategy.
    case 2: {
      double bestError = -1;
      for (std::int32_t i = 0; i < total; ++i) {
        const double v = table[i].value;
        const double error = v == 0 ? 100.0 : std::fabs((v - r) / r) * 100;
        if (error == 0 || error > maxError) continue;
        if (error > bestError) bestError = error, found = i;
      }
      return found;
    }
    // Rule 3 takes the largest single part that does not exceed the remainder.
    case 3:
      for (std::int32_t i = 0; i < singles; ++i)
        if (table[i].value <= r && (found < 0 || table[i].value > table[found].value)) found = i;
      return found;
    // Rule 4 takes the largest single part that divides the remainder exactly, used as often as it
    // goes in: 200 with singles 50 and 100 gives 100 twice.
    case 4:
      for (std::int32_t i = 0; i < singles; ++i) {
        const double v = table[i].value;
        if (!(v > 0)) continue;
        const double n = std::trunc(r / v);
        if (n < 1 || n * v != r) continue;
        if (found < 0 || v > table[found].value) {
          found = i;
          // The cap keeps the conversion to int defined when the remainder is enormous next to the
          // part.
          uses = static_cast<int>(std::fmin(n, 1e9));
        }
      }
      return found;
    // Rule 5 takes the largest entry, joined ones included, that is at most half the remainder, so
    // 50 for 100.
    case 5:
      for (std::int32_t i = 0; i < total; ++i)
        if (2 * table[i].value <= r && (found < 0 || table[i].value > table[found].value)) found = i;
      return found;
    default:
      return -1;
  }
}

namespace {

// One term of the sum: a table entry and how many times it is added.
struct Branch {
  int entry;
  int uses;
};
// The outcome of one rule order. Branches add up to sum, parts counts every physical part, and
// error is in percent of the target.
struct Strategy {
  std::vector<Branch> branches;
  double sum = 0;
  int parts = 0;
  bool failed = false;
  double error = 100;
};

}  // namespace

// Runs four greedy strategies that differ in the order of their rules. With singles 10 and 22, one
// element per entry and target 32, the first order finds nothing by rules 1 and 2, takes 22 by
// rule 3, then 10 by rule 1: two parts, no error. A return of 1 does not promise an error within
// maxError, because of the second selection below.
int StandardValueFitter::FitCombination(double& result, double value, std::string& text, int& partCount) {
  static constexpr int kOrders[4][5] = {{1, 2, 3, 4, 5}, {1, 3, 2, 4, 5}, {1, 4, 2, 3, 5}, {1, 5, 4, 2, 0}};
  result = 0;
  partCount = 0;
  partList.Clear();
  if (table.empty() || value > highestTarget || value < lowestTarget || !(value > 0)) {
    text = kNoReasonableMatch;
    return 0;
  }
  Strategy runs[4];
  int best = -1;
  for (int s = 0; s < 4; ++s) {
    Strategy& st = runs[s];
    double r = value;
    for (bool picked = true; picked && !st.failed;) {
      picked = false;
      // The first rule that finds an entry wins and the search starts over from the first rule
      // with the smaller remainder. Each pass adds at least one part, so the part limit guarantees
      // an end.
      for (int rule : kOrders[s]) {
        if (rule == 0) continue;
        int uses = 1;
        const int e = FindEntry(r, rule, uses);
        if (e < 0) continue;
        picked = true;
        st.sum += uses * table[e].value;
        r -= uses * table[e].value;
        bool known = false;
        for (Branch& b : st.branches)
          if (b.entry == e) b.uses += uses, known = true;
        if (!known) {
          if (static_cast<int>(st.branches.size()) >= maxPartsCount) {
            st.failed = true;
            break;
          }
          st.branches.push_back({e, uses});
        }
        st.parts += uses * EntryParts(e);
        // A run that already needs more parts than the one held in best is given up early.
        if (st.parts > maxPartsCount || (best >= 0 && st.parts > runs[best].parts)) st.failed = true;
        break;
      }
    }
    st.error = st.sum == 0 ? 100.0 : std::fabs(st.sum - value) / value * 100;
    if (st.error <= maxError && (best < 0 || st.parts < runs[best].parts)) best = s;
  }
  // Among the runs within maxError the fewest parts win, and a smaller error decides a tie.
  int chosen = -1;
  for (int s = 0; s < 4; ++s) {
    const Strategy& st = runs[s];
    if (st.failed || st.error > maxError) continue;
    if (chosen < 0 || st.parts < runs[chosen].parts ||
        (st.parts == runs[chosen].parts && st.error < runs[chosen].error))
      chosen = s;
  }
  // With no run inside maxError, the lowest product of parts and error is taken: 2 parts at 3
  // percent (6) go before 4 parts at 2 percent (8).
  if (chosen < 0) {
    for (int s = 0; s < 4; ++s) {
      const Strategy& st = runs[s];
      if (st.failed) continue;
      if (chosen < 0 || st.parts * st.error < runs[chosen].parts * runs[chosen].error) chosen = s;
    }
  }
  if (chosen < 0 || runs[chosen].sum == 0) {
    text = kNoReasonableMatch;
    return 0;
  }
  const Strategy& st = runs[chosen];
  std::string combination;
  for (std::size_t b = 0; b < st.branches.size(); ++b) {
    if (b) combination += BranchJoiner();
    std::string branch;
    EntryText(st.branches[b].entry, branch);
    // The joiner shows that the branch has several parts, and the brackets keep them apart from
    // the neighbouring branches.
    if (branch.find(Joiner()) != std::string::npos) branch = "(" + branch + ")";
    if (st.branches[b].uses > 1) {
      char head[32];
      std::snprintf(head, sizeof head, "(%d %s ", st.branches[b].uses, kind == kFitKindCapacitor ? "|X|" : "X");
      branch = head + branch + ")";
    }
    combination += branch;
    // Every standard value of the branch, as often as the branch is used.
    for (int e = st.branches[b].entry; e >= 0;) {
      const CombinationEntry& node = table[e];
      const int leaf = node.first < 0 ? e : node.first;
      partList.Add(FormatFittedValue(table[leaf].value), st.branches[b].uses);
      e = node.first < 0 ? -1 : node.second;
    }
  }
  result = st.sum;
  partCount = st.parts;
  text = FormatFittedValue(st.sum) + " = " + combination;
  return 1;
}

int StandardValueFitter::FitValue(double& result, double value, std::string& text, bool useCombinations,
                                  int& partCount) {
  if (useCombinations) return FitCombination(result, value, text, partCount);
  // Cleared before the attempt so that a failed fit does not leave the previous value's parts
  // behind.
  partList.Clear();
  if (!Nearest(result, value, partCount)) {
    text = kNoReasonableMatch;
    return 0;
  }
  text = FormatFittedValue(result);
  partList.Add(text, 1);
  return 1;
}

int StandardValueFitter::FitAndReport(double& result, const std::string& valueText, double value,
                                      std::string& combinationText, FitRun& run, std::string& report) {
  int parts = 0;
  int ok = FitValue(result, value, combinationText, run.useCombinations, parts);
  if (ok) {
    const double readBack = EvaluateTextValue(FormatFittedValue(result).c_str(), nullptr);
    // The printed text may be rounded, so the fit is repeated once for the number that text stands
    // for. For instance, if 33.333 prints as 33.3, the parts are chosen for 33.3. The percent
    // error below is still taken against the original value.
    if (readBack != result) ok = FitValue(result, readBack, combinationText, run.useCombinations, parts);
  }
  char line[512];
  if (run.makeReport) {
    std::snprintf(line, sizeof line, "File = %s\r\nOriginal Value = %s\r\n", fullPath.c_str(), valueText.c_str());
    report += line;
  }
  const double e = value == 0 ? 100.0 : (result - value) / value * 100;
  if (ok) {
    if (run.makeReport) {
      std::snprintf(line, sizeof line, "Combinations Value = %s\r\nPercent Error = %.2g\r\nNumber of parts needed = %d\r\n",
                    FormatFittedValue(result).c_str(), e, parts);
      report += line;
    }
    // Compared by size but stored with its sign, so -3 replaces 2 and the header shows which way
    // the fit was off.
    if (std::fabs(e) > std::fabs(run.largestError)) run.largestError = e;
  }
  // The report gets the text before the error and part count are appended, as it has lines of its
  // own for both.
  if (run.makeReport) report += combinationText;
  if (run.useCombinations && ok) {
    std::snprintf(line, sizeof line, " (e=%.2g%% n=%d)", e, parts);
    combinationText += line;
  }
  return ok ? 1 : 0;
}

namespace {

// A part's own fitter, kept with its device for the run.
class FitterSnap final : public StandardValueSnap {
 public:
  explicit FitterSnap(int kind) : fitter(kind) {}
  // When nothing can be fitted the value comes back unchanged.
  double Nearest(double value) const override {
    double result = value;
    int parts = 0;
    fitter.Nearest(result, value, parts);
    return result;
  }
  StandardValueFitter fitter;
};

}  // namespace

void InstallStandardValueSnapping() {
  SetStandardValueSnapLoader(
      [](CThread&, int kind, const std::string& file, std::shared_ptr<const StandardValueSnap>* out) {
        auto snap = std::make_shared<FitterSnap>(kind);
        // Takes over the kind's current settings, then replaces the file with the part's own.
        // Later changes to the process-wide fitter do not reach this copy.
        snap->fitter = FitterOfKind(kind);
        snap->fitter.file = file;
        // Snapping uses only the nearest single value, so no table is built and no large-table
        // question can appear. On failure the output pointer is left alone.
        if (const int code = snap->fitter.Load(false)) return code;
        *out = std::move(snap);
        return 0;
      });
}

}  // namespace orvx
