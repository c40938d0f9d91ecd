// Analysis variables and references: the cursor positions of the plot, the
// independent variable and the start arguments of running functions,
// references to the stored waveform of a stepping case ("@n"), to other
// curves of the plot and to measurement results, and the texts of data
// references (IMPORT, BUFFER, CURVEX, CURVEY).
#include <cctype>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_lookup.h"

namespace orvx {
namespace {

constexpr uint32_t kLocatedValue = 0x6001000;  // stored real, stored complex, circuit quantity
constexpr uint32_t kCurveNames = 0x2001000;    // stored real, circuit quantity

bool IsBlankChar(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Blanks removed, braces read as brackets.
std::string NormalizeCurveText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsBlankChar(c)) continue;
    out.push_back(c == '{' ? '(' : c == '}' ? ')' : c);
  }
  return out;
}

int SymbolOf(std::string_view name) {
  for (size_t i = 0; i < ExprSymbols().size(); ++i)
    if (name == ExprSymbols()[i].name) return static_cast<int>(i);
  return -1;
}

// The cursor record a cursor variable (1 CURSORLX, 2 CURSORRX, 3 CURSORLY,
// 4 CURSORRY) reads.
double* CursorAddress(IExprPlot& plot, int cursor) {
  ExprCursorRecord* left = plot.CursorCurve(0);
  ExprCursorRecord* right = plot.CursorCurve(1);
  if (!left || !right) {
    if (plot.DocumentKind() != 7) return nullptr;
    left = right = plot.EmbeddedCursor();
    if (!left) return nullptr;
  }
  switch (cursor) {
    case 1:
      return &left->x;
    case 2:
      return &right->x;
    case 3:
      return &left->y;
    case 4:
      return &right->y;
    default:
      return nullptr;
  }
}

}  // namespace

void* CExpr::VariableAddress(int symbol) {
  const ExprSymbol& sym = ExprSymbolAt(symbol);
  if (StorageHomeOf(sym.flags) == StorageHome::kPlotCursor)
    return CursorAddress(*plot, static_cast<int>(sym.storage));
  return Circuit().VariableAddress(symbol, acType);
}

int CExpr::PushAxisVariable(bool timeOnly) {
  const char* name = "F";
  if (timeOnly) {
    name = "T";
  } else {
    switch (CurrentAnalysisType()) {
      case kAnalysisTransient:
      case kAnalysisHmDistortion:
      case kAnalysisImDistortion:
        name = "T";
        break;
      case kAnalysisDC:
        name = "DCINPUT1";
        break;
      default:
        break;
    }
  }
  void* address = VariableAddress(SymbolOf(name));
  if (int rc = PushAddress(address ? address : &CompileSharedZero(), name)) return rc;
  tokens[tokenIndex].synthetic = 1;
  return 0;
}

int CExpr::AppendTimeStartArgs(int functionToken) {
  auto synthetic = [this](int rc) {
    if (!rc) tokens[tokenIndex].synthetic = 1;
    return rc;
  };
  if (int rc = synthetic(PushToken(kOpComma, kPrecComma, ","))) return rc;
  if (int rc = PushAxisVariable(true)) return rc;
  if (int rc = synthetic(PushToken(kOpComma, kPrecComma, ","))) return rc;
  void* start = Circuit().SweepStartAddress(false);
  if (int rc = synthetic(PushAddress(start ? start : &CompileSharedZero(), "STARTVAR"))) return rc;
  if (int rc = synthetic(PushCloseParen())) return rc;
  // The running function's start was given.
  if (functionToken >= 0) tokens[functionToken].index = 1;
  return 0;
}

