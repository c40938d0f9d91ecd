/*
 * Texts come from the catalogue behind Services::Strings() and leave either in a caller's buffer
 * or in a string. For dialogs, LoadDialogItemText fetches the template bytes and
 * DialogTemplateItemText walks them with a TemplateReader, whose position and failure flag carry
 * over from one field to the next. The fields have no index, so they must be read in layout order,
 * including those whose values are dropped.
 */
#include "core/resources/resource_texts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/services/services.h"

namespace orvx {
namespace {

int CopyText(char* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return 0;
  // One byte is kept for the terminator: with size 4, "abcde" is stored as "abc" and 3 is
  // returned.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// Windows-1252 bytes 0x80..0x9F and the characters they stand for.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char ToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // The index of the match gives the byte: 0x2122 sits at index 25 and becomes 0x99. Zero entries
  // stand for bytes without a character and must not match.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

// Little-endian reader over the template bytes; a read past the end sets
// `bad` and yields 0.
struct TemplateReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos = 0;
  bool bad = false;

  std::uint16_t Word() {
    if (pos + 2 > size) {
      // The flag is never cleared, so a caller can read several fields and test it once
      // afterwards. A single leftover byte also counts as past the end.
      bad = true;
      pos = size;
      return 0;
    }
    std::uint16_t w = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return w;
  }
  std::uint32_t Dword() {
    std::uint32_t lo = Word();
    return lo | (static_cast<std::uint32_t>(Word()) << 16);
  }
  // Zero-terminated 16-bit string.
  std::u16string String() {
    std::u16string s;
    for (;;) {
      std::uint16_t c = Word();
      if (bad || c == 0) return s;
      s += static_cast<char16_t>(c);
    }
  }
  // A string or an ordinal (0xFFFF followed by a number); an ordinal reads
  // as an empty text.
  std::u16string StringOrOrdinal() {
    std::size_t start = pos;
    std::uint16_t first = Word();
    if (bad) return {};
    if (first == 0xFFFF) {
      Word();
      return {};
    }
    // The word just read belongs to the string, so step back and read it again; for an empty
    // string it is the terminator itself.
    pos = start;
    return String();
  }
};

constexpr std::uint32_t kStyleSetFont = 0x40;
// A control record begins with help id, extended style and style (12 bytes), then position and
// size (8 bytes), which puts the id at 20.
constexpr std::size_t kControlIdOffset = 20;

}  // namespace

std::string Utf16ToProgramText(const char16_t* text, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) out += ToCp1252(text[i]);
  return out;
}

char* LoadResString(char* buffer, int size, int id) {
  if (!buffer || size <= 0) return buffer;
  CopyText(buffer, size, Services::Strings().GetString(id));
  // With a one-character text buffer[1] is the terminator, so no mark matches.
  if (buffer[0] == '%' && (buffer[1] == 'E' || buffer[1] == 'W')) buffer[0] = '#';
  return buffer;
}

int LoadResText(char* buffer, int size, int id) {
  return CopyText(buffer, size, Services::Strings().GetString(id));
}

int DialogTemplateItemText(const unsigned char* data, std::size_t size, int itemId, std::string& out) {
  out.clear();
  if (!data) return 0;
  TemplateReader r{data, size};
  r.Word();                          // version
  if (r.Word() != 0xFFFF) return 0;  // not the extended layout
  r.Dword();                         // help id
  r.Dword();                         // extended style
  std::uint32_t style = r.Dword();
  r.pos += 2 + 8;       // item count and position/size: the walk is bounded by the end instead
  r.StringOrOrdinal();  // menu
  r.StringOrOrdinal();  // window class
  std::u16string caption = r.String();
  if (r.bad) return 0;
  // Zero is taken by the caption, so a control whose own id is 0 cannot be asked for.
  if (itemId == 0) {
    out = Utf16ToProgramText(caption.data(), caption.size());
    return 1;
  }
  // These fields are present only when the style bit is set; reading them without it would
  // misplace the first control record.
  if (style & kStyleSetFont) {
    r.Word();  // point size
    r.Word();  // weight
    r.Word();  // italic, character set
    r.String();
  }
  // Control records start on 4-byte boundaries counted from the start of the template: position 70
  // rounds up to 72.
  std::size_t record = (r.pos + 3) & ~static_cast<std::size_t>(3);
  // The test record < size has to come first, because the unsigned subtraction would wrap once
  // rounding has moved record past the end.
  while (!r.bad && record < size && size - record > kControlIdOffset) {
    r.pos = record + kControlIdOffset;
    std::uint32_t id = r.Dword();
    r.StringOrOrdinal();  // class
    std::u16string text = r.StringOrOrdinal();
    std::uint16_t extra = r.Word();
    if (r.bad) break;
    if (static_cast<int>(id) == itemId) {
      out = Utf16ToProgramText(text.data(), text.size());
      return 1;
    }
    // The last word read is the byte count of the creation data that follows, which is skipped to
    // reach the next record.
    std::size_t next = r.pos + extra;
    if (next <= record || next > size) break;
    record = (next + 3) & ~static_cast<std::size_t>(3);
  }
  out.clear();
  return 0;
}

int LoadDialogItemText(std::string& out, int dialogId, int itemId) {
  std::vector<unsigned char> bytes = Services::Strings().GetDialogTemplate(dialogId);
  return DialogTemplateItemText(bytes.data(), bytes.size(), itemId, out);
}

}  // namespace orvx
