// Key-binding tables: one row per key names the variable and its value
// type; the same table writes a section and reads it back.
#pragma once

#include <cstdint>

namespace orvx {

class CProfileFile;

// The 50 value types of key bindings.
enum ProfileValueType : std::int32_t {
  PV_COLOR = 1,
  PV_FILL = 2,
  PV_ON_OFF = 3,
  PV_WINDOW_PLACEMENT = 4,
  PV_YES_NO = 5,
  PV_FORMAT_SPEC = 6,
  PV_DOUBLE = 7,
  PV_INT = 8,
  PV_UINT = 9,
  PV_COMMENT = 10,
  PV_FONT = 11,
  PV_CURVE_STYLE = 12,
  PV_STRING = 13,
  PV_CSTRING = 14,
  PV_TRUE_FALSE = 15,
  PV_TRUE_FALSE_BYTE = 16,
  PV_SLOPE_UNIT = 17,
  PV_BYTE_1_20 = 18,
  PV_LINE_PATTERN = 19,
  PV_RECT = 20,
  PV_BYTE = 21,
  PV_ON_OFF_VALUES = 22,
  PV_QUOTED_CSTRING = 23,
  PV_MULTILINE_CSTRING = 24,
  PV_STRING_LIST = 25,
  PV_ALIGN_LCR = 26,
  PV_TEXT_NUMBER = 27,
  PV_GRAPHIC_STYLE = 28,
  PV_SPICE_TYPE = 29,
  PV_POINT_STYLE = 30,
  PV_CURVE_KIND = 31,
  PV_QUOTED_STRING = 32,
  PV_OUTPUT_FLAGS = 33,
  PV_PLOT_KIND = 34,
  PV_COUNT_OR_ALL = 35,
  PV_AUTO_STRING = 36,
  PV_NUMERIC_LAYOUT = 37,
  PV_FILE_VIEW = 38,
  PV_DOCK_SIDE = 39,
  PV_INT_PAIR_RECORD = 40,
  PV_CALLBACK = 41,
  PV_RUN_STATE = 42,
  PV_SWEEP_METHOD = 43,
  PV_TRANSFORM_KIND = 44,
  PV_INT_PAIR = 45,
  PV_TITLE_BLOCK_MODE = 46,
  PV_COMMAND = 47,
  PV_HALIGN = 48,
  PV_VALIGN = 49,
  PV_ANGLE = 50,
};

// The count that "All" stands for in PV_COUNT_OR_ALL.
inline constexpr std::int32_t kCountAll = -66;

// PV_CALLBACK: when reading, text is the value and indexTimes32 is -1; when
// writing, text is the key and indexTimes32 the row's index times 32. The
// result of a write becomes the result of WriteBindings.
using ProfileCallback = int (*)(CProfileFile& file, const char* text, void* target, int indexTimes32);

// Target of PV_ON_OFF_VALUES.
struct OnOffValuesTarget {
  std::int32_t* flag;
  double* values;  // four
};

// Targets by type: int32 (1-3, 5, 8, 15, 17, 26, 27, 29-31, 34, 35, 37-39,
// 42-44, 46, 47, 50), uint32 (9), double (7), uint8 (16, 18, 19, 21, 48, 49),
// uint16 (33), char* holders owned by the heap layer (13, 32, 36),
// std::string (14, 23, 24), FormatSpec (6), FontDesc (11), CurveStyle (12),
// GraphicStyle (28), WindowPlacement (4), StringList (25), int32[4] (20),
// int32[2] (40, 45), OnOffValuesTarget (22), anything (41).
struct ProfileKeyBinding {
  const char* name = nullptr;
  void* target = nullptr;
  ProfileCallback callback = nullptr;
  std::int32_t type = 0;
  char firstLetter = 0;
  char newValue = 1;
};

// Finds the binding of key (the first row of that name, ignoring case) and
// stores the decoded value; 1 when a row was found, 0 otherwise.
int ApplyBinding(CProfileFile& file, ProfileKeyBinding* table, int count, const char* key, const char* value);

}  // namespace orvx