int CExpr::MakeStoredWaveformRef(size_t* position, int firstToken, int symbol, bool markedFrame) {
  const ExprSymbol& sym = ExprSymbolAt(symbol);
  size_t p = *position;
  while (p < text.size() && IsBlankChar(text[p])) ++p;
  int kind = kOpStoredWaveformAt;
  int caseNumber = -1;
  bool at = p < text.size() && text[p] == '@';
  if (at) {
    size_t start = p++;
    if (p < text.size() && text[p] == '@') {
      kind = kOpStoredWaveformAtAt;
      ++p;
    }
    size_t digits = p;
    long long n = 0;
    while (p < text.size() && IsDigitChar(text[p])) {
      if (n < 1000000000) n = n * 10 + (text[p] - '0');
      ++p;
    }
    errorStart = static_cast<int>(start);
    errorEnd = static_cast<int>(p);
    if (p == digits || n < 1) return ReportError(10457, text.substr(start, p - start));
    caseNumber = static_cast<int>(n);
  } else if (!(sym.flags & kLocatedValue)) {
    return 0;
  }
  if (markedFrame) {
    if (!at) return 0;
    return ReportError(10458, text.substr(errorStart, errorEnd - errorStart));
  }
  *position = p;
  std::string joined;
  for (int i = firstToken; i <= tokenIndex; ++i) joined += tokens[i].text;
  if (sym.opcode == kOpImport || sym.opcode == kOpBuffer || sym.opcode == kOpCurveX ||
      sym.opcode == kOpCurveY)
    FormatDataReference(joined, sym.opcode);
  if (CurrentAnalysisType() == kAnalysisStability && str_equal_nocase(joined, "LOOPGAIN")) {
    if (plot->LoopGainMethod() == "Tian") {
      plot->RegisterStoredWaveform("LOOPGAIN_V_OL");
      plot->RegisterStoredWaveform("LOOPGAIN_I_VINJ");
    } else {
      plot->RegisterStoredWaveform("MIDDLEBROOK");
    }
  }
  tokenIndex = firstToken - 1;
  if (int rc = PushToken(kind, kPrecFunction, joined)) return rc;
  tokens[tokenIndex].synthetic = 1;
  tokens[tokenIndex].index = plot->RegisterStoredWaveform(joined);
  if (int rc = PushOpenParen()) return rc;
  tokens[tokenIndex].synthetic = 1;
  char number[24];
  std::snprintf(number, sizeof number, "%d", caseNumber);
  if (int rc = PushToken(kOpWaveformRef, kPrecOperand, number)) return rc;
  tokens[tokenIndex].synthetic = 1;
  tokens[tokenIndex].index = caseNumber;
  tokens[tokenIndex].value = ComplexValue{static_cast<double>(caseNumber), 0};
  if (int rc = PushCloseParen()) return rc;
  tokens[tokenIndex].synthetic = 1;
  return 0;
}

int FindCurveByText(IExprPlot& plot, std::string_view text, int plotGroup, int page, int curve) {
  const std::string wanted = NormalizeCurveText(text);
  const int count = plot.CurveCount();
  for (int pass = page >= 0 ? 0 : 1; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      ExprCurveText c = plot.Curve(i);
      if (c.plotGroup != plotGroup) continue;
      if (pass == 0 && (c.page != page || (curve >= 0 && i != curve))) continue;
      if (!c.x.empty() && str_equal_nocase(NormalizeCurveText(c.x), wanted)) return i * 2;
      if (!c.y.empty() && str_equal_nocase(NormalizeCurveText(c.y), wanted)) return i * 2 + 1;
    }
  }
  if (str_equal_nocase(wanted, "TIME")) return FindCurveByText(plot, "T", plotGroup, page, curve);
  return -1;
}

int CExpr::FindCurveInPlot(std::string_view curveText) {
  for (int i = 0; i < plot->CurveCount(); ++i) {
    ExprCurveText c = plot->Curve(i);
    if (!c.x.empty() && str_equal_nocase(c.x, curveText)) return i * 2;
    if (!c.y.empty() && str_equal_nocase(c.y, curveText)) return i * 2 + 1;
  }
  return -1;
}

