// The point arrays of a waveform data source: zero-filled arrays of the
// asked size, reloads and frees that leave no block behind (counted by the
// C heap's live bytes), borrowed arrays never released, empty waveforms and
// a heap that runs out part way.
#include "plots/waveforms/waveform_source.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <vector>

#include "core/mem/mem.h"
#include "core/str/str.h"

namespace orvx {
namespace {

std::size_t LiveHeapBytes() { return mallinfo2().uordblks; }

void SetTexts(WaveformSource& s) {
  s.referenceText = str_dup("IMPORT(\"wave.usr\",\"V(OUT)\")");
  s.fileName = str_dup("wave.usr");
  s.label = str_dup("V(OUT)");
}

TEST(WaveformSource, ArraysAreZeroFilledAndSized) {
  WaveformSource s;
  ASSERT_EQ(s.AllocData(1000, true), 0);
  EXPECT_EQ(s.pointCount, 1000);
  ASSERT_TRUE(s.x && s.y && s.z);
  EXPECT_GE(str_msize(s.x), 1000 * 8u);
  EXPECT_GE(str_msize(s.y), 1000 * 16u);
  EXPECT_GE(str_msize(s.z), 1000 * 16u);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(s.x[i], 0.0);
    EXPECT_EQ(s.y[i].re + s.y[i].im + s.z[i].re + s.z[i].im, 0.0);
  }
  s.FreeContents();
  WaveformSource fresh;
  ASSERT_EQ(fresh.AllocData(10, false), 0);
  EXPECT_EQ(fresh.z, nullptr);
  fresh.FreeContents();
}

TEST(WaveformSource, ReloadsAndFreesLeaveNothingBehind) {
  WaveformSource s;
  SetTexts(s);
  ASSERT_EQ(s.AllocData(5000, true), 0);
  const std::size_t loaded = LiveHeapBytes();
  // Reloading, with and without Z, releases what the source held: the heap
  // does not grow over many reloads.
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(s.AllocData(5000, i % 2 == 0), 0);
    if (i % 2) {
      EXPECT_EQ(s.z, nullptr);  // no Z left over from a complex load
    }
  }
  ASSERT_EQ(s.AllocData(5000, true), 0);
  EXPECT_LE(LiveHeapBytes(), loaded + 1024);
  s.FreeContents();
  EXPECT_TRUE(!s.x && !s.y && !s.z && !s.fileName && !s.label && !s.referenceText);
  s.FreeContents();  // twice: nothing left to release
  EXPECT_EQ(s.pointCount, 0);
}

TEST(WaveformSource, BorrowedArraysAreNeverReleased) {
  WaveformSource holder;
  ASSERT_EQ(holder.AllocData(100, true), 0);
  holder.x[99] = 42;
  holder.y[99] = {1, 2};
  for (int reload : {0, 1}) {
    WaveformSource s;
    SetTexts(s);
    s.borrowedData = 1;
    s.pointCount = holder.pointCount;
    s.x = holder.x;
    s.y = holder.y;
    s.z = holder.z;
    if (reload) {
      // Loading its own data lets the borrowed arrays go.
      ASSERT_EQ(s.AllocData(10, false), 0);
      EXPECT_EQ(s.borrowedData, 0);
      EXPECT_NE(s.x, holder.x);
    }
    s.FreeContents();
    EXPECT_FALSE(s.fileName || s.label || s.referenceText);
    // The holder's arrays are intact and usable.
    EXPECT_EQ(holder.x[99], 42);
    EXPECT_EQ(holder.y[99].im, 2);
    holder.z[99].re = 3;
  }
  holder.FreeContents();
}

TEST(WaveformSource, AnEmptyWaveformIsAnEmptySource) {
  WaveformSource s;
  ASSERT_EQ(s.AllocData(20, true), 0);
  EXPECT_EQ(s.AllocData(0, true), 0);
  EXPECT_TRUE(!s.x && !s.y && !s.z);
  EXPECT_EQ(s.pointCount, 0);
  EXPECT_EQ(s.AllocData(-5, false), 0);
  EXPECT_EQ(s.pointCount, 0);
}

TEST(WaveformSource, TheFirstArrayThatCannotBeMadeEndsTheLoad) {
  // Each array is one heap call and one retry: skip the X array, fail Y.
  WaveformSource s;
  ASSERT_EQ(s.AllocData(10, true), 0);
  ComplexValue* oldZ = s.z;
  FailNextHeapCalls(2, 1);
  EXPECT_EQ(s.AllocData(100, true), 15002);
  FailNextHeapCalls(0);
  EXPECT_NE(s.x, nullptr);  // made before the failure: kept
  EXPECT_GE(str_msize(s.x), 100 * 8u);
  EXPECT_EQ(s.y, nullptr);
  EXPECT_EQ(s.z, oldZ);  // not reached
  EXPECT_EQ(s.pointCount, 0);
  ASSERT_EQ(s.AllocData(100, true), 0);  // the next load releases what was kept
  s.FreeContents();
}

}  // namespace
}  // namespace orvx
