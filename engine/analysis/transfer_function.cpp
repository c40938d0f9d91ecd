// Transfer function, input and output impedance from operating-point passes.
#include "engine/analysis/transfer_function.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/compiler/cexpr.h"

namespace orvx {
namespace {

std::string G(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string ErrorWord() {
  char buffer[100];
  LoadResText(buffer, sizeof buffer, kStrErrorWord);
  return buffer;
}

// 1e-6 over the change, "inf" when nothing changed.
std::string ImpedanceText(double before, double after) {
  return before == after ? std::string("inf") : G(kTfPerturbation / (before - after));
}

// The tokens of an output expression: names, and single punctuation.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '(' || c == ')' || c == ',') {
      tokens.emplace_back(1, static_cast<char>(c));
      ++i;
    } else {
      std::size_t j = i;
      while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '(' &&
             text[j] != ')' && text[j] != ',')
        ++j;
      tokens.push_back(text.substr(i, j - i));
      i = j;
    }
  }
  return tokens;
}

bool Is(const std::string& token, char letter) {
  return token.size() == 1 && std::toupper(static_cast<unsigned char>(token[0])) == letter;
}

}  // namespace

bool TransferFunctionCommandEnabled(const TransferFunctionCommandState& s) {
  if (!s.topDocument || s.analysisKind != -1 || s.autoRunActive) return false;
  return s.dynamicRun || (s.schematic && s.componentCount > 0) || s.textDocument;
}

int RunTransferFunctionCommand(const std::function<int()>& runDialog) {
  int code = 0;
  do {
    code = runDialog();
  } while (code == kTfReopenCode);
  return code;
}

bool IsTransferInputKind(int kind) {
  switch (kind) {
    case 11:
    case 13:
    case 16:
    case 17:
    case 30:
    case 35:
    case 37:
    case 154:
      return true;
    default:
      return false;
  }
}

bool IsCurrentInputKind(int kind) { return kind == 11 || kind == 35; }

std::string InputQuantityExpression(int kind, const std::string& sourceName) {
  return (IsCurrentInputKind(kind) ? "V(" : "I(") + sourceName + ")";
}

OutputProbe ParseOutputProbe(const std::string& expression) {
  OutputProbe probe;
  const std::vector<std::string> t = Tokens(expression);
  if (t.size() == 4 && Is(t[0], 'I') && t[1] == "(" && t[3] == ")") {
    probe.kind = OutputProbe::kCurrent;
    probe.name = t[2];
  } else if (t.size() == 4 && Is(t[0], 'V') && t[1] == "(" && t[3] == ")") {
    probe.kind = OutputProbe::kVoltage;
    probe.nodeA = t[2];
    probe.nodeB = "0";
  } else if (t.size() == 6 && Is(t[0], 'V') && t[1] == "(" && t[3] == "," && t[5] == ")") {
    probe.kind = OutputProbe::kVoltage;
    probe.nodeA = t[2];
    probe.nodeB = t[4];
  }
  return probe;
}

TransferFunctionResult CalculateTransferFunction(TransferFunctionPasses& passes) {
  TransferFunctionResult r;
  double y0 = 0, y1 = 0, s0 = 0, s1 = 0;
  int kind = 0;
  r.code = passes.TransferPass(0, &y0, &s0, &kind);
  if (!r.code) {
    int kind1 = kind;
    r.code = passes.TransferPass(1, &y1, &s1, &kind1);
  }
  r.inputKind = kind;
  if (kind == 0) return r;  // no input source: no values, no impedances
  const bool transferOk = r.code == 0;
  if (!transferOk) {
    r.transferText = ErrorWord();
  } else {
    r.transferText = G((y1 - y0) * 1e6);
    r.transferStored = true;
    r.inputImpedanceText = IsCurrentInputKind(kind) ? G((s0 - s1) * 1e6) : ImpedanceText(s0, s1);
    r.inputStored = true;
  }

  bool applicable = false, zero = false;
  std::string value;
  if (transferOk) {
    applicable = true;
    double o0 = 0, o1 = 0;
    r.code = passes.OutputPass(0, y0, &o0, &applicable, &zero);
    if (!r.code && applicable && !zero) r.code = passes.OutputPass(1, y0, &o1, &applicable, &zero);
    if (zero) {
      value = "0";
    } else if (r.code) {
      value = ErrorWord();
    } else {
      value = ImpedanceText(o0, o1);
    }
  }
  if (transferOk && (applicable || zero)) {
    r.outputImpedanceText = value;
    r.outputStored = zero || !r.code;
  } else {
    r.outputImpedanceText = "NA";
  }
  return r;
}

