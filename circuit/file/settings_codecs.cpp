#include "circuit/file/settings_codecs.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/number_format.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx {

namespace {
bool Same(const char* a, const char* b) { return a && str_equal_nocase(a, b); }
}  // namespace

int LastAnalysisKindForVersion(std::uint32_t version) {
  if (version < FileVersion(8, 0)) return 2;
  if (version < FileVersion(10, 0)) return 3;
  if (version < FileVersion(11, 0)) return 4;
  return 5;
}

int ScaleTypeFromText(const char* text) {
  if (Same(text, "Linear")) return 1;
  if (Same(text, "Log")) return 2;
  if (Same(text, "List")) return 3;
  return 0;
}

const char* ScaleTypeName(int type, bool noneForAuto) {
  switch (type) {
    case 0:
      return noneForAuto ? "None" : "Auto";
    case 1:
      return "Linear";
    case 2:
      return "Log";
    case 3:
      return "List";
    default:
      return "";
  }
}

int MethodFromText(const char* text) {
  if (Same(text, "LINEAR")) return 0;
  if (Same(text, "LOG")) return 2;
  return 1;
}

const char* MethodText(int method) { return method == 0 ? "Linear" : method == 2 ? "Log" : "List"; }

RangeBound ParseRangeBound(const char* text) {
  RangeBound bound;
  std::vector<char> copy(text ? text : "", (text ? text : "") + (text ? std::strlen(text) : 0));
  copy.push_back('\0');
  char* cursor = copy.data();
  const char* field = NextCommaField(&cursor, true);
  if (!field) field = "";
  if (Same(field, "MIN")) {
    bound.kind = 1;
  } else if (Same(field, "MAX")) {
    bound.kind = 2;
  } else {
    bound.value = EvaluateTextValue(field, nullptr);
  }
  return bound;
}

std::string FormatRangeBound(const RangeBound& bound) {
  if (bound.kind == 1) return "MIN";
  if (bound.kind == 2) return "MAX";
  return FormatNumber(bound.value, 10, 'G', 2);
}

int ParameterTypeFromText(const char* text) {
  if (Same(text, "Model")) return 4;
  if (Same(text, "Component")) return 8;
  if (Same(text, "Symbolic")) return 0x20;
  if (Same(text, "Variable")) return 0x80;
  return 0;
}

const char* ParameterTypeText(int flags) {
  if (flags & 4) return "Model";
  if (flags & 8) return "Component";
  if (flags & 0x20) return "Symbolic";
  if (flags & 0x80) return "Variable";
  return "";
}

int AnimateWaitBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto* wait = static_cast<std::int32_t*>(target);
  if (indexTimes32 < 0) {
    if (Same(text, "Key") || Same(text, "1"))
      *wait = 1;
    else if (Same(text, "Time") || Same(text, "2"))
      *wait = 2;
    else
      *wait = 0;
    return 0;
  }
  const bool numeric = file.version < FileVersion(10, 0);
  const char* word = *wait == 1   ? (numeric ? "1" : "Key")
                     : *wait == 2 ? (numeric ? "2" : "Time")
                                  : (numeric ? "0" : "None");
  return file.WriteValue(text, word);
}

int WriteFormatSpecCompat(CProfileFile& file, const char* key, const FormatSpec& spec) {
  if (spec.text[0] == '\0') return 0;
  if (file.version <= FileVersion(5, 20)) {
    const bool hasE = std::strpbrk(spec.text, "Ee") != nullptr;
    const bool hasG = std::strpbrk(spec.text, "Gg") != nullptr;
    if (!hasE || hasG) {
      char text[24];
      std::snprintf(text, sizeof text, "5.%d", std::atoi(spec.text));
      return file.WriteValue(key, text);
    }
  }
  return file.WriteValue(key, spec.text);
}

int FormatSpecCompatBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto* spec = static_cast<FormatSpec*>(target);
  if (indexTimes32 < 0) {
    SetFormatSpec(spec, text);
    return 0;
  }
  return WriteFormatSpecCompat(file, text, *spec);
}

namespace {
std::string ReplaceEvery(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}
}  // namespace

std::string TStartAsTMin(std::string text) { return ReplaceEvery(std::move(text), "TSTART", "TMIN"); }
std::string TMinAsTStart(std::string text) { return ReplaceEvery(std::move(text), "TMIN", "TSTART"); }

int OldTMinTextBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto* value = static_cast<std::string*>(target);
  if (indexTimes32 < 0) {
    *value = text ? text : "";
    return 0;
  }
  return file.WriteValue(text, TStartAsTMin(*value).c_str());
}

int WriteTextPosition(CProfileFile& file, const std::int32_t position[2]) {
  if (!position[0] || !position[1]) return 0;
  if (file.version >= FileVersion(11, 0)) return file.WriteIntPair("TextPx", position[0], position[1]);
  return file.WriteIntPair("TextGrid", GridSteps(position[0]), GridSteps(position[1]));
}

int ReadTextPositionKey(const char* key, const char* value, std::int32_t position[2]) {
  const bool grid = str_equal_nocase(key, "TextGrid");
  if (!grid && !str_equal_nocase(key, "TextPx")) return 0;
  std::int32_t pair[2] = {0, 0};
  ParseIntPair(value, pair);
  const std::int64_t scale = grid ? 8 : 1;
  for (int n = 0; n < 2; ++n) {
    const std::int64_t v = pair[n] * scale;
    position[n] = static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  }
  return 1;
}

}  // namespace orvx
