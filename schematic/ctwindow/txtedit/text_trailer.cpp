#include "schematic/ctwindow/txtedit/text_trailer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/files/protected_file.h"
#include "core/files/spice_dialect.h"
#include "core/profile/font_faces.h"
#include "core/profile/palette.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {

namespace {

enum class TrailerField {
  kVersion,
  kText,
  kComment,
  kBackground,
  kDisabled,
  kKeyword,
  kEncrypt,
  kSearch,
  kError,
  kFace,
  kSize,
  kStyle,
  kSpiceType
};

struct TrailerKey {
  const char* key;
  TrailerField field;
};

// The keys in the order they are written; matched case-sensitively.
constexpr TrailerKey kTrailerKeys[] = {
    {"version=", TrailerField::kVersion},
    {"text=#", TrailerField::kText},
    {"comment_text=#", TrailerField::kComment},
    {"bgcolor=#", TrailerField::kBackground},
    {"DisabledColor=#", TrailerField::kDisabled},
    {"KeyWordColor=#", TrailerField::kKeyword},
    {"EncryptColor=#", TrailerField::kEncrypt},
    {"SearchColor=#", TrailerField::kSearch},
    {"ErrorColor=#", TrailerField::kError},
    {"face=", TrailerField::kFace},
    {"size=", TrailerField::kSize},
    {"style=", TrailerField::kStyle},
    {"SpiceType=", TrailerField::kSpiceType},
};

std::uint32_t* ColourOf(TextDisplaySettings& s, TrailerField field) {
  switch (field) {
    case TrailerField::kText:
      return reinterpret_cast<std::uint32_t*>(&s.textFont.colour);
    case TrailerField::kComment:
      return &s.comment;
    case TrailerField::kBackground:
      return &s.background;
    case TrailerField::kDisabled:
      return &s.disabled;
    case TrailerField::kKeyword:
      return &s.keyword;
    case TrailerField::kEncrypt:
      return &s.encrypted;
    case TrailerField::kSearch:
      return &s.search;
    case TrailerField::kError:
      return &s.error;
    default:
      return nullptr;
  }
}

std::uint32_t SwapRedBlue(std::uint32_t c) { return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF); }

// Output files of the program and the ones the language text adds.
constexpr const char* kOutputExtensions[] = {
    ".IBS",  ".TNO", ".ANO", ".DNO", ".HNO", ".INO", ".HWNO", ".SNO", ".IWNO", ".DANO",
    ".DDNO", ".WNO", ".CSV", ".TMC", ".AMC", ".DMC", ".HMC",  ".IMC", ".SMC",  ".TSA",
    ".ASA",  ".DSA", ".HSA", ".ISA", ".SSA", ".BOM", ".OWC",  ".TWC", ".AWC",  ".DWC",
    ".SVV",  ".OPT", ".USR", ".BAT", ".CAP", ".RES", ".IND"};
static_assert(std::size(kOutputExtensions) == 37);

}  // namespace

TextDisplaySettings& DefaultTextPageSettings() {
  static TextDisplaySettings settings = [] {
    TextDisplaySettings s;
    s.textFont.SetDefault();
    s.comment = 0x008000;    // green
    s.keyword = 0xFF0000;    // blue
    s.encrypted = 0x800080;  // purple
    s.search = 0x00FFFF;     // yellow
    s.error = 0x0000FF;      // red
    return s;
  }();
  return settings;
}

void SetTextPageDefaults(TextDisplaySettings* settings) { *settings = DefaultTextPageSettings(); }

bool IsPlainTextExtension(const char* fileName) {
  if (!fileName) return false;
  const char* slash = std::strrchr(fileName, '/');
  const char* base = slash ? slash + 1 : fileName;
  const char* dot = std::strrchr(base, '.');
  if (!dot) return false;
  const std::string_view ext(dot);
  for (const char* known : kOutputExtensions)
    if (str_equal_nocase(ext, known)) return true;
  char extra[256];
  LoadResText(extra, sizeof extra, 10109);
  for (const char* p = extra; *p;) {
    while (*p == ' ' || *p == ',' || *p == ';') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != ',' && *p != ';') ++p;
    if (p > start && str_equal_nocase(ext, std::string_view(start, static_cast<std::size_t>(p - start))))
      return true;
  }
  // Network-parameter files: S, Y or Z, then digits only, then P.
  if (ext.size() >= 4) {
    const char first = static_cast<char>(ext[1] & ~0x20);
    const char last = static_cast<char>(ext.back() & ~0x20);
    const std::string_view digits = ext.substr(2, ext.size() - 3);
    if ((first == 'S' || first == 'Y' || first == 'Z') && last == 'P' &&
        digits.find_first_not_of("0123456789") == std::string_view::npos)
      return true;
  }
  return false;
}