std::string TransferFunctionResultText(const TransferFunctionResult& result, const std::string& expression,
                                       const std::string& inputSource) {
  std::string text = "Output Expression =" + expression + "\r\n";
  text += "Input Source Name =" + inputSource;
  if (result.transferStored) text += "\r\nTransfer Function =" + result.transferText;
  if (result.inputStored) text += "\r\nInput Impedance =" + result.inputImpedanceText;
  if (result.outputStored) text += "\r\nOutput Impedance =" + result.outputImpedanceText;
  if (text.size() > static_cast<std::size_t>(kTfResultTextLimit)) text.resize(kTfResultTextLimit);
  return text;
}

int EvaluateAtOperatingPoint(CThread& context, const std::string& text, double* value) {
  *value = 0;
  CRPNHeader header;
  CExpr e(&context);
  const int kind = context.analysisKind;
  e.Init(0, context.ownerDocument, text, &header, kind >= 0 && kind < 31 ? 1 << kind : 1, 0x800);
  const int compiled = e.setuprpn();
  e.Reset();
  if (compiled) return compiled;
  ComplexValue result{};
  if (header.gettotal(&context.threadRecord, &result)) {
    ReportText(&context, 0, "%s", header.errorText.c_str());
    return kErrAlreadyReported;
  }
  *value = result.re;
  return 0;
}

GridTextItem* PlaceTransferFunctionText(CCirThread& circuit, int section, int page, const std::string& text,
                                        bool remove, int x, int y, int textHeight) {
  GridTextItem* found = nullptr;
  for (CNode* node = circuit.gridTexts.head; node && !found; node = node->next) {
    auto* t = static_cast<GridTextItem*>(node);
    if (t->place.section == section && t->place.page == page && (t->flags & kGridTextBannerTF) &&
        !(t->flags & kGridTextFlagMarker))
      found = t;
  }
  if (found && remove) {
    circuit.DeleteGridText(found);
    return nullptr;
  }
  if (!found && remove) return nullptr;
  char* copy = str_dup(text.c_str());
  if (!copy) return nullptr;
  if (!found) {
    found = circuit.NewGridTextOnPage();
    if (!found) {
      str_free(&copy);
      return nullptr;
    }
    found->place.section = section;
    found->place.page = page;
    const bool stored = !(x == -1 && y == -1);
    found->x = stored ? x : DefaultResultTextX();
    found->y = stored ? y : DefaultResultTextY(textHeight);
  }
  const int oldLength = found->block.text ? static_cast<int>(std::strlen(found->block.text)) : 0;
  str_free(&found->block.text);
  found->block.text = copy;
  found->ReplaceRichText(0, oldLength);
  found->UpdateFlags();
  found->flags |= kGridTextBannerTF;
  return found;
}

int CircuitComponentCount(CThread& context) {
  int count = 0;
  for (CNode* n = context.items.head; n; n = n->next)
    if (static_cast<DrawingItem*>(n)->kind == kItemComponent) ++count;
  return count;
}

CCTDoc* ContextDocument(CThread& context) { return context.ownerDocument; }

std::vector<std::string> TransferInputSourceNames(CThread& context) {
  std::vector<std::string> names;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !context.IsComponentEnabled(item, -1)) continue;
    if (!IsTransferInputKind(context.GetEffectiveType(static_cast<ComponentItem*>(item)))) continue;
    std::string name = CopyPartName(item);
    if (!name.empty()) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void AddTransferOutputHistory(std::string (&history)[10], const std::string& expression) {
  int at = 9;
  for (int i = 0; i < 10; ++i)
    if (str_equal_nocase(history[i], expression)) {
      at = i;
      break;
    }
  for (int i = at; i > 0; --i) history[i] = std::move(history[i - 1]);
  history[0] = expression;
}

std::string TransferFunctionCommandLine(const std::string& expression, const std::string& inputSource) {
  return ".TF " + expression + " " + inputSource;
}

}  // namespace orvx
