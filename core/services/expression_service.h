// What the number routines need from the expression language and the
// simulation contexts, which live above the core: compile-and-evaluate of a
// text, the definition expansion of a section, and the few context fields
// they write. The expression layer registers the real service; the headless
// default has no expression language, so only plain numbers evaluate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvx {

class CThread;

struct ExpressionOutcome {
  int code = 0;  // 0 success, else the compiler's code
  double value[2] = {0, 0};
  std::string error;  // the compiler's error text
  int errorStart = 0;
  int errorEnd = 0;
  std::uint64_t dependencies = 0;  // kinds of quantities the expression refers to
  bool runtime = false;            // refers to run-time data
};

class IExpressionService {
 public:
  virtual ~IExpressionService() = default;
  // Compiles text in the context's document with the two option masks and
  // evaluates it; on success the context keeps the evaluation handle.
  virtual ExpressionOutcome Evaluate(CThread*, std::string_view /*text*/, unsigned /*mask1*/,
                                     unsigned /*mask2*/, int /*exprFlags*/) {
    ExpressionOutcome out;
    out.code = 1;
    out.error = "Expressions cannot be evaluated here.";
    return out;
  }
  virtual void ClearEvaluationHandle(CThread*) {}
  // The context's flag that the last number read was followed by C.
  virtual void SetTrailingC(CThread*, int) {}
  virtual CThread* CurrentCircuitContext() { return nullptr; }
  // The program-wide settings record (a context whose option fields hold the
  // global settings); null until the engine provides it.
  virtual CThread* GlobalSettings() { return nullptr; }
  virtual int CurrentSection(CThread*) { return -1; }
  // Expands the definitions of a section used in text into *out; 0 or an
  // error code (a message number).
  virtual int Substitute(CThread*, int /*section*/, int /*row*/, std::string_view text, std::string* out) {
    *out = std::string(text);
    return 0;
  }
  // The same for a text that is an expression as a whole, as inside braces:
  // the `.PARAM` and `.FUNC` names of the section are seen in it too.
  virtual int SubstituteExpression(CThread* context, int section, int row, std::string_view text,
                                   std::string* out) {
    return Substitute(context, section, row, text, out);
  }
};

}  // namespace orvx
