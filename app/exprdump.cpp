// exprdump "<text>": compiles an expression against the symbol table and
// prints its compiled list, or the error code with its span. Names the
// language does not know are bound as free variables; node names made of
// digits are nodes of a stand-in circuit, so V(1) compiles.
// Usage: exprdump [-n] "<text>"; -n skips constant folding.
#include <cstdio>
#include <string>

#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_dump.h"

namespace {

class DigitNodes final : public orvx::IExprCircuit {
 public:
  int FindNodeNumber(std::string_view name, bool, int) override {
    if (name.empty() || name.size() > 6) return -1;
    for (char c : name)
      if (c < '0' || c > '9') return -1;
    return std::stoi(std::string(name));
  }
  double* NodeValueAddress(int) override { return &value_; }

 private:
  double value_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // -n: no constant folding (the list as the conversion made it).
  bool fold = true;
  if (argc == 3 && std::string(argv[1]) == "-n") {
    fold = false;
    ++argv;
    --argc;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: exprdump [-n] \"<expression>\"\n");
    return 2;
  }
  DigitNodes circuit;
  orvx::ExprNameTable names;
  double values[64] = {};
  names.names.assign(64, "");
  names.classMasks.assign(64, 0xffffffffu);
  for (double& v : values) names.addresses.push_back(&v);

  orvx::CRPNHeader header;
  orvx::CExpr expr(nullptr);
  expr.SetCircuit(&circuit);
  expr.Init(0, nullptr, argv[1], &header, fold ? 0x1 : 0x101, 0x800);
  expr.quiet = true;
  expr.boundMode = 1;
  expr.SetNameTable(&names);
  int rc = expr.setuprpn();
  if (rc) {
    std::printf("error %d [%d,%d]: %s\n", rc, expr.errorStart, expr.errorEnd, header.errorText.c_str());
    return 1;
  }
  std::printf("%s\n%s", orvx::RpnText(header).c_str(), orvx::DumpNodes(header).c_str());
  return 0;
}
