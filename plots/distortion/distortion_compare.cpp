/*
 * Compares two distortion outputs line by line and collects a text for each pair that differs by
 * more than the tolerance. CompareDistortionOutput opens a Side per file, reads each forward to
 * its own title line, then feeds line pairs to one Comparison. That object keeps the first two
 * lines, when they are identical in both files, as column titles and names later differences by
 * them, so the pairs must arrive in file order. The loop stops at the report limit or when either
 * file ends.
 */
#include "plots/distortion/distortion_compare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/files/text_file.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/profile_file.h"
#include "core/report/report_message.h"
#include "plots/distortion/distortion_output.h"

namespace orvx {

namespace {

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    words.emplace_back(start, p);
  }
  return words;
}

// The value of a word; false when it is no number or expression.
bool WordValue(const std::string& word, double* value) {
  double result[2] = {0, 0};
  // A nonzero return means the word could not be evaluated, and *value is then left alone.
  if (EvaluateText(result, word.c_str(), nullptr, 0, 0)) return false;
  *value = result[0];
  return std::isfinite(*value);
}

bool ValuesDiffer(const std::string& a, const std::string& b, double tolerance) {
  if (a == b) return false;
  double x = 0, y = 0;
  // A word that is no value, or a column only one file has, is a difference.
  if (a.empty() || b.empty() || !WordValue(a, &x) || !WordValue(b, &y)) return true;
  // Catches equal values written differently, such as 1 and 1.0, and keeps two zeros from becoming
  // 0/0 below.
  if (x == y) return false;
  // Opposite signs differ whatever the tolerance, even for tiny values.
  if ((x < 0 && y > 0) || (x > 0 && y < 0)) return true;
  // The difference is relative to the larger magnitude. With tolerance 0.001, 100 against 100.05
  // gives about 0.0005 and passes, while 100 against 100.2 gives about 0.002 and differs.
  return std::fabs(x - y) / std::max(std::fabs(x), std::fabs(y)) >= tolerance;
}

struct Side {
  CProfileFile file;
  std::unique_ptr<char[]> line{new char[kDistCompareLineSize]};
  bool ended = false;
  // The next line; ended at the end of the file or on an error.
  void Read() {
    const int rc = file.ReadNonCommentLine(line.get(), kDistCompareLineSize, false);
    ended = rc != 0 || !line[0];
    // After an error the buffer may hold old text, so it is emptied for the callers that still
    // print or compare it.
    if (rc) line[0] = 0;
  }
};

class Comparison {
 public:
  Comparison(double tolerance, DistCompareResult& result) : tolerance_(tolerance), result_(result) {}

  bool Full() const { return static_cast<int>(result_.differences.size()) >= kDistCompareMaxReports; }

  void Pair(const char* a, const char* b) {
    if (!std::strncmp(a, "***", 3) && !std::strncmp(b, "***", 3)) return;
    if (!a[0]) return;
    // Differing lines count too, so titles can come only from the first two counted pairs. If
    // either of those differs, a title stays empty and later differences are reported as whole
    // lines.
    ++counted_;
    if (!std::strcmp(a, b)) {
      if (counted_ < 3) {
        if (title1_.empty())
          title1_ = a;
        else if (title2_.empty())
          title2_ = a;
      }
      return;
    }
    std::string text;
    if (!title1_.empty() && !title2_.empty()) {
      const std::vector<std::string> wa = Words(a), wb = Words(b), t1 = Words(title1_.c_str()),
                                     t2 = Words(title2_.c_str());
      static const std::string kNone;
      for (std::size_t i = 0; i < t1.size() && i < t2.size(); ++i) {
        const std::string& x = i < wa.size() ? wa[i] : kNone;
        const std::string& y = i < wb.size() ? wb[i] : kNone;
        if (x.empty() && y.empty()) break;
        if (!ValuesDiffer(x, y, tolerance_)) continue;
        if (!text.empty()) text += '\n';
        // A column's name is its two title words joined: titles "F1" and "dB" with values 1 and 2
        // give "F1dB 1 vs 2".
        text += t1[i] + t2[i] + " " + x + " vs " + y;
      }
    } else {
      text = std::string(a) + "\n" + b;
    }
    // Lines that differ as text but agree within the tolerance leave no text and are not reported.
    if (!text.empty()) result_.differences.push_back(std::move(text));
  }

 private:
  double tolerance_;
  DistCompareResult& result_;
  int counted_ = 0;
  std::string title1_, title2_;
};

}  // namespace

int CompareDistortionOutput(std::span<const std::string> titleWords, const std::string& path,
                            const std::string& referencePath, double tolerance, DistCompareResult* result) {
  DistCompareResult local;
  DistCompareResult& out = result ? *result : local;
  out = DistCompareResult{};
  Side sides[2];
  const std::string* paths[2] = {&path, &referencePath};
  bool failed = false;
  // Both files are tried before giving up, so that two unreadable paths are both reported.
  for (int i = 0; i < 2; ++i) {
    sides[i].file.Init();
    if (const int rc = sides[i].file.OpenSourceDefault(paths[i]->c_str(), kLoadWithTrailer)) {
      ReportMessage(nullptr, 0, "E", rc, paths[i]->c_str());
      failed = true;
    }
  }
  if (failed) {
    for (Side& side : sides) side.file.Close();
    return 1;
  }
  for (Side& side : sides) {
    do side.Read();
    while (!side.ended && !IsTitleLine(side.line.get(), titleWords));
  }
  Comparison comparison(tolerance, out);
  for (;;) {
    comparison.Pair(sides[0].line.get(), sides[1].line.get());
    if (comparison.Full()) break;
    sides[0].Read();
    sides[1].Read();
    if (sides[0].ended || sides[1].ended) break;
  }
  // A full list skips this, which keeps the count within kDistCompareMaxReports.
  if (!comparison.Full() && sides[0].ended != sides[1].ended) {
    // A file that ends early fails the check like any other difference.
    std::string text = "Files don't match " + std::string(sides[0].line.get()) + " " + sides[1].line.get();
    ReportText(nullptr, 0, "%s", text.c_str());
    out.differences.push_back(std::move(text));
    out.filesDontMatch = true;
  }
  for (Side& side : sides) side.file.Close();
  return 0;
}

}  // namespace orvx
