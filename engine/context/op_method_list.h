// The operating-point methods' codes and names, the record a circuit
// document keeps per analysis of their order and measured times, and which
// of the lists a run uses. The strategies that try the methods are the
// engine's op layer.
#pragma once

#include <cstdint>

namespace orvx {

class CThread;

inline constexpr int kOPMethodCount = 5;
inline constexpr int kMethodNewtonRaphson = 0;
inline constexpr int kMethodSourceStepping = 1;
inline constexpr int kMethodDiagonalGmin = 2;
inline constexpr int kMethodJunctionGmin = 3;
inline constexpr int kMethodPseudoTransient = 4;

// 'Standard Newton-Raphson', 'Source Stepping', ...; "" for other codes.
const char* OPMethodName(int code);

// Index of the method whose name equals the text without regard to case; -1.
int OPMethodFromName(const char* name);

// One analysis kind's ordered list of the methods to try, in slot order
// (-1 an empty slot), with what the last timing test measured for the
// method in each slot: milliseconds (-2 it failed, 0 not measured) and
// iterations.
struct OPMethodList {
  std::int32_t Method[kOPMethodCount] = {0, 1, 2, 3, 4};
  std::int32_t TimeMs[kOPMethodCount] = {};
  std::int64_t Iterations[kOPMethodCount] = {};
};
// The lists of a circuit document, by analysis kind 0 Transient ... 7 DynamicDC.
inline constexpr int kOPMethodListCount = 8;
// Methods 0 to 4 in order, nothing measured.
void InitOPMethodList(OPMethodList* list);

// After a timing test, from the times and counts of each method code: slot
// j gets the method with the j-th smallest time compared as unsigned, so
// failed methods (-2) follow every measured one and equal times keep code
// order.
void ReorderMethodsByTime(OPMethodList& list, const std::int32_t (&times)[kOPMethodCount],
                          const std::int64_t (&counts)[kOPMethodCount]);

// What the main window's modes say about the list a run uses. The shell
// registers the real answer; headless, the main analysis kind is the one
// the context runs, and a dynamic kind (6, 7) means dynamic mode.
struct OPMethodModes {
  bool analysisMode = false;  // the worst-case run or the transfer-function dialog has set its flag
  bool dynamicMode = false;   // dynamic AC/DC mode is on
  int dynamicKind = -1;       // 6 DynamicAC, 7 DynamicDC
  int mainKind = -1;          // the current main analysis kind
};
using OPMethodModesSource = OPMethodModes (*)(const CThread& context);
void SetOPMethodModesSource(OPMethodModesSource source);  // null: the headless answer
OPMethodModes CurrentOPMethodModes(const CThread& context);
// The list the current analysis of the context's document uses, or null:
// in the worst-case or transfer-function mode the main kind's list; in
// dynamic mode list 6 or 7 of the dynamic kind; else the main kind's when
// it is 0 to 5.
OPMethodList* GetCurrentOPMethodList(CThread* context);
// Whether the context's run is the methods dialog's timing test (its plot
// document's TestingOPMethods).
bool TestingOPMethodsOf(const CThread& context);

}  // namespace orvx
