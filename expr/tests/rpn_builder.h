// Builds compiled expressions node by node for the evaluator's tests, so
// they do not depend on the compiler.
#pragma once

#include <cstdint>
#include <memory>

#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"

namespace orvx::test {

class Rpn {
 public:
  Rpn() : h(std::make_unique<CRPNHeader>()) {}

  // A constant.
  Rpn& c(double x) { return Add(7, true).value(x); }
  // A digital literal (state 0..6).
  Rpn& d(int state) {
    Add(1, true).last->index = state;
    last->digital = 1;
    return *this;
  }
  // An operator or function that takes values from the stack.
  Rpn& op(int code) { return Add(code, false); }
  // An operand kind that pushes (index and address payloads).
  Rpn& push(int code, int64_t index = 0, void* address = nullptr) {
    Add(code, true);
    last->index = index;
    last->address = address;
    return *this;
  }
  // A function with running state (its block is made as the compiler does).
  Rpn& stateful(int code, int64_t index = 0) {
    Add(code, false).last->index = index;
    AllocRunningState(last);
    return *this;
  }
  Rpn& value(double x) {
    last->value = {x, 0};
    return *this;
  }

  ComplexValue Eval(int* code = nullptr, ExprPointCache* cache = nullptr) {
    ComplexValue r{-999, -999};
    int c = RPNGetTotal(*h, nullptr, &r, cache);
    if (code) *code = c;
    return r;
  }
  int Pass(ExprPass pass) { return RunExprPass(*h, pass); }

  std::unique_ptr<CRPNHeader> h;
  RPNNode* last = nullptr;

 private:
  Rpn& Add(int code, bool pushes) {
    last = h->NewNode(kNodeTagCompiled);
    last->op = code;
    last->pushes = pushes ? 1 : 0;
    h->LinkNode(last);
    return *this;
  }
};

}  // namespace orvx::test
