// Memory of compiles, through the test binary's operator new: running out
// of memory anywhere in a compile gives an error result, never an exception
// out of the compiler (operator new fails once, at a chosen allocation, and
// every allocation of a compile is tried in turn); and the bytes a compile
// allocates grow linearly with generated texts. (Their compile time is
// measured in bench/expr_compile_bench.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "core/errors/result_codes.h"
#include "core/tests/failing_operator_new.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/generated_texts.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

using orvx::testing::g_allocationsBeforeFailure;
using orvx::testing::g_bytesAllocated;

// Runs compile(k) with the k-th allocation of the compile failing (compile
// arms it with Arm(k) once its own records are made), for k = 0, 1, ...
// until a run makes no failing allocation; every run must end with a result.
template <typename Compile>
void FailEachAllocation(const char* entry, Compile compile) {
  int failures = 0;
  for (long k = 0; k < 100000; ++k) {
    FreeTokenPool();  // the buffer is allocated afresh each time
    int rc = -1;
    try {
      rc = compile(k);
    } catch (const std::bad_alloc&) {
      g_allocationsBeforeFailure = -1;
      ADD_FAILURE() << entry << ": out of memory escaped at allocation " << k;
      continue;
    }
    bool failed = g_allocationsBeforeFailure < 0;
    g_allocationsBeforeFailure = -1;
    if (!failed) {
      // Every allocation of the compile has been made to fail once.
      EXPECT_EQ(rc, 0) << entry;
      break;
    }
    ++failures;
    EXPECT_TRUE(rc == 0 || rc == kErrMessageReady || rc == kErrAlreadyReported || rc == kErrOutOfMemory)
        << entry << " " << k << " " << rc;
  }
  EXPECT_GT(failures, 10) << entry;
}

TEST(CompileOutOfMemory, EveryAllocationMayFail) {
  const std::string text = "SIN(1)*2+SERIES(N,1,3,N*2)+(1>0?3:4)+SUM(2,T)";
  FailEachAllocation("setuprpn", [&](long k) {
    CRPNHeader header;
    CExpr e(nullptr);
    g_allocationsBeforeFailure = k;
    e.Init(0, nullptr, text, &header, 1, 0x800);
    e.quiet = true;
    int rc = e.setuprpn();
    e.Reset();
    return rc;
  });
  FailEachAllocation("CompileText", [&](long k) {
    CRPNHeader header;
    std::string error;
    g_allocationsBeforeFailure = k;
    return header.CompileText(nullptr, "SIN(2)*3+(1>0?3:4)", nullptr, nullptr, -1, -1, -1, &error, 0);
  });
  FailEachAllocation("CompileSubExpression", [&](long k) {
    CRPNHeader header;
    std::string error;
    SubExpressionRequest r;
    r.text = text;
    r.target = &header;
    r.errorText = &error;
    r.quiet = true;
    r.flags = 1;
    r.probeMode = 1;
    g_allocationsBeforeFailure = k;
    return CompileSubExpression(r);
  });
}

struct CompileCost {
  int rc = 0;
  size_t bytes = 0;  // allocated during the compile (the token buffer included)
  int nodes = 0;
};

CompileCost Cost(const std::string& text) {
  FreeTokenPool();
  CompileCost cost;
  CRPNHeader header;
  CExpr e(nullptr);
  size_t before = g_bytesAllocated;
  e.Init(0, nullptr, text, &header, 1, 0x800);
  e.quiet = true;
  cost.rc = e.setuprpn();
  cost.bytes = g_bytesAllocated - before;
  cost.nodes = header.nodeCount;
  e.Reset();
  return cost;
}

TEST(CompileMemory, GrowsLinearlyWithGeneratedTexts) {
  const std::function<std::string(int)> families[] = {generated::ConditionalSum, generated::MissingElseParts,
                                                      generated::LongSum, generated::SignRun};
  for (const auto& make : families) {
    std::string small = make(250), large = make(1000);
    CompileCost a = Cost(small), b = Cost(large);
    ASSERT_EQ(a.rc, 0) << small.substr(0, 60);
    ASSERT_EQ(b.rc, 0) << large.substr(0, 60);
    double textRatio = static_cast<double>(large.size()) / static_cast<double>(small.size());
    EXPECT_LT(static_cast<double>(b.bytes) / static_cast<double>(a.bytes), 1.5 * textRatio)
        << small.substr(0, 60);
    EXPECT_LT(static_cast<double>(b.nodes) / static_cast<double>(a.nodes), 1.5 * textRatio)
        << small.substr(0, 60);
  }
  // Else parts whose copies multiply level by level: refused with "nested
  // too deeply" once they would outgrow the text, at a cost in proportion
  // to the text (the copies once took 13 GB for 112 characters).
  for (int count : {16, 64}) {
    std::string text = generated::RunawayElseParts(count);
    CompileCost c = Cost(text);
    EXPECT_EQ(c.rc, kErrMessageReady) << count;
    EXPECT_LT(c.bytes, 64 * text.size() + (1u << 20)) << count;
  }
}

}  // namespace
}  // namespace orvx
