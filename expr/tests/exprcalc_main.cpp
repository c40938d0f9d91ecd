// exprcalc "<text>": compiles and evaluates one expression with no circuit
// and prints "re im code"; an error text goes to standard error.
#include <cstdio>

#include "core/errors/fp_guard.h"
#include "expr/eval/calculate_text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: exprcalc \"<expression>\"\n");
    return 2;
  }
  orvx::InitError();
  orvx::CalculatedValue r = orvx::CalculateText(argv[1]);
  std::printf("%.17g %.17g %d\n", r.value.re, r.value.im, r.code);
  std::fflush(stdout);
  if (r.code && !r.error.empty()) std::fprintf(stderr, "%s\n", r.error.c_str());
  return r.code ? 1 : 0;
}