int CExpr::MakeCurveRef(std::string_view name, size_t* position, bool noBind) {
  size_t p = *position;
  while (p < text.size() && IsBlankChar(text[p])) ++p;
  std::string curveText(name);
  if (p < text.size() && text[p] == '(') {
    int depth = 0;
    size_t start = p;
    for (; p < text.size(); ++p) {
      if (text[p] == '(') ++depth;
      if (text[p] == ')' && --depth == 0) {
        ++p;
        break;
      }
    }
    if (depth != 0) return ReportError(10406, text.substr(start));
    curveText += text.substr(start, p - start);
  }
  if (p < text.size() && text[p] == '@') {
    size_t start = p++;
    if (p < text.size() && text[p] == '@') ++p;
    while (p < text.size() && IsDigitChar(text[p])) ++p;
    curveText += text.substr(start, p - start);
  }
  int symbol = SymbolOf(std::string(name));
  if (symbol >= 0) FormatDataReference(curveText, ExprSymbolAt(symbol).opcode);
  int found = FindCurveByText(*plot, curveText, 0);
  if (found >= 0 && !plot->Curve(found / 2).usable) found = -1;
  if (found < 0) {
    if (!mayAddCurves && plot->AddingSwitch() && !plot->ContextAdding()) return ReportError(10464, curveText);
    int added = plot->AddCurve(curveText);
    if (added < 0) return ReportError(10464, curveText);
    found = added * 2 + 1;
  }
  if (!noBind) plot->BindCurve(found / 2, thread);
  *position = p;
  if (int rc = PushToken(kOpCurveRef, kPrecOperand, curveText)) return rc;
  tokens[tokenIndex].index = found;
  if (acType) header->complex = 1;
  return 0;
}

int CExpr::FindOrCompileCurve(int* out, std::string_view argument, int /*position*/, CRPNHeader& temporary,
                              std::string* outText) {
  std::string curveText(argument);
  while (!curveText.empty() && IsBlankChar(curveText.back())) curveText.pop_back();
  while (!curveText.empty() && IsBlankChar(curveText.front())) curveText.erase(0, 1);
  if (outText) *outText = curveText;
  int found = FindCurveByText(*plot, curveText, 0);
  if (found >= 0 && !plot->Curve(found / 2).usable) found = -1;
  if (found >= 0) {
    *out = found;
    return 0;
  }
  // Not a curve: the text is compiled on its own.
  int end = 0;
  SubExpressionRequest request;
  request.context = thread;
  request.document = document;
  request.text = curveText;
  request.position = &end;
  request.target = &temporary;
  request.mode = contextMask;
  request.flags = modeFlags;
  request.acType = acType;
  request.quiet = true;
  request.circuit = circuit_;
  request.loops = loops;
  if (int rc = CompileSubExpression(request)) return rc;
  // A 2D plot takes the compiled text as a new curve of its own.
  if (plot->DocumentKind() == 5) {
    int added = plot->AddCurve(curveText);
    if (added >= 0) {
      *out = added * 2 + 1;
      return 0;
    }
  }
  const RPNNode* only = temporary.first;
  if (!only || only->next || only->op != kOpWaveformRef) return 10435;
  *out = only->index;
  return 0;
}

int CExpr::ParseCurveArgument(size_t* position, uint32_t* frameClass) {
  *frameClass |= 0x200000;
  size_t start = *position;
  size_t end = ArgumentEnd(text, start);
  std::string argument = text.substr(start, end - start);
  CRPNHeader temporary;
  std::string curveText;
  int reference = -1;
  if (FindOrCompileCurve(&reference, argument, static_cast<int>(start), temporary, &curveText) != 0) {
    errorStart = static_cast<int>(start);
    errorEnd = static_cast<int>(end);
    return ReportError(10435, argument, text);
  }
  if (int rc = PushToken(kOpWaveformRef, kPrecOperand, curveText)) return rc;
  tokens[tokenIndex].index = reference;
  *position = end;
  return 0;
}

int CExpr::BindBodeCurve(int reference, std::string_view name) {
  constexpr int kOpDb = 96;
  bool bode = false;
  if (reference >= 0 && reference % 2 == 1) {
    int curve = reference / 2;
    CRPNHeader* y = plot->CurveExpression(curve, 1);
    const RPNNode* last = y ? y->last : nullptr;
    bode = last && (last->op == kOpDb || last->op == kOpPh) && plot->Curve(curve).x == "F";
  }
  if (!bode) return ReportError(10438, name);
  std::string error;
  if (plot->BindBodeCurve(reference, &error)) return ReportError(kErrMessageReady, error);
  return 0;
}

