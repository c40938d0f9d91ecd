// Profile text files: "[section]" lines, "key=value" lines and ";" comments.
// One class reads and writes them; section-handler tables and key-binding
// tables let one routine serve both directions (see key_bindings.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/files/text_file.h"
#include "core/profile/font_faces.h"
#include "core/profile/value_records.h"

namespace orvx {

struct ProfileKeyBinding;

// Byte that stands for a line break inside a one-line value.
inline constexpr unsigned char kLineBreakByte = 0xFE;
// Separator flag of the positional exchanges: end the line after the value.
inline constexpr int kFieldEndsLine = 0x80;

// One row of a section-handler table. The handler reads or writes its
// section, as the file's mode says, and returns a result code.
struct ProfileSectionHandler {
  const char* name = nullptr;
  std::function<int()> handler;
  char firstLetter = 0;
};

class CProfileFile : public CTextFile {
 public:
  CProfileFile();
  ~CProfileFile() override;

  // ---- Reading lines
  int ReadLogicalLine();
  int NextEntry();
  int ReadEntryLine(char* buffer, int capacity);
  int ReadEntryInto(char* buffer, int capacity, int* result);
  int ReadNonCommentLine(char* buffer, int capacity, bool trim);
  int ReadKeyValue(char* key, int keyCapacity, char* value, int valueCapacity);
  // Over the text of LoadWholeFile: 1 for a pair, 0 at the end.
  int ReadBufferKeyValue(char* key, int keyCapacity, char* value, int valueCapacity);
  int SkipSection();
  void SplitCurrentLine(char** key, char** value);
  const char* Line() const { return lineBuffer ? lineBuffer : ""; }

  // ---- Writing keys
  int WriteSectionHeader(const char* name);
  int WriteValue(const char* key, const char* value, int perLine = 0);
  int WriteQuoted(const char* key, const char* value, int perLine = 0);
  int WriteInt(const char* key, std::int32_t value);
  int WriteUInt(const char* key, std::uint32_t value);
  int WriteSize(const char* key, std::size_t value);
  int WriteDouble(const char* key, double value);
  int WriteBool(const char* key, bool value);
  int WriteYesNo(const char* key, bool value);
  int WriteOnOff(const char* key, bool value);
  int WriteIntPair(const char* key, std::int32_t a, std::int32_t b);
  int WriteRect(const char* key, const std::int32_t rect[4]);
  int WriteIndexedBool(const char* name, int index, bool value);
  int WriteIndexedInt(const char* name, int index, std::int32_t value);
  int WriteIndexedValue(const char* name, int index, const char* value);
  int WriteVersion(const char* key, std::uint32_t value);
  // Grid steps under key, or with raw the drawing units under rawKey.
  int WritePoint(const char* key, const char* rawKey, std::int32_t x, std::int32_t y, bool raw);
  int WriteAnalysis(int kind);

  // ---- Header
  int WriteHeader(const char* fileType, std::uint32_t fileVersion);
  int CheckHeader(const char* expectedType, std::uint32_t* fileVersion);

  // ---- Tables
  int DispatchSections(ProfileSectionHandler* table, int count);
  int ExchangeSection(const char* name, ProfileKeyBinding* table, int count);
  int WriteBindings(ProfileKeyBinding* table, int count);

  // ---- Value encodings
  std::string FormatColor(std::uint32_t color) const;
  int WriteColor(const char* key, std::uint32_t color);
  int WriteFill(const char* key, std::uint32_t fill);
  int WriteFont(const char* key, const FontDesc& font);
  int WriteFontDiff(const FontDesc& font, const FontDesc* reference);
  int WriteGraphicStyle(const char* key, const GraphicStyle& style);
  int WriteCurveStyle(const char* key, const CurveStyle& style);
  int WriteWindowPlacement(const char* key, const WindowPlacement& placement);
  int WriteOnOffValues(const char* key, std::int32_t flag, const double values[4]);
  // Items holding '"' or a line break cannot be read back: refused with
  // 15010 and nothing written.
  int WriteStringList(const char* key, const StringList& list);
  int WriteIntPairValue(const char* key, const std::int32_t pair[2]);
  int WriteHAlign(const char* key, int align);
  int WriteVAlign(const char* key, int align);
  int WriteGridStyle(const char* key, int style);
  int WritePlotKind(const char* key, int kind);
  int WritePointStyle(const char* key, int style);
  int WriteCurveKind(const char* key, int kind);
  int WriteLinePattern(const char* key, int pattern);
  int WriteAutoMode(const char* key, const char* text);
  int WriteOutputFlags(const char* key, unsigned flags);
  int WriteSweepMethod(const char* key, int flags);
  int WriteTitleBlockMode(const char* key, int mode);
  int WriteNumericLayout(const char* key, int layout);
  int WriteFileView(const char* key, int view);
  int WriteDockSide(const char* key, int side);

  // ---- Positional fields (write when mode is 1, else read the next field)
  int ExchangeByte(std::uint8_t* value, int flags = 0);
  int ExchangeShort(std::int16_t* value, int flags = 0);
  int ExchangeUShort(std::uint16_t* value, int flags = 0);
  int ExchangeInt(std::int32_t* value, int flags = 0);
  int ExchangeUInt(std::uint32_t* value, int flags = 0);
  int ExchangeIntPair(std::int32_t* a, std::int32_t* b, int flags = 0);
  int ExchangeRect(std::int32_t rect[4]);
  int ExchangeDouble(double* value, int flags = 0);
  int ExchangePaletteColor(std::uint32_t* color, int flags = 0);
  int ExchangePoint(std::int32_t* x, std::int32_t* y, int flags = 0);
  int ExchangePointRounded(std::int32_t* x, std::int32_t* y, int flags = 0);
  int ExchangeToken(char* buffer, int capacity, int flags = 0);
  int ExchangeAllocString(char** text, int flags = 0);
  int ExchangeFixedInt(std::int32_t value, std::int32_t* target);
  int ExchangeLineEnd();
  int SkipFields(int n);
  int WriteToken(const char* text, int flags = 0);
  int ExchangeString(char** text);
  int ExchangeMarker(const char* text);
  // One physical line (also an empty one) into a new allocation; 15007 at the end.
  int ReadStringLine(char** text);

  char* lineBuffer = nullptr;
  int lineCapacity = 0;
  std::uint32_t version = 0;
  char sectionLine[100] = {};
  std::uint32_t encodeLineBreaks = 0;
  std::uint32_t colorsAsHex = 1;
  // Set by a reader that wants the palette of a file left alone: the
  // "Palettes" section is then read and ignored.
  bool skipFlag = false;

 private:
  int Separator(int flags);
  int ReadField(char* buffer, int capacity);
  int ReadWholeLine(std::string& line, bool& atEnd);
  int NextChar();
  void TakeSectionLine();
};

// A coordinate in grid steps of 8 drawing units, rounded half up for
// positive values; negative values are only truncated.
std::int32_t GridSteps(std::int32_t v);

// "%d.%02d" of major and minor.
std::string FormatVersion(std::uint32_t version);
// "11.01" 0xB0001; "1.5" 0x10032 (one digit counts as tens); "10" 0xA0000.
std::uint32_t ParseVersion(const char* text);
// 0 and *index for "name[index]"; else the name comparison, -1 without "[".
int ParseIndexedKey(const char* key, const char* name, int* index);

}  // namespace orvx
