#include "engine/fourier/work_buffers.h"

#include <gtest/gtest.h>

#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "engine/context/thread.h"
#include "expr/eval/evaluator_scratch.h"

namespace orvx {
namespace {

TEST(engine_fourier_buffers, ComplexColumnsGrowByBlocksAndTables) {
  PagedComplexColumns p;
  ASSERT_EQ(p.Init(2), kOk);
  p.valueCount = 1;
  ASSERT_EQ(p.Reserve(), kOk);
  EXPECT_EQ(p.blocksAllocated, 1);
  EXPECT_EQ(p.tableCapacity, 1000);
  p.valueCount = 2046;
  ASSERT_EQ(p.Reserve(), kOk);
  EXPECT_EQ(p.blocksAllocated, 1);
  p.valueCount = 2047;
  ASSERT_EQ(p.Reserve(), kOk);
  EXPECT_EQ(p.blocksAllocated, 2);  // for every column
  ASSERT_NE(p.Value(1, 2048), nullptr);
  EXPECT_EQ(p.Value(1, 2 * 2048), nullptr);
  p.Value(1, 2047)[1] = 3.5;
  EXPECT_EQ(p.Value(1, 2047)[1], 3.5);

  // A block that cannot be made for every column is made for none, and the
  // count stays, so the next call tries again.
  p.valueCount = 2 * 2048 - 1;
  FailNextHeapCalls(2, 1);  // the second column's block fails (each request is tried twice)
  EXPECT_EQ(p.Reserve(), kErrOutOfMemory);
  FailNextHeapCalls(0);
  EXPECT_EQ(p.blocksAllocated, 2);
  EXPECT_EQ(p.Value(0, 2 * 2048), nullptr);
  ASSERT_EQ(p.Reserve(), kOk);
  EXPECT_EQ(p.blocksAllocated, 3);
  p.Release();

  // The block tables grow 1000 entries at a time.
  ASSERT_EQ(p.Init(1), kOk);
  p.valueCount = 1000 * 2048 - 2;
  ASSERT_EQ(p.Reserve(), kOk);
  EXPECT_EQ(p.tableCapacity, 1000);
  p.valueCount = 1000 * 2048 - 1;
  ASSERT_EQ(p.Reserve(), kOk);
  EXPECT_EQ(p.tableCapacity, 2000);
  EXPECT_EQ(p.blocksAllocated, 1001);
  EXPECT_EQ(p.Value(0, 7)[0], 0.0);
  p.Release();
  EXPECT_EQ(p.tables, nullptr);
}

TEST(engine_fourier_buffers, WorkSetKeepsWhatItMadeUntilRelease) {
  FourierWorkSet w;
  ASSERT_EQ(w.Allocate(8), kOk);
  for (double* a : w.arrays) {
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[8], 0.0);  // n + 1 entries, zero
  }
  w.Release();
  FailNextHeapCalls(2, 2);  // the third array fails
  EXPECT_EQ(w.Allocate(8), kErrOutOfMemory);
  FailNextHeapCalls(0);
  EXPECT_EQ(w.result, kErrOutOfMemory);
  EXPECT_NE(w.arrays[1], nullptr);
  EXPECT_EQ(w.arrays[2], nullptr);
  w.Release();
  for (double* a : w.arrays) EXPECT_EQ(a, nullptr);
}

TEST(engine_fourier_buffers, InitialStates) {
  FourierSettings f;
  f.windowStart = 1;
  f.Init();
  EXPECT_EQ(f.method, 1654);
  EXPECT_EQ(f.windowStart, 0.0);
  EXPECT_TRUE(f.upperTimeText.empty());
  CThread t;
  EXPECT_EQ(t.fourier.method, 1654);
  EXPECT_EQ(t.pointsInDocumentStore.load(), 0);
  EvaluatorScratch e;
  EXPECT_EQ(e.samples, nullptr);
  EXPECT_EQ(e.mode, 0);
}

}  // namespace
}  // namespace orvx