int RebindCurveReferences(CThread* context, IExprPlot& plot, bool quiet, std::string* errorText) {
  const bool stability = plot.AnalysisKind() == kAnalysisStability;
  const int curves = plot.CurveCount();
  for (int i = 0; i < curves; ++i) {
    for (int which = 0; which < 2; ++which) {
      CRPNHeader* compiled = plot.CurveExpression(i, which);
      if (!compiled) continue;
      for (RPNNode* node = compiled->first; node; node = node->next) {
        if (node->op != kOpWaveformRef || (node->index != -10 && node->index != -9)) continue;
        const bool bodeMarker = node->index == -10;
        std::string argument = node->text.substr(0, ArgumentEnd(node->text, 0));
        CRPNHeader scratch;
        CExpr e(context);
        e.SetCircuit(&CircuitOfContext(context));
        e.Init(0, nullptr, argument, &scratch, 0x1, 0x800);
        e.plot = &plot;
        e.quiet = quiet;
        int found = stability ? FindCurveByText(plot, argument, 0) : e.FindCurveInPlot(argument);
        if (found < 0) {
          // Not a curve: compiled on its own; when even that fails, a
          // curve of that text is made.
          CRPNHeader sub;
          int position = 0;
          SubExpressionRequest request;
          request.context = context;
          request.text = argument;
          request.position = &position;
          request.target = &sub;
          request.quiet = true;
          if (CompileSubExpression(request) == 0) {
            if (stability) plot.RegisterPerformanceExpression(sub);
          } else {
            int added = plot.AddCurve(argument);
            if (added >= 0) found = added * 2 + 1;
          }
        }
        node->index = found;
        int rc = bodeMarker ? e.BindBodeCurve(found, argument) : 0;
        if (rc && errorText) *errorText = scratch.errorText;
        e.Reset();
        if (rc) return rc;
      }
    }
  }
  return 0;
}

size_t ParseMeasurePrefix(std::string_view s, int* number) {
  constexpr std::string_view kPrefix = "'MEASURE";
  if (s.size() < kPrefix.size() + 3 || !str_equal_nocase(s.substr(0, kPrefix.size()), kPrefix)) return 0;
  size_t p = kPrefix.size();
  long long n = 0;
  size_t digits = p;
  while (p < s.size() && IsDigitChar(s[p])) {
    if (n < 1000000000) n = n * 10 + (s[p] - '0');
    ++p;
  }
  if (p == digits || p + 1 >= s.size() || s[p] != '\'' || s[p + 1] != '.') return 0;
  *number = static_cast<int>(n);
  return p + 2;
}

