#include "core/profile/key_bindings.h"


#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/spice_dialect.h"
#include "core/profile/command_table.h"
#include "core/profile/number_format.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

template <class T>
T& As(void* target) {
  return *static_cast<T*>(target);
}

std::int32_t DecimalInt(const char* value) {
  return static_cast<std::int32_t>(std::strtol(value, nullptr, 10));
}

std::string Unquote(const char* value) {
  std::string s(value);
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

char Upper(char c) { return ToUpperChar(c); }

void DecodeValue(CProfileFile& file, ProfileKeyBinding& row, const char* value) {
  void* t = row.target;
  switch (row.type) {
    case PV_COLOR:
      As<std::int32_t>(t) = static_cast<std::int32_t>(DecodeColor(value));
      break;
    case PV_FILL:
      As<std::int32_t>(t) = static_cast<std::int32_t>(DecodeFill(value));
      break;
    case PV_ON_OFF:
      As<std::int32_t>(t) = IsOn(value) ? 1 : 0;
      break;
    case PV_WINDOW_PLACEMENT:
      ParseWindowPlacement(value, &As<WindowPlacement>(t));
      break;
    case PV_YES_NO:
      As<std::int32_t>(t) = IsYes(value) ? 1 : 0;
      break;
    case PV_FORMAT_SPEC:
      SetFormatSpec(&As<FormatSpec>(t), value);
      break;
    case PV_DOUBLE:
      As<double>(t) = std::strtod(value, nullptr);
      break;
    case PV_INT:
      As<std::int32_t>(t) = DecimalInt(value);
      break;
    case PV_UINT:
      As<std::uint32_t>(t) = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
      break;
    case PV_COMMENT:
      break;
    case PV_FONT:
      DecodeFont(value, &As<FontDesc>(t), true);
      break;
    case PV_CURVE_STYLE:
      ParseCurveStyle(value, &As<CurveStyle>(t));
      break;
    case PV_STRING:
    case PV_AUTO_STRING:
      str_pcpy(&As<char*>(t), value);
      break;
    case PV_CSTRING:
      As<std::string>(t) = value;
      break;
    case PV_TRUE_FALSE:
      As<std::int32_t>(t) = IsTrue(value) ? 1 : 0;
      break;
    case PV_TRUE_FALSE_BYTE:
      As<std::uint8_t>(t) = IsTrue(value) ? 1 : 0;
      break;
    case PV_SLOPE_UNIT:
      As<std::int32_t>(t) = SlopeUnitFromName(value);
      break;
    case PV_BYTE_1_20: {
      std::uint8_t b = static_cast<std::uint8_t>(DecimalInt(value));
      if (b == 0) b = 1;
      if (b > 20) b = 20;
      As<std::uint8_t>(t) = b;
      break;
    }
    case PV_LINE_PATTERN:
      As<std::uint8_t>(t) = static_cast<std::uint8_t>(LinePatternFromName(value));
      break;
    case PV_RECT:
      ParseRect(value, static_cast<std::int32_t*>(t));
      break;
    case PV_BYTE:
      As<std::uint8_t>(t) = static_cast<std::uint8_t>(DecimalInt(value));
      break;
    case PV_ON_OFF_VALUES: {
      auto& target = As<OnOffValuesTarget>(t);
      ParseOnOffValues(value, target.flag, target.values);
      break;
    }
    case PV_QUOTED_CSTRING:
      As<std::string>(t) = Unquote(value);
      row.newValue = 0;
      break;
    case PV_MULTILINE_CSTRING:
      if (row.newValue || file.encodeLineBreaks) {
        As<std::string>(t) = Unquote(value);
        row.newValue = 0;
      } else {
        As<std::string>(t) += "\r\n" + Unquote(value);
      }
      break;
    case PV_STRING_LIST:
      ParseStringList(value, &As<StringList>(t));
      break;
    case PV_ALIGN_LCR:
      As<std::int32_t>(t) = AlignLcrFromName(value, As<std::int32_t>(t));
      break;
    case PV_TEXT_NUMBER:
      As<std::int32_t>(t) = TextNumberFromName(value, As<std::int32_t>(t));
      break;
    case PV_GRAPHIC_STYLE:
      ParseGraphicStyle(value, &As<GraphicStyle>(t));
      break;
    case PV_SPICE_TYPE: {
      const int id = SpiceTypeFromName(value);
      if (id != kSpiceTypeNotStated) As<std::int32_t>(t) = id;
      break;
    }
    case PV_POINT_STYLE:
      As<std::int32_t>(t) = MarkerStyleFromName(value);
      break;
    case PV_CURVE_KIND:
      As<std::int32_t>(t) = PlotStyleFromName(value);
      break;
    case PV_QUOTED_STRING:
      str_pcpy(&As<char*>(t), Unquote(value).c_str());
      break;
    case PV_OUTPUT_FLAGS:
      As<std::uint16_t>(t) = OutputFlagsFromList(value);
      break;
    case PV_PLOT_KIND:
      As<std::int32_t>(t) = PlotKindFromName(value);
      break;
    case PV_COUNT_OR_ALL:
      As<std::int32_t>(t) = str_equal_nocase(value, "ALL") ? kCountAll : DecimalInt(value);
      break;
    case PV_NUMERIC_LAYOUT:
      As<std::int32_t>(t) = NumericLayoutFromName(value);
      break;
    case PV_FILE_VIEW:
      As<std::int32_t>(t) = FileViewFromName(value);
      break;
    case PV_DOCK_SIDE:
      As<std::int32_t>(t) = DockSideFromName(value);
      break;
    case PV_INT_PAIR_RECORD:
      ParseIntPair(value, static_cast<std::int32_t*>(t));
      break;
    case PV_CALLBACK:
      if (row.callback) row.callback(file, value, t, -1);
      break;
    case PV_RUN_STATE:
      As<std::int32_t>(t) = RunStateFromName(value, As<std::int32_t>(t));
      break;
    case PV_SWEEP_METHOD:
      As<std::int32_t>(t) = SweepMethodFromName(value);
      break;
    case PV_TRANSFORM_KIND:
      As<std::int32_t>(t) = TransformKindFromName(value);
      break;
    case PV_INT_PAIR: {
      auto* pair = static_cast<std::int32_t*>(t);
      char* end = nullptr;
      pair[0] = static_cast<std::int32_t>(std::strtol(value, &end, 10));
      const char* comma = std::strchr(value, ',');
      pair[1] = comma ? DecimalInt(comma + 1) : 0;
      break;
    }
    case PV_TITLE_BLOCK_MODE:
      As<std::int32_t>(t) = TitleBlockModeFromName(value);
      break;
    case PV_COMMAND:
      As<std::int32_t>(t) = CommandIdFromName(value);
      break;
    case PV_HALIGN:
      As<std::uint8_t>(t) = static_cast<std::uint8_t>(HAlignFromName(value));
      break;
    case PV_VALIGN:
      As<std::uint8_t>(t) = static_cast<std::uint8_t>(VAlignFromName(value));
      break;
    case PV_ANGLE:
      As<std::int32_t>(t) = AngleFromText(value);
      break;
    default:
      break;
  }
}

// Writes one binding; returns the result of a graphic-style or callback row, else -1.
int WriteBinding(CProfileFile& f, ProfileKeyBinding& row, int index) {
  const char* k = row.name;
  void* t = row.target;
  char text[100];
  switch (row.type) {
    case PV_COLOR:
      f.WriteColor(k, static_cast<std::uint32_t>(As<std::int32_t>(t)));
      break;
    case PV_FILL:
      f.WriteFill(k, static_cast<std::uint32_t>(As<std::int32_t>(t)));
      break;
    case PV_ON_OFF:
      f.WriteOnOff(k, As<std::int32_t>(t) != 0);
      break;
    case PV_WINDOW_PLACEMENT:
      f.WriteWindowPlacement(k, As<WindowPlacement>(t));
      break;
    case PV_YES_NO:
      f.WriteYesNo(k, As<std::int32_t>(t) != 0);
      break;
    case PV_FORMAT_SPEC:
      f.WriteValue(k, As<FormatSpec>(t).text);
      break;
    case PV_DOUBLE:
      f.WriteDouble(k, As<double>(t));
      break;
    case PV_INT:
      f.WriteInt(k, As<std::int32_t>(t));
      break;
    case PV_UINT:
      f.WriteUInt(k, As<std::uint32_t>(t));
      break;
    case PV_COMMENT:
      f.Printf(";%s\n", k);
      break;
    case PV_FONT:
      f.WriteFont(k, As<FontDesc>(t));
      break;
    case PV_CURVE_STYLE:
      f.WriteCurveStyle(k, As<CurveStyle>(t));
      break;
    case PV_STRING:
      f.WriteValue(k, As<char*>(t));
      break;
    case PV_CSTRING:
      f.WriteValue(k, As<std::string>(t).c_str());
      break;
    case PV_TRUE_FALSE:
      f.WriteBool(k, As<std::int32_t>(t) != 0);
      break;
    case PV_TRUE_FALSE_BYTE:
      f.WriteBool(k, As<std::uint8_t>(t) != 0);
      break;
    case PV_SLOPE_UNIT:
      f.WriteValue(k, SlopeUnitName(As<std::int32_t>(t)));
      break;
    case PV_BYTE_1_20:
    case PV_BYTE:
      f.WriteInt(k, As<std::uint8_t>(t));
      break;
    case PV_LINE_PATTERN:
      f.WriteLinePattern(k, As<std::uint8_t>(t));
      break;
    case PV_RECT:
      f.WriteRect(k, static_cast<std::int32_t*>(t));
      break;
    case PV_ON_OFF_VALUES: {
      auto& target = As<OnOffValuesTarget>(t);
      f.WriteOnOffValues(k, *target.flag, target.values);
      break;
    }
    case PV_QUOTED_CSTRING:
      f.WriteQuoted(k, As<std::string>(t).c_str());
      break;
    case PV_MULTILINE_CSTRING:
      f.WriteQuoted(k, As<std::string>(t).c_str(), f.encodeLineBreaks ? 0 : 1);
      break;
    case PV_STRING_LIST:
      f.WriteStringList(k, As<StringList>(t));
      break;
    case PV_ALIGN_LCR:
      f.WriteValue(k, AlignLcrName(As<std::int32_t>(t)));
      break;
    case PV_TEXT_NUMBER:
      f.WriteValue(k, TextNumberName(As<std::int32_t>(t)));
      break;
    case PV_GRAPHIC_STYLE:
      return f.WriteGraphicStyle(k, As<GraphicStyle>(t));
    case PV_SPICE_TYPE:
      if (const char* name = SpiceTypeName(As<std::int32_t>(t))) f.WriteValue(k, name);
      break;
    case PV_POINT_STYLE:
      f.WritePointStyle(k, As<std::int32_t>(t));
      break;
    case PV_CURVE_KIND:
      f.WriteCurveKind(k, As<std::int32_t>(t));
      break;
    case PV_QUOTED_STRING:
      f.WriteQuoted(k, As<char*>(t));
      break;
    case PV_OUTPUT_FLAGS:
      f.WriteOutputFlags(k, As<std::uint16_t>(t));
      break;
    case PV_PLOT_KIND:
      f.WritePlotKind(k, As<std::int32_t>(t));
      break;
    case PV_COUNT_OR_ALL: {
      const std::int32_t v = As<std::int32_t>(t);
      if (v == kCountAll)
        f.WriteValue(k, f.version < FileVersion(7, 0) ? "0" : "All");
      else
        f.WriteInt(k, v);
      break;
    }
    case PV_AUTO_STRING:
      f.WriteAutoMode(k, As<char*>(t));
      break;
    case PV_NUMERIC_LAYOUT:
      f.WriteNumericLayout(k, As<std::int32_t>(t));
      break;
    case PV_FILE_VIEW:
      f.WriteFileView(k, As<std::int32_t>(t));
      break;
    case PV_DOCK_SIDE:
      f.WriteDockSide(k, As<std::int32_t>(t));
      break;
    case PV_INT_PAIR_RECORD:
      f.WriteIntPairValue(k, static_cast<std::int32_t*>(t));
      break;
    case PV_CALLBACK:
      return row.callback ? row.callback(f, k, t, index * 32) : 0;
    case PV_RUN_STATE:
      if (const char* name = RunStateName(As<std::int32_t>(t))) f.WriteValue(k, name);
      break;
    case PV_SWEEP_METHOD:
      f.WriteSweepMethod(k, As<std::int32_t>(t));
      break;
    case PV_TRANSFORM_KIND:
      if (const char* name = TransformKindName(As<std::int32_t>(t))) f.WriteValue(k, name);
      break;
    case PV_INT_PAIR: {
      auto* pair = static_cast<std::int32_t*>(t);
      f.WriteIntPair(k, pair[0], pair[1]);
      break;
    }
    case PV_TITLE_BLOCK_MODE:
      f.WriteTitleBlockMode(k, As<std::int32_t>(t));
      break;
    case PV_COMMAND: {
      const char* name = CommandName(As<std::int32_t>(t));
      f.WriteValue(k, As<std::int32_t>(t) != -1 && name ? name : "CURRENT_MODE");
      break;
    }
    case PV_HALIGN:
      f.WriteHAlign(k, As<std::uint8_t>(t));
      break;
    case PV_VALIGN:
      f.WriteVAlign(k, As<std::uint8_t>(t));
      break;
    case PV_ANGLE:
      std::snprintf(text, sizeof text, "%d", As<std::int32_t>(t));
      f.WriteValue(k, text);
      break;
    default:
      break;
  }
  return -1;
}

}  // namespace

