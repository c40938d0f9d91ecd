// The value check of a model parameter: the record's Kind letter and the
// LEVEL rules, applied when a .MODEL statement is read, a value is edited or
// a sweep sets one.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CThread;

// Result of a rejected value.
inline constexpr int kModelValueRejected = 15055;

// One rejected value as reported to the owner. messageId is the string-table
// id of the message (0 for "Level must be %d", which has none); text is the
// finished message with the parameter name and value.
struct ModelCheckReport {
  int messageId = 0;
  std::string text;
  std::string part;
  std::string file;
  std::string context;
  std::string paramName;
  double value = 0;
};

// Whoever shows the message of a rejected value (a dialog, the reader's
// error list).
class IModelCheckOwner {
 public:
  virtual ~IModelCheckOwner() = default;
  virtual void ReportModelCheck(const ModelCheckReport& report) = 0;
};

// Returns 0 when the value of record `index` of model-type `row` is
// acceptable, 15055 otherwise, after reporting to owner unless owner is null.
// exemptIndex names a record to which the LEVEL rules do not apply (-1 for
// none). A LEVEL, truncated toward zero, must always be a level of the row's
// keyword family; only with fullLevelCheck must it also, rounded, be the
// row's own level (the .MODEL reader, which selected the row by that level,
// does not ask for it). State-character values carry the character in the
// slot's low byte.
int CheckModelParameterValue(IModelCheckOwner* owner, std::string_view part, std::string_view file,
                             std::string_view context, int index, int row, double value, int exemptIndex,
                             bool fullLevelCheck = true);

// What every value field of a model grid shows for a model from a
// protected source.
inline constexpr const char* kProtectedModelText = "Protected";

// A text typed into a model grid that keeps one text per parameter (the
// attribute dialog's): 0 when it may be stored, else 15055 after the value
// check reported to owner (LEVEL held only to its family). Text and
// state-character parameters, "undefined" and an empty text always may; a
// numeric parameter's value is the text's first field (the part inside
// braces, else up to the first blank) expanded through the section's
// definitions and evaluated in the context. A field that cannot be
// evaluated yet (a name only the run defines) may be stored as typed: the
// run reports it.
int CheckModelParameterText(IModelCheckOwner* owner, int row, int index, std::string_view text,
                            CThread* context, int section);

// Text of a MOSFET LEVEL that no model type has: the LEVEL list of every
// MOSFET type (LevelChoicesText of 14076).
std::string MosfetLevelListText();

}  // namespace orvx