int CExpr::ResolveMeasureReference(std::string_view name, int* code) {
  *code = 0;
  int number = -1;
  int caseIndex = header->caseIndex;
  size_t prefix = ParseMeasurePrefix(name, &number);
  if (prefix) {
    name.remove_prefix(prefix);
    caseIndex = -1;  // the base case
  }
  int result = plot->FindMeasureResult(name, caseIndex, number);
  if (result >= 0) return result;
  size_t open = name.find('(');
  std::string base(name.substr(0, open));
  if (!plot->HasMeasureDefinition(base, caseIndex, -1) && !plot->HasMeasureDefinition(base, -1, -1)) {
    if (plot->IsPerformanceFunction(base)) return -1;
    return -1;
  }
  if (open == std::string_view::npos) {
    *code = ReportError(10417, name);
    return -1;
  }
  // The argument list, split at the commas outside nested brackets.
  std::vector<std::string> arguments;
  int depth = 0;
  std::string current;
  size_t p = open + 1;
  bool closed = false;
  for (; p < name.size(); ++p) {
    char c = name[p];
    if (c == '(') ++depth;
    if (c == ')') {
      if (depth == 0) {
        closed = true;
        break;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      arguments.push_back(current);
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  if (!closed || p + 1 != name.size()) {
    *code = ReportError(10406, name);
    return -1;
  }
  arguments.push_back(current);
  for (std::string& argument : arguments) {
    if (plot->FindMeasureResult(argument, caseIndex, -1) < 0) continue;
    int n = plot->MeasureNumber(argument);
    char rewritten[64];
    std::snprintf(rewritten, sizeof rewritten, "%s%d'.", "'Measure", n);
    argument = rewritten + argument;
  }
  if (!plot->HasMeasureDefinition(base, caseIndex, static_cast<int>(arguments.size())) &&
      !plot->HasMeasureDefinition(base, -1, static_cast<int>(arguments.size()))) {
    *code = ReportError(10463, base);
    return -1;
  }
  // An instance that could not be made has said why: the compile stops.
  const int instance = plot->MeasureInstance(base, arguments);
  if (instance < 0) *code = kErrAlreadyReported;
  return instance;
}

int ParseDataIndexes(std::string_view s, size_t* position, std::string* out, int* first) {
  int values[2] = {-1, -1};
  size_t p = *position;
  for (int k = 0; k < 2; ++k) {
    size_t start = p;
    bool bracket = p < s.size() && s[p] == '[';
    if (bracket) ++p;
    size_t digits = p;
    long long n = 0;
    while (p < s.size() && IsDigitChar(s[p])) {
      if (n < 1000000000) n = n * 10 + (s[p] - '0');
      ++p;
    }
    if (p == digits) {
      p = start;
      break;
    }
    if (bracket && p < s.size() && s[p] == ']') ++p;
    values[k] = static_cast<int>(n);
    if (out) out->append(s.substr(start, p - start));
  }
  *position = p;
  *first = values[0];
  return values[1];
}

void CExpr::FormatDataReference(std::string& refText, int opcode) {
  size_t p = 0;
  while (p < refText.size() && refText[p] != '[' && !IsDigitChar(refText[p]) && refText[p] != '(') ++p;
  std::string name = refText.substr(0, p);
  if (p < refText.size() && refText[p] == '(') ++p;
  int first = -1;
  int second = ParseDataIndexes(refText, &p, nullptr, &first);
  if (second < 0 || second >= static_cast<int>(dataList.size())) return;
  const ExprDataEntry& entry = dataList[static_cast<size_t>(second)];
  std::string out;
  if (opcode == kOpBuffer)
    FormatToString(out, "%s(\"%s\")", name.c_str(), entry.file.c_str());
  else if (opcode == kOpCurveX || opcode == kOpCurveY)
    FormatToString(out, "%s(\"%s\",\"%s\")", name.c_str(), entry.file.c_str(), entry.column.c_str());
  else
    FormatToString(out, "%s(%s,%s)", name.c_str(), entry.file.c_str(), entry.column.c_str());
  refText = out;
}

void CExpr::NameDataReferences(std::string& s) {
  if (dataList.empty()) return;
  struct Name {
    std::string_view name;
    int opcode;
  };
  static constexpr Name kNames[] = {{"IMPORT", kOpImport},    {"BUFFER", kOpBuffer},       {"CURVEX", kOpCurveX},
                                    {"CURVEY", kOpCurveY},    {"WAVEFORMX", kOpCurveX},    {"WAVEFORMY", kOpCurveY}};
  for (size_t q = s.find('['); q != std::string::npos; q = s.find('[', q + 1)) {
    size_t start = q;
    while (start > 0 && (std::isalpha(static_cast<unsigned char>(s[start - 1])) || s[start - 1] == '_')) --start;
    const std::string_view name(s.data() + start, q - start);
    int opcode = -1;
    for (const Name& n : kNames)
      if (name == n.name) opcode = n.opcode;
    if (opcode < 0) continue;
    size_t end = q;
    int first = -1;
    const int second = ParseDataIndexes(s, &end, nullptr, &first);
    if (second < 0 || first < 0 || second >= static_cast<int>(dataList.size())) continue;
    std::string ref = s.substr(start, end - start);
    FormatDataReference(ref, opcode);
    s.replace(start, end - start, ref);
    q = start + ref.size() - 1;
  }
}

std::string FindVariableByAddress(IExprCircuit& circuit, const void* address) {
  if (!address) return {};
  const auto symbols = ExprSymbols();
  for (size_t i = 0; i < symbols.size(); ++i) {
    const ExprSymbol& s = symbols[i];
    if (!(s.flags & kSymbolStoredDouble) || StorageHomeOf(s.flags) != StorageHome::kSimulationContext)
      continue;
    if (circuit.VariableAddress(static_cast<int>(i)) == address) return s.name;
  }
  return {};
}

}  // namespace orvx
