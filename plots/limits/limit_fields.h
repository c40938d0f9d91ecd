// The limit fields of the six analysis types: short texts (a time range, a
// number of points, a temperature list ...) that the limits dialog edits and
// the analysis drivers evaluate when a run starts. Static tables of labels,
// defaults, names and hint ids per type, the per-type constants, and the
// evaluation of a limit text into up to three values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvx {

class CThread;
class CAnalysisLimitsDoc;

inline constexpr int kMaxLimitFields = 14;
inline constexpr int kLimitTypeCount = 6;

struct LimitField {
  std::uint32_t labelId;    // label control in the type's dialog, or a string id (DC sources)
  const char* defaultText;  // "" for none
  const char* name;         // key in circuit files and the numeric output
  std::uint32_t helpId;     // string id of the hint-line prompt
};

// Template of the type's limits dialog (probe ids only for types 0 to 2);
// 0 for an unknown type.
int GetLimitsDialogId(int type, bool probe);
// 0 for an unknown type.
int GetLimitFieldCount(int type);
// Null outside the table.
const LimitField* GetLimitFieldRecord(int type, int field);
// The field's name; the shared empty string outside the table.
const char* GetLimitFieldName(int type, int field);
// The field's label text, read once and cached: a string id for the four DC
// source fields, else the label control of the type's dialog template. When
// the language catalogue has no text the field's name stands in, so reports
// never show an empty label.
const char* GetLimitFieldLabel(int type, int field);
// The Temp field of the type, -1 for an unknown type.
int TempFieldIndex(int type);
// X variable of the default plot rows of the type; "" for an unknown type.
const char* DefaultXVariable(int type);
// The table default, except ResLoad of the distortion types, which follows
// the circuit (see the .cpp); document may be null.
std::string GetLimitFieldDefault(const CAnalysisLimitsDoc* document, int type, int field);
// Forgets the cached labels (main-window destruction, catalogue change).
void FreeLimitFieldLabels();

// One evaluated part of a limit text.
struct LimitValue {
  double value = 0;
  std::string text;
};

// Evaluates text into one, two or three values (the number asked for is the
// number of non-null value records, value1 always given). With more than one
// asked for, the text is split at commas outside parentheses: value 1, then
// value 2 and the rest as value 3. An empty second or third part gives 0 and
// is not counted. Returns the evaluator's error text of the first part that
// fails; nothing on success. The values are evaluated in context.
std::optional<std::string> EvalLimitList(CThread* context, const char* text, LimitValue* value1,
                                         LimitValue* value2, LimitValue* value3, int* count);
// The same with the values only.
std::optional<std::string> EvalLimitListValues(CThread* context, const char* text, double* value1,
                                               double* value2, double* value3, int* count);

// The dialog's source of fields (CAnalysisLimitsDoc::GetLimitFields sets
// it): the document's strings, the template id and the field count.
struct LimitFieldSource {
  std::string* strings = nullptr;
  int templateId = 0;
  int fieldCount = 0;
};
LimitFieldSource& CurrentLimitFieldSource();

}  // namespace orvx
