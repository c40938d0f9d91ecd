// Small services of every run loop and several analysis set-ups: the
// keyboard poll that stops, pauses or freezes a run, the display of run
// errors against the analysis limits, the texts of digital values, and the
// splitting and evaluation of comma-separated lists of analysis settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/lists/node_list.h"
#include "core/report/report_message.h"
#include "engine/context/run_keyboard.h"
#include "expr/eval/digital_expressions.h"

namespace orvx {

class CThread;

// ---- run errors
// The code letters of a run error report: with a limits view by (label,
// text, formatted text); without one by (text, formatted text).
const char* RunErrorCodeLetters(bool limitsView, bool label, bool text, bool formatted);
// AC field mapping of the alternative mode: 0 to 5/8, 2 to 6/9, 4 to 1/3,
// 5 to 4/7 (the first value for variant 3); other fields stay.
int MapAcFieldType(int fieldType, int variant);

// A run error is about to show the analysis limits: the running optimizer
// puts back the frequency range and run switches it replaced, so the
// dialog shows (and keeps) the user's own. Null: nothing to put back.
void SetOptimizerLimitsRestorer(void (*restore)());

void ShowRunError(CThread* context, int placeKind, int fieldType, int row, const char* text,
                  const char* formattedText, int code, const char* context1 = nullptr,
                  const char* context2 = nullptr, const char* context3 = nullptr,
                  const char* context4 = nullptr);
void ShowRunErrorCode(CThread* context, int placeKind, int row, int fieldType, const char* text, int code);
void ShowRunErrorText(CThread* context, int placeKind, int fieldType, int row, const char* text,
                      const char* formattedText);
void ShowRunErrorPlace(CThread* context, int placeKind, int fieldType, int row, const char* text, int code,
                       const char* context1, const char* context2);
// The most points one AC or DC sweep may take. A step too small for its
// range (.DC V1 0 1 1e-300, .AC LIN 1e12) would run until stopped.
inline constexpr double kMaxSweepPoints = 1e8;
inline constexpr int kMsgTooManySweepPoints = 10484;
// 0 when a sweep of the given number of points may run; else message 10484
// on the limit field (placeKind 1) and 15055.
int CheckSweepPointCount(CThread* context, int fieldType, const char* fieldText, double points);
// Reports 15002 once per run (the run's plot document keeps the mark).
void ReportRunOutOfMemory();
// Makes ReportRunOutOfMemory the point stores' report (program start-up;
// tests of a store running short of memory).
void InstallRunMemoryReport();
void ShowAnalysisPrompt();

// Where run errors go; the default is ReportMessage. Tests record.
using RunErrorSink = int (*)(CThread* context, const char* codes, std::span<const ReportArg> args);
void SetRunErrorSink(RunErrorSink sink);

// ---- digital values
inline constexpr std::uint32_t kRadixBinary = 0x2000000;
inline constexpr std::uint32_t kRadixOctal = 0x1000000;
inline constexpr std::uint32_t kRadixDecimal = 0x10000000;
inline constexpr std::uint32_t kRadixHex = 0x800000;
inline constexpr std::uint32_t kRadixMask = 0x13800000;

// The expression is given by its display flags (its radix bits). Both
// return the length written.
int FormatBusValue(std::uint32_t displayFlags, char* buffer, int size, double value, int bitCount);
int FormatDigitalValue(std::uint32_t displayFlags, char* buffer, int size, double value, int bitCount);

// A token of a compiled expression as the bus-width scan sees it.
struct BusWidthToken {
  int code = 0;
  bool integerConstant = false;
  double value = 0;
};
inline constexpr int kTokenBusIndex = 131;
int DigitalBusWidth(std::span<const BusWidthToken> tokens);

// ---- comma lists (commas inside parentheses belong to their item)
std::vector<double> SplitCommaList(CThread* context, const char* text, int* count, std::string* error);
std::optional<std::string> EvaluateValueList(CThread* context, const char* text, double* values, int count,
                                             bool strict);
std::optional<std::string> EvaluateValueListLoose(CThread* context, const char* text, double* values,
                                                  int count);
std::optional<std::string> EvaluateValuePair(CThread* context, const char* text, double* first,
                                             double* second, int* firstMark, int* secondMark);
// Cuts text at its first top-level comma; the rest after it, or null.
char* SplitAtTopComma(char* text);
void SplitTextTriple(const char* text, char* first, int firstSize, char* second, int secondSize, char* third,
                     int thirdSize);
int SplitWordList(const char* text, int* count, std::vector<std::string>* words);

// A node of a range list: the node's kind and two values.
struct RangeNode : CNode {
  double values[2];
};
int SameRangeList(const CNodeList& a, const CNodeList& b);

}  // namespace orvx
