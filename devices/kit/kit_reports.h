// What the kit calls back into the program for: reports to the user, the
// Inf/NaN check after an evaluation, junction limiting and guarded
// exponentials, allocation, lists, temperatures and polarity defaults. Also
// the binding's own report dispatcher onto the interface record.
//
// A text the kit sends is shown as it stands, never used as a format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kit/kit_library.h"

namespace orvx::kit {

using kitlib::KitExpCoefficients;
using kitlib::KitInstanceObject;
using kitlib::KitJunctionRecord;

// The kit's report routine (code 0..11, argument texts a1, a2, ... closed by
// a null entry; a missing argument reads as an empty text).
void sk_report_to_simulator(int code, const char* const* args);
// The binding's dispatcher onto the interface's message and report routines
// (texts of at most 1023 characters).
void SK_report_to_simulator(int code, const char* const* args);

// Where sk_report_to_simulator's texts go: category 'W' or 'E' and the text.
// The default hands them to ReportMessage ("sF", no context, flags 0); a test
// may collect them instead (null restores the default).
using KitReportSink = void (*)(char category, const char* text);
void SetKitReportSink(KitReportSink sink);
// Reports in progress (the main frame's counter while a kit report is shown).
int KitReportsInProgress();
// The switch that enables code 2 of SK_report_to_simulator (1 by default).
void SetKitClippingSwitch(std::uint8_t value);

// Inf/NaN check of a kit instance's outputs after an evaluation; falls silent
// after 10 findings in the whole program.
void KitCheckFinite(KitInstanceObject* instance, const char* occurrence, const char* instanceName);
void ResetKitFiniteCounter();  // for tests: the program-wide count back to 0

// Allocation: a zeroed block, or null after reporting code 11. A failed
// resize also gives null (and reports) instead of ending the process.
void* KitCalloc(std::size_t bytes);
void* KitRealloc(void* block, std::size_t bytes);
// For tests: the next `count` allocations of the binding succeed and the
// ones after fail (-1: none fails, the default).
void FailKitAllocationsAfter(int count);

// Limiting callbacks (installed into each kit instance's limiting record).
void KitJunctionLimit(double is, double* v, double vprev, double c, double* offset, double* g, double vc,
                      double gm, int disable, int limitFlag, int iteration, int* limited, double* current);
void MUT_pstar_exp(double x, double ignored, double* value, double* derivative);
void KitCriticalVoltage(double is, double ignored, double nvt, double* out);
void KitVoltageStepLimit(double* v, double x, int disable, int iteration, int* limited);
void KitJunctionSetup(double ignored, double is, double k1, double b, double k2, KitJunctionRecord* junction);
// result: value, d/dx, d2/dx2, d/dm, mixed; 0, or 5 on overflow.
int MUT_pstar_explim(double x, const KitExpCoefficients* coefficients, double* result);
// result: I, offset, G, the charge term, 0, 0.
void KitJunctionLimitCharge(double* v, double vprev, double gm, int disable, int limitFlag, int iteration,
                            int* limited, KitJunctionRecord* junction, double* result);

// The kit's two list layouts: a list of pointers and a list of 32-bit
// integers, each with a count and a capacity that grows by 10.
struct KitPointerList {
  void** items = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
};
struct KitIntList {
  std::int32_t* items = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
};
// 0, or 1 when the list cannot grow (nothing appended).
int KitListAppend(KitPointerList* list, void* item);
int KitListAppend(KitIntList* list, std::int32_t item);
void KitListRemove(KitPointerList* list, void* item);
void KitListRemove(KitIntList* list, std::int32_t item);

void KitDeviceTemperatures(double t1, double t2, double t3, double t4, double tmin, double tmax, double* out1,
                           double* out2);
void KitDeviceTemperaturesFlagged(double t1, double t2, double t3, double t4, double tmin, double tmax,
                                  double* out1, double* out2, int* inside);

// An output record as KitClearOutputs sees it.
struct KitOutputRecord {
  double value;
  double* derivatives;
};
void KitClearOutputs(KitOutputRecord* outputs, int count, const std::int32_t* list, double* block,
                     int rowLength);

// A descriptor's two defaults as KitDefaultsByPolarity reads them.
struct KitDefaultPair {
  double n;
  double p;
};
// 0 with the polarity word (85 or 170) and the values, or 4 when the type
// word has neither mask's bit.
int KitDefaultsByPolarity(std::uint32_t type, std::uint32_t nMask, std::uint32_t pMask, int count,
                          const KitDefaultPair* descriptors, int* polarity, double* values);

}  // namespace orvx::kit
