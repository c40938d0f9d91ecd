// Any bytes as the measurement statements and blocks of a circuit. The first
// byte picks the analysis. Each line is read as a statement (as written and
// behind the keyword), and as generation keeps it; the kept lines are parsed
// with every text compiled; the whole text is read as a block text, and
// every block is called with the words of the last line as its arguments;
// then every measurement is evaluated over a small made-up branch.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/measure/measure_compile.h"
#include "engine/analysis/measure/measure_eval.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"
#include "fuzz/fuzz_root.h"

namespace {

using namespace orvx;

// Eight points; a text's value is a wave whose phase comes from the text.
class MadeUpBranch : public MeasurePointSource {
 public:
  explicit MadeUpBranch(bool logX) : logX_(logX) {}
  double X(int point) override { return logX_ ? std::pow(10.0, point) : 1e-3 * point; }
  int ValueAt(const MeasureStatement&, const std::string& text, int point, double* out) override {
    *out = std::sin(point + static_cast<double>(std::hash<std::string>()(text) % 7));
    return 0;
  }
  int Constant(const MeasureStatement&, const std::string& text, double* out) override {
    *out = std::strtod(text.c_str(), nullptr);
    return 0;
  }
  int Count(const MeasureStatement&, const std::string& text, int* out) override {
    *out = text == "LAST" ? kMeasureCountLast : std::atoi(text.c_str());
    return 0;
  }
  double SweepStart() override { return X(0); }
  double SweepEnd() override { return X(7); }
  bool LogX() override { return logX_; }

 private:
  bool logX_;
};

std::vector<std::string> Lines(std::string_view body) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= body.size() && out.size() < 200) {
    const std::size_t end = body.find('\n', start);
    out.emplace_back(
        body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size() && out.size() < 8) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int analysis = size ? static_cast<int>(data[0] % 9) - 1 : -1;
  const std::string body(size ? text.substr(1) : text);
  const int saved = CurrentAnalysisType();
  SetCurrentAnalysisType(analysis);
  const MeasureTextCompiler savedCompiler = SetMeasureTextCompiler(nullptr);
  InstallMeasureCompiler();
  {
    CCTDoc circuit{2};
    CG2DDoc plot;
    CThread context;
    context.runPlotDocument = &plot;
    context.ownerDocument = &circuit;
    SourcePos place;
    place.placeKind = 2;
    place.macroInstance = 1;
    SourcePos global = place;
    global.macroInstance = 0;

    const std::vector<std::string> lines = Lines(body);
    for (const std::string& line : lines) {
      int index = -1;
      std::string name;
      ParseMeasure(context, line, place, -1, -1, 0, 0, -1, &index);
      ParseMeasure(context, ".MEASURE " + line, place, -1, -1, 0, 0, -1, &index);
      ParseMeasure(context, ".MEAS " + line, place, -1, -1, 0, 0, -1, nullptr, &name);
      StoreMeasureText(context, ".MEAS " + line, global);
    }
    ParseStoredMeasures(context);
    ParseMeasureBlockText(context, body, place);
    ParseMeasureBlockText(context, ".BEGIN_MEASURE " + body, place);
    const std::vector<std::string> arguments =
        lines.empty() ? std::vector<std::string>() : Words(lines.back());
    for (std::size_t b = 0; b < MeasuresOf(plot).blocks.size() && b < 8; ++b) {
      int code = 0;
      InstantiateMeasureBlock(context, static_cast<int>(b), arguments, &code, 1, false, -1, -1, 0);
    }
    OrderCompiledMeasures(context);

    MadeUpBranch branch(analysis == 1 || analysis == 5);
    MeasureLists& lists = MeasuresOf(plot);
    for (std::size_t i = 0; i < lists.statements.size(); ++i) {
      MeasureEvalContext c;
      c.source = &branch;
      c.firstPoint = 0;
      c.lastPoint = 7;
      EvaluateMeasure(lists.statements[i], c);
    }
    for (MeasureStatement& m : lists.statements) (void)m.DisplayName();
    context.runPlotDocument = nullptr;
    context.ownerDocument = nullptr;
    context.FreeAllObjects();
  }
  SetMeasureTextCompiler(savedCompiler);
  SetCurrentAnalysisType(saved);
  return 0;
}
