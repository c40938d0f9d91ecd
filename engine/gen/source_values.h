// The value text of an independent SPICE source: a DC value, an AC
// magnitude and phase, one transient function with its parameters (PULSE,
// SIN, EXP, PWL, SFFM, NOISE, GAUSSIAN) and LOT and DEV tolerances after any
// numeric field. Read into a source record, or split into the texts or the
// character spans of its fields for the attribute dialog and editing.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/devices/source_records.h"

namespace orvx {

class CThread;
struct DrawingItem;

inline constexpr int kMsgPwlTimeWithoutValue = 10621;
inline constexpr int kMsgTooFewParameters = 10622;
inline constexpr int kMsgStimulusInSource = 10623;
inline constexpr int kMsgRepeatWithoutCount = 10624;
inline constexpr int kMsgRepeatWord = 10625;
inline constexpr int kMsgEndRepeatAlone = 10626;
inline constexpr int kMsgRepeatNotEnded = 10627;
inline constexpr int kMsgTimeScaleMissing = 10629;
inline constexpr int kMsgValueScaleMissing = 10630;
inline constexpr int kMsgEmptyRepeat = 10632;
inline constexpr int kMsgTimeScaleZero = 10633;
inline constexpr int kMsgGaussianSigma = 10634;
inline constexpr int kMsgPwlTimeNotValue = 10635;
inline constexpr int kMsgSecondDcValue = 10839;
inline constexpr int kMsgUnexpectedField = 11903;
// The longest point file a piece-wise linear source reads.
inline constexpr std::size_t kMaxPwlFileSize = 16u << 20;

// One transient function: keyword, display name, type, parameter count.
struct SourceFunction {
  const char* keyword;  // "" for the entries never matched by text
  const char* displayName;
  int type;
  int parameters;
};
// The nine entries by type (0 "None" to 8 "Define").
const std::array<SourceFunction, 9>& SourceFunctionTable();
// The type of a keyword (any case; "SINE" is SIN), -1 for none.
int FindSourceFunction(std::string_view keyword);

// Results of the text and span modes, in the order DC, AC magnitude, AC
// phase, then the transient parameters (for PWL: the point list text, or
// the keyword's span).
using SourceFieldTexts = std::array<std::string, kSourceFieldCount>;
struct SourceFieldSpan {
  int start = -1;
  int end = -1;
};
using SourceFieldSpans = std::array<SourceFieldSpan, kSourceFieldCount>;

// Reads the value text. With texts or spans given, only splits the text
// (nothing is evaluated or registered; record may be null); otherwise
// evaluates it into record. Messages name the part, with a context line
// labelled contextText showing the value text, and are shown only when
// report is set. Spans are offsets into the text plus startOffset. 0,
// 15002, or 15055 on any error.
int ParseSourceValue(CThread& context, CIndependentSourceRecord* record, SourceFieldSpans* spans,
                     std::string_view text, bool report, SourceFieldTexts* texts, DrawingItem* part,
                     const char* contextText, int startOffset);

// 1 when the text evaluates as a number without error.
int IsValueText(CThread& context, std::string_view text);

// The part's VALUE read in text mode as written into first and through the
// definitions into second; when the two have different numbers of fields,
// or the first none, the record's type becomes 8 ("Define"). The VALUE
// text.
std::string ReadSourceValueFields(CThread& context, CIndependentSourceRecord& record, DrawingItem* part,
                                  SourceFieldTexts& first, SourceFieldTexts& second, bool report);

// A row of the circuit document's tolerance list: a source tolerance adds
// the field "dc.value" with kind 8.
struct ToleranceListEntry {
  std::string partName;
  std::string fieldName;
  int kind = 0;
  int reserved = 0;
  std::string toleranceText;
  DrawingItem* part = nullptr;
};
// The document layer registers where rows go; without it they are dropped.
void SetToleranceListSink(std::function<void(CThread&, const ToleranceListEntry&)> sink);
// Called when a generation of context 0 begins, before any row is read, so
// the document layer's list starts afresh; without it nothing is called.
void SetToleranceListReset(std::function<void(CThread&)> reset);
void ResetToleranceList(CThread& context);

}  // namespace orvx
