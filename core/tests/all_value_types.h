// One variable of every key-binding value type in three sections, shared by
// the round-trip tests and the profile-file fuzz harness.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/profile/fill_table.h"
#include "core/profile/key_bindings.h"
#include "core/profile/number_format.h"
#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"

namespace orvx::testing {

// With mode 1 the row writes itself, for example "Callback=77@32"; otherwise it parses text as a
// number. strtol stops at the first character that is not a digit, so an "@" tail does not disturb
// the value.
inline int CallbackRow(CProfileFile& f, const char* text, void* target, int indexTimes32) {
  auto& value = *static_cast<std::int32_t*>(target);
  if (f.mode == 1) return f.Printf("%s=%d@%d\n", text, value, indexTimes32), 0;
  value = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
  return 0;
}

// One variable of every value type.
struct AllValues {
  // The rows from Tables() hold the addresses of these fields, so the object must stay alive and
  // in place while a table is in use.
  std::int32_t color = 0, fill = 0, onOff = 0, yesNo = 0, integer = 0, trueFalse = 0, slope = 0, align = 0,
               textNumber = 0, spice = 0, pointStyle = 0, curveKind = 0, plotKind = 0, countAll = 0,
               layout = 0, fileView = 0, dock = 0, callback = 0, runState = 0, sweep = 0, transform = 0,
               titleBlock = 0, command = 0, angle = 0;
  std::uint32_t unsignedValue = 0;
  double real = 0;
  std::uint8_t trueFalseByte = 0, byte120 = 0, linePattern = 0, byte = 0, hAlign = 0, vAlign = 0;
  std::uint16_t outputFlags = 0;
  WindowPlacement placement;
  FormatSpec format;
  FontDesc font;
  CurveStyle curve;
  GraphicStyle graphic;
  // These three strings belong to the object and are freed in the destructor. A member-wise copy
  // would free them twice, so pass the object by reference.
  char* string = nullptr;
  char* quotedString = nullptr;
  char* autoString = nullptr;
  std::string cstring, quoted, multiline;
  StringList list;
  std::int32_t rect[4] = {}, pairRecord[2] = {}, pair[2] = {};
  // The flag and the values must be declared before onOffTarget, which collects their addresses
  // into the single target its row needs. Those addresses also tie the target to this one object.
  std::int32_t onOffFlag = 0;
  double onOffValues[4] = {};
  OnOffValuesTarget onOffTarget{&onOffFlag, onOffValues};

  ~AllValues() {
    str_free(&string);
    str_free(&quotedString);
    str_free(&autoString);
  }

  // Three sections of rows, 50 types in all.
  std::vector<std::vector<ProfileKeyBinding>> Tables() {
    // Sets only the name, target and type; the other members of a binding keep their defaults.
    auto row = [](const char* name, void* target, std::int32_t type) {
      ProfileKeyBinding b;
      b.name = name;
      b.target = target;
      b.type = type;
      return b;
    };
    // The callback row is built apart because it also needs its function, which the row helper
    // does not take.
    ProfileKeyBinding callbackRow = row("Callback", &callback, PV_CALLBACK);
    callbackRow.callback = CallbackRow;
    return {
        {row("Color", &color, PV_COLOR), row("Fill", &fill, PV_FILL), row("OnOff", &onOff, PV_ON_OFF),
         row("Placement", &placement, PV_WINDOW_PLACEMENT), row("YesNo", &yesNo, PV_YES_NO),
         row("Format", &format, PV_FORMAT_SPEC), row("Real", &real, PV_DOUBLE),
         row("Integer", &integer, PV_INT), row("Unsigned", &unsignedValue, PV_UINT),
         row("Remark", nullptr, PV_COMMENT), row("Font", &font, PV_FONT),
         row("Curve", &curve, PV_CURVE_STYLE), row("String", &string, PV_STRING),
         row("CString", &cstring, PV_CSTRING), row("TrueFalse", &trueFalse, PV_TRUE_FALSE),
         row("TrueFalseByte", &trueFalseByte, PV_TRUE_FALSE_BYTE), row("Slope", &slope, PV_SLOPE_UNIT)},
        {row("Byte120", &byte120, PV_BYTE_1_20), row("LinePattern", &linePattern, PV_LINE_PATTERN),
         row("Rect", rect, PV_RECT), row("Byte", &byte, PV_BYTE),
         row("OnOffValues", &onOffTarget, PV_ON_OFF_VALUES), row("Quoted", &quoted, PV_QUOTED_CSTRING),
         row("Multiline", &multiline, PV_MULTILINE_CSTRING), row("List", &list, PV_STRING_LIST),
         row("Align", &align, PV_ALIGN_LCR), row("TextNumber", &textNumber, PV_TEXT_NUMBER),
         row("Graphic", &graphic, PV_GRAPHIC_STYLE), row("Spice", &spice, PV_SPICE_TYPE),
         row("PointStyle", &pointStyle, PV_POINT_STYLE), row("CurveKind", &curveKind, PV_CURVE_KIND),
         row("QuotedString", &quotedString, PV_QUOTED_STRING), row("Output", &outputFlags, PV_OUTPUT_FLAGS),
         row("PlotKind", &plotKind, PV_PLOT_KIND)},
        {row("Count", &countAll, PV_COUNT_OR_ALL), row("Auto", &autoString, PV_AUTO_STRING),
         row("Layout", &layout, PV_NUMERIC_LAYOUT), row("FileView", &fileView, PV_FILE_VIEW),
         row("Dock", &dock, PV_DOCK_SIDE), row("PairRecord", pairRecord, PV_INT_PAIR_RECORD), callbackRow,
         row("RunState", &runState, PV_RUN_STATE), row("Sweep", &sweep, PV_SWEEP_METHOD),
         row("Transform", &transform, PV_TRANSFORM_KIND), row("Pair", pair, PV_INT_PAIR),
         row("TitleBlock", &titleBlock, PV_TITLE_BLOCK_MODE), row("Command", &command, PV_COMMAND),
         row("HAlign", &hAlign, PV_HALIGN), row("VAlign", &vAlign, PV_VALIGN),
         row("Angle", &angle, PV_ANGLE)},
    };
  }