int ApplyBinding(CProfileFile& file, ProfileKeyBinding* table, int count, const char* key,
                 const char* value) {
  if (count <= 0 || !key) return 0;
  if (table[0].firstLetter == 0)
    for (int i = 0; i < count; ++i) table[i].firstLetter = table[i].name ? Upper(table[i].name[0]) : 0;
  const char letter = Upper(key[0]);
  for (int i = 0; i < count; ++i) {
    ProfileKeyBinding& row = table[i];
    if (row.firstLetter != letter || !row.name || !str_equal_nocase(row.name, key)) continue;
    DecodeValue(file, row, value ? value : "");
    return 1;
  }
  return 0;
}

int CProfileFile::WriteBindings(ProfileKeyBinding* table, int count) {
  int result = 0;
  for (int i = 0; i < count; ++i) {
    if (table[i].type < 1 || table[i].type > 50 || !table[i].name) continue;
    const int rc = WriteBinding(*this, table[i], i);
    if (rc != -1) result = rc;
  }
  return result;
}

int CProfileFile::ExchangeSection(const char* name, ProfileKeyBinding* table, int count) {
  if (mode != 2) {
    if (name) WriteSectionHeader(name);
    WriteBindings(table, count);
    return 0;
  }
  for (;;) {
    if (status == 0) status = ReadLogicalLine();
    TakeSectionLine();
    if (status) return status;
    if (!lineBuffer || !lineBuffer[0] || lineBuffer[0] == '[') return 0;
    char* key = nullptr;
    char* value = nullptr;
    SplitCurrentLine(&key, &value);
    ApplyBinding(*this, table, count, key, value);
  }
}

}  // namespace orvx