std::int64_t TakeTextTrailer(const char* bytes, std::int64_t length, TextLoadTarget& target,
                             TrailerSeen* seen) {
  TextDisplaySettings scratch;
  TextDisplaySettings& settings = target.settings ? *target.settings : scratch;
  std::int64_t end = length;
  while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\n')) --end;
  std::int64_t kept = length;
  while (end > 0) {
    std::int64_t start = end;
    while (start > 0 && bytes[start - 1] != '\n') --start;
    // Only a line at the start of the file or after a CR LF counts.
    const bool afterCrLf = start == 0 || (start >= 2 && bytes[start - 2] == '\r');
    if (!afterCrLf || end - start < 2 || bytes[start] != ';' || bytes[start + 1] != '$') break;
    const std::string_view line(bytes + start + 2, static_cast<std::size_t>(end - start - 2));
    const TrailerKey* match = nullptr;
    for (const TrailerKey& key : kTrailerKeys)
      if (line.starts_with(key.key)) {
        match = &key;
        break;
      }
    if (!match) break;
    // Values are read as far as they go: no digits read as 0.
    const std::string value(line.substr(std::strlen(match->key)));
    switch (match->field) {
      case TrailerField::kVersion:
        seen->version = true;
        break;
      case TrailerField::kSpiceType:
        target.spiceType = SpiceTypeFromName(value.c_str());
        seen->spiceType = true;
        break;
      case TrailerField::kFace:
        settings.textFont.face = static_cast<std::int16_t>(FontFaceIndex(value.c_str()));
        break;
      case TrailerField::kSize:
        settings.textFont.height = static_cast<std::int16_t>(std::strtol(value.c_str(), nullptr, 10));
        break;
      case TrailerField::kStyle:
        settings.textFont.style = static_cast<std::uint8_t>(std::strtol(value.c_str(), nullptr, 10));
        break;
      default:
        *ColourOf(settings, match->field) = ParseHtmlColor(value.c_str());
        seen->text |= match->field == TrailerField::kText;
        seen->comment |= match->field == TrailerField::kComment;
        seen->background |= match->field == TrailerField::kBackground;
        break;
    }
    if (match->field != TrailerField::kSpiceType) target.trailerFlag = true;
    kept = start;  // the line leaves the text; the CR LF before it stays
    if (start == 0) break;
    end = start - 2;
  }
  return kept;
}

int LoadTextFile(TextBuffer& editor, std::FILE* file, std::int64_t size, const char* fileName,
                 const char* password, TextLoadTarget& target) {
  const bool isProtected = fileName && password && file && IsEncryptedCircuitFile(file);
  // A size beyond what the stream still holds would only reserve memory.
  if (file) {
    const long at = std::ftell(file);
    if (at >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
      const long end = std::ftell(file);
      std::fseek(file, at, SEEK_SET);
      if (end >= at) size = std::min<std::int64_t>(size, end - at);
    }
  }
  char* buffer = editor.BeginLoad(size);
  if (!buffer) {
    editor.SetText("");
    return 0;
  }
  std::int64_t length =
      file && size > 0
          ? static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(size), file))
          : 0;
  buffer[length] = 0;
  if (isProtected) {
    std::string used;
    if (int code = DecryptProtectedFile(file, password, used, buffer, length)) {
      editor.SetText("");
      return code;
    }
  }
  // Files from the original platform may end with Ctrl-Z.
  if (length > 0 && buffer[length - 1] == 0x1A) --length;
  if (target.documentKind == 2) {
    TrailerSeen seen;
    length = TakeTextTrailer(buffer, length, target, &seen);
    if (!seen.spiceType && IsPlainTextExtension(fileName)) target.spiceType = kSpiceTypeNotStated;
    if (!seen.version && target.settings) {
      // Files of the old format wrote these three colours blue first.
      TextDisplaySettings& s = *target.settings;
      if (seen.text)
        s.textFont.colour = static_cast<int>(SwapRedBlue(static_cast<std::uint32_t>(s.textFont.colour)));
      if (seen.background) s.background = SwapRedBlue(s.background);
      if (seen.comment) s.comment = SwapRedBlue(s.comment);
    }
  }
  editor.FinishLoad(length);
  return 0;
}

std::string ComposeTextFile(std::string_view text, const TextDisplaySettings& settings, bool trailerFlag,
                            int spiceType) {
  std::string out(text);
  const bool typeLine = spiceType != kSpiceTypeNotStated;
  if (!out.empty() && out.back() != '\n' && (trailerFlag || typeLine)) out += "\r\n";
  auto line = [&out](const char* key, const std::string& value) {
    out += ";$";
    out += key;
    out += value;
    out += "\r\n";
  };
  if (trailerFlag) {
    line("version=", "9.00");
    auto colour = [](std::uint32_t c) { return FormatHtmlColor(c).substr(1); };  // the key holds the '#'
    line("text=#", colour(static_cast<std::uint32_t>(settings.textFont.colour)));
    line("comment_text=#", colour(settings.comment));
    line("bgcolor=#", colour(settings.background));
    line("DisabledColor=#", colour(settings.disabled));
    line("KeyWordColor=#", colour(settings.keyword));
    line("EncryptColor=#", colour(settings.encrypted));
    line("SearchColor=#", colour(settings.search));
    line("ErrorColor=#", colour(settings.error));
    line("face=", FontFaceName(settings.textFont.face));
    line("size=", std::to_string(settings.textFont.height));
    line("style=", std::to_string(settings.textFont.style));
  }
  if (typeLine) {
    const char* name = SpiceTypeName(spiceType);
    line("SpiceType=", name ? name : "");
  }
  return out;
}

}  // namespace orvx