  // The literal numbers given to the integer fields are nonzero while those fields start at zero,
  // so a value lost on the way through a file shows up as a difference. The palette must have
  // entries up to index 20.
  void Fill(const Palette& palette) {
    color = static_cast<std::int32_t>(palette[7]);
    // The fill is built from its text form, a number, an HTML colour and a second number, so
    // DecodeFill must work before any test can rely on this field.
    fill = static_cast<std::int32_t>(DecodeFill(("3," + FormatHtmlColor(palette[5]) + ",12").c_str()));
    onOff = 1;
    placement = {44, 2, 1, -1, -1, -8, -31, 10, 20, 810, 620};
    yesNo = 1;
    SetFormatSpec(&format, "5E");
    // The sum is not exactly 0.3 in binary: it prints as 0.30000000000000004, so it survives a
    // round trip only with 17 significant digits.
    real = 0.1 + 0.2;
    integer = -123456;
    // Larger than the signed 32-bit maximum of 2147483647, so handling it as a signed number would
    // change it.
    unsignedValue = 4000000000u;
    font.height = 12;
    font.style = 3;
    font.colour = static_cast<int>(palette[20]);
    font.face = static_cast<std::int16_t>(FontFaceIndex("Courier New"));
    curve = {palette[1], palette[2], 2, 1, 1, 2, 3};
    // The comma shows whether a plain string is read to its end or cut as if it were a list.
    str_pcpy(&string, "plain text, with a comma");
    cstring = "C string value";
    trueFalse = 1;
    trueFalseByte = 1;
    slope = 2;
    byte120 = 17;
    linePattern = 7;
    rect[0] = 1, rect[1] = -2, rect[2] = 3, rect[3] = -4;
    // Above 127, so a detour through a signed byte would turn it negative.
    byte = 200;
    onOffFlag = 1;
    // The four values cover a negative number, a very small one that needs an exponent, and a
    // third, which has no finite binary or decimal form.
    onOffValues[0] = 1.5, onOffValues[1] = -2.25, onOffValues[2] = 1e-9, onOffValues[3] = 1.0 / 3.0;
    quoted = "quoted, with comma";
    // The empty third line shows whether two line ends in a row survive.
    multiline = "line one\r\nline two\r\n\r\nline four";
    // One item contains a space and another a comma, so a list split at either character would
    // come back with more than three items.
    list.items = {"a b", "c,d", "e"};
    align = 1547;
    textNumber = 1544;
    graphic = {palette[3], palette[4], 3, 2, 4};
    spice = 19604;
    pointStyle = 1;
    curveKind = 3;
    str_pcpy(&quotedString, "heap quoted");
    // Two separate bits, 160 together, so losing either one is noticed.
    outputFlags = 32 | 128;
    plotKind = 2;
    countAll = kCountAll;
    str_pcpy(&autoString, "AutoAlways");
    layout = 3;
    fileView = 28716;
    dock = 1883;
    pairRecord[0] = 640, pairRecord[1] = 480;
    callback = 77;
    runState = 2;
    sweep = 64;
    transform = 1655;
    pair[0] = -5, pair[1] = 7;
    titleBlock = 2;
    command = 32795;
    hAlign = 4;
    vAlign = 1;
    angle = 270;
  }
};

// Pairs each table with a named handler. The handlers keep pointers into tables and a reference to
// the profile file, so the file and the values must outlive this object, and a copy's handlers
// would still use the original's tables.
struct Sections {
  std::vector<std::vector<ProfileKeyBinding>> tables;
  std::vector<ProfileSectionHandler> handlers;
  Sections(CProfileFile& f, AllValues& values) : tables(values.Tables()) {
    // One name for each table in the order Tables() returns them; a fourth table would need a
    // fourth name here.
    const char* names[] = {"Basics", "Styles", "Behaviour"};
    for (std::size_t i = 0; i < tables.size(); ++i) {
      auto* table = &tables[i];
      // The table pointer is captured by value because the local variable ends with each pass. It
      // stays valid because tables is complete before the loop and is not resized afterwards.
      handlers.push_back({names[i], [&f, table] {
                            return f.ExchangeSection(nullptr, table->data(), static_cast<int>(table->size()));
                          }});
    }
  }
};

}  // namespace orvx::testing
