// Kind letters and LEVEL rules of model parameter values.

#include "catalog/model_value_check.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "catalog/model_value_texts.h"
#include "core/numbers/evaluate_text.h"
#include "core/services/services.h"

namespace orvx {
namespace {

// English wording of the messages, used when the string table has none. Each
// takes the parameter name and the value text.
const char* FallbackFormat(int id) {
  switch (id) {
    case 14070:
      return "Parameter %s must be greater than 0 (value %s)";
    case 14071:
      return "Parameter %s must be 0 or greater (value %s)";
    case 14072:
      return "Parameter %s must be from 0 to 1 (value %s)";
    case 14073:
      return "Parameter %s must be from 0 to 3 (value %s)";
    case 14074:
      return "Parameter %s must be from 1 to 3 (value %s)";
    case 14075:
      return "Parameter %s must be one of the states 0, 1, F, R, X, Z or empty (value %s)";
    case 14085:
      return "Parameter %s must be from 1 to 4 (value %s)";
    case 14076:
      return "%s: no MOSFET model has LEVEL %s";
    case 14077:
      return "%s: this MOSFET model takes LEVEL 1 to 3 (value %s)";
    case 14080:
      return "%s: no bipolar model has LEVEL %s";
    case 14083:
      return "%s: this diode model takes LEVEL 1 or 2 (value %s)";
    case 14084:
      return "%s: no diode model has LEVEL %s";
    default:
      return "%s: bad value %s";
  }
}

std::string Format(const std::string& format, const std::string& name, const std::string& value) {
  // The format holds at most two %s (name, then value); anything else is
  // copied unchanged, so a translated text cannot make the formatting unsafe.
  std::string out;
  int argument = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out += argument == 0 ? name : (argument == 1 ? value : std::string());
      ++argument;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

bool KindAccepts(char kind, double value, const ModelParameter& p) {
  switch (kind) {
    case '+':
      return value > 0;
    case 'G':
      return value >= 0;
    case '1':
      return value >= 0 && value <= 1;
    case '3':
      return value >= 0 && value <= 3;
    case 'L':
      return value >= 1 && value <= 3;
    case '4':
      return value >= 1 && value <= 4;
    case 'D': {
      const unsigned char c = p.ValueType == kValueStateChar ? StateCharOf(value) : 0;
      return c == 0 || std::strchr("01FRXZ", c) != nullptr;
    }
    default:
      return true;
  }
}

int KindMessage(char kind) {
  switch (kind) {
    case '+':
      return 14070;
    case 'G':
      return 14071;
    case '1':
      return 14072;
    case '3':
      return 14073;
    case 'L':
      return 14074;
    case 'D':
      return 14075;
    case '4':
      return 14085;
    default:
      return 0;
  }
}

// Message when a family has no row of a level, 0 for families without one.
int NoSuchLevelMessage(int baseRow) {
  switch (baseRow) {
    case 1:
      return 14084;
    case 2:
    case 15:
    case 38:
      return 14080;
    case 3:
    case 16:
      return 14076;
    default:
      return 0;
  }
}

struct Rejection {
  int messageId = 0;
  std::string text;
};

// A LEVEL value as an integer, truncated toward zero or rounded half away
// from zero, held inside the int range (NaN gives 0) so that no value can
// make the conversion undefined.
int LevelOf(double value, bool round) {
  if (std::isnan(value)) return 0;
  const double v = round ? std::round(value) : std::trunc(value);
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

std::string MosfetLevelListText() { return LevelChoicesText(14076); }

namespace {

// LEVEL rules; returns false with the rejection filled in.
bool LevelAccepts(int row, const ModelParameter& p, double value, bool fullLevelCheck, Rejection& why) {
  const int base = BaseModelType(row);
  const int noSuchLevel = NoSuchLevelMessage(base);
  // The level that selects a row is the value truncated toward zero, as the
  // .MODEL reader selects it. A level that no row of the family has is
  // reported as such before the row's own range, so that both messages can
  // be reached.
  if (noSuchLevel != 0 && ModelTypeForLevel(base, LevelOf(value, false), false) < 0) {
    why.messageId = noSuchLevel;
    if (noSuchLevel == 14076) why.text = MosfetLevelListText();
    return false;
  }
  if (!fullLevelCheck) return true;
  const int level = LevelOf(value, true);
  if (row == 1) {
    if (level == 1 || level == 2) return true;
    why.messageId = 14083;
    return false;
  }
  if (row == 3 || row == 16) {
    if (level >= 1 && level <= 3) return true;
    why.messageId = 14077;
    return false;
  }
  if (IsNotGiven(p.DefaultN) || level == LevelOf(p.DefaultN, true)) return true;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "Level must be %d", LevelOf(p.DefaultN, true));
  why.messageId = 0;
  why.text = buffer;
  return false;
}

}  // namespace

int CheckModelParameterValue(IModelCheckOwner* owner, std::string_view part, std::string_view file,
                             std::string_view context, int index, int row, double value, int exemptIndex,
                             bool fullLevelCheck) {
  const ModelParameter* p = ModelParamRecord(row, index);
  if (p == nullptr || IsNotGiven(value) || p->ValueType == kValueText) return 0;

  Rejection why;
  bool accepted = true;
  if (index == 0 && (p->Flags & kParamLevel) != 0 && row != 0 && row != 9 && index != exemptIndex)
    accepted = LevelAccepts(row, *p, value, fullLevelCheck, why);
  if (accepted && !KindAccepts(p->Kind, value, *p)) {
    accepted = false;
    why.messageId = KindMessage(p->Kind);
  }
  if (accepted) return 0;

  if (owner != nullptr) {
    ModelCheckReport report;
    report.messageId = why.messageId;
    report.part = part;
    report.file = file;
    report.context = context;
    report.paramName = p->Name;
    report.value = value;
    if (why.text.empty()) {
      std::string format = Services::Strings().GetString(why.messageId);
      if (format.empty()) format = FallbackFormat(why.messageId);
      report.text = Format(format, p->Name, ModelValueText(*p, value));
    } else {
      report.text = why.text;
    }
    owner->ReportModelCheck(report);
  }
  return kModelValueRejected;
}

}  // namespace orvx

namespace orvx {

int CheckModelParameterText(IModelCheckOwner* owner, int row, int index, std::string_view text,
                            CThread* context, int section) {
  const ModelParameter* p = ModelParamRecord(row, index);
  if (!p || p->ValueType != kValueNumber) return 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty() || (text.size() == 9 && strncasecmp(text.data(), "undefined", 9) == 0)) return 0;
  std::string field;
  const std::size_t open = text.find('{');
  if (open != std::string_view::npos) {
    const std::size_t close = text.find('}', open + 1);
    field = std::string(
        text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  } else {
    field = std::string(text.substr(0, std::min(text.size(), text.find_first_of(" \t"))));
  }
  std::string error;
  const double value = EvaluateTextInContext(field.c_str(), &error, context, section, 1, 0);
  if (!error.empty() || !std::isfinite(value)) return 0;
  return CheckModelParameterValue(owner, "", "", "", index, row, value, -1, false);
}

}  // namespace orvx
