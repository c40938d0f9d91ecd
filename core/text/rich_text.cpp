#include "core/text/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace orvx {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose content is no text.
bool IsSkippedDestination(std::string_view word) {
  static constexpr const char* kWords[] = {
      "fonttbl", "colortbl",  "stylesheet", "info",     "pict",    "header",       "footer",    "listtable",
      "object",  "themedata", "generator",  "xmlnstbl", "rsidtbl", "latentstyles", "nonshppict"};
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

// Destinations of the document's head: kept by nobody when they come back,
// unlike a "\*" group in the text, which goes back where it was.
bool IsHeadDestination(std::string_view word) {
  static constexpr const char* kWords[] = {
      "fonttbl",      "colortbl",           "stylesheet", "info",    "generator",
      "listtable",    "listoverridetable",  "xmlnstbl",   "rsidtbl", "themedata",
      "latentstyles", "colorschememapping", "datastore",  "defchp",  "defpap",
      "pgdsctbl",     "userprops",          "revtbl",     "mmathPr"};
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

bool ContinuesWord(char c) {
  return IsAlpha(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == ' ';
}

// Whether the bytes just before p are a control word without its delimiter.
bool EndsControlWord(const std::string& s, std::size_t p) {
  std::size_t k = p;
  while (k > 0 &&
         (IsAlpha(s[k - 1]) || std::isdigit(static_cast<unsigned char>(s[k - 1])) || s[k - 1] == '-'))
    --k;
  if (k == p || k == 0 || s[k - 1] != '\\' || !IsAlpha(s[k])) return false;
  std::size_t slashes = 0;
  while (k - slashes > 0 && s[k - 1 - slashes] == '\\') ++slashes;
  return slashes % 2 == 1;
}

// Whether the bytes just before p are a hex escape missing a digit ("\'"
// or "\'a"), which would take the characters after p as its digits.
bool EndsOpenHexEscape(const std::string& s, std::size_t p) {
  std::size_t k = p;
  if (k > 0 && HexValue(s[k - 1]) >= 0 && k >= 2 && s[k - 2] == '\'') --k;
  if (k < 2 || s[k - 1] != '\'' || s[k - 2] != '\\') return false;
  std::size_t slashes = 0;
  while (k - 1 - slashes > 0 && s[k - 2 - slashes] == '\\') ++slashes;
  return slashes % 2 == 1;
}

}  // namespace

bool RichText::Load(std::string_view rtf) {
  rtf_.assign(rtf);
  plain_.clear();
  spans_.clear();
  textEnd_ = 0;
  if (rtf_.compare(0, 5, "{\\rtf") != 0) return false;
  Parse();
  return textEnd_ != 0;
}

void RichText::Parse() {
  plain_.clear();
  spans_.clear();
  formats_.clear();
  colours_.clear();
  fonts_.clear();
  fontWords_.clear();
  defaultFont_ = -1;
  extras_ = RichExtras{};
  textEnd_ = 0;
  // Which table a skipped group reads.
  enum Table { kNoTable, kColourTable, kFontTable };
  struct Group {
    bool skip;
    int unicodeSkip;
    RichFormat format;
    Table table;
    RichParagraph paragraph;
    std::size_t open = 0;  // where the group's "{" is
    std::size_t shownAtOpen = 0;  // the plain text's length at the "{"
    bool embed = false;    // a group in the text kept as written
    bool picture = false;
    bool deciding = false;  // "{\*": its first word says whether it is kept
  };
  // The last paragraph's format: the one its last character had, else the
  // one in force at the end.
  RichParagraph lastCharParagraph;
  bool charsSinceBreak = false;
  std::string fontWords;
  std::uint32_t red = 0, green = 0, blue = 0;
  bool colourGiven = false;
  int fontNumber = -1;
  std::string fontName;
  std::vector<Group> groups;
  int pendingSkip = 0;  // fallback characters of a \u still to drop
  // The fallback belongs to the \u character: replacing it takes both.
  auto dropFallback = [&](std::size_t end) {
    --pendingSkip;
    if (!spans_.empty()) spans_.back().end = end;
  };
  const std::string& s = rtf_;
  auto addChar = [&](char c, std::size_t begin, std::size_t end) {
    if (groups.empty()) return;
    if (groups.back().skip) {
      // The tables' entries end at ';'.
      if (c == ';' && groups.back().table == kColourTable && colours_.size() < 1024) {
        colours_.push_back(colourGiven ? (red | green << 8 | blue << 16) : kAutoRichColour);
        red = green = blue = 0;
        colourGiven = false;
      } else if (groups.back().table == kFontTable && fontNumber >= 0) {
        if (c == ';') {
          if (fonts_.size() < 1024) {
            // A blank after a group in the entry (its panose, say) is no
            // part of the name.
            fontName.erase(0, fontName.find_first_not_of(' ') == std::string::npos
                                  ? fontName.size()
                                  : fontName.find_first_not_of(' '));
            fonts_.emplace_back(fontNumber, fontName);
            fontWords_.emplace_back(fontNumber, fontWords);
          }
          fontNumber = -1;
          fontName.clear();
          fontWords.clear();
        } else if (fontName.size() < 64) {
          fontName += c;
        }
      }
      return;
    }
    plain_ += c;
    spans_.push_back({begin, end});
    formats_.push_back(groups.back().format);
    lastCharParagraph = groups.back().paragraph;
    charsSinceBreak = true;
  };
  // A paragraph break ends the paragraph in the format in force at it; a
  // line break stays in it.
  auto addBreak = [&](bool line, std::size_t begin, std::size_t end) {
    const std::size_t before = plain_.size();
    addChar('\n', begin, end);
    if (plain_.size() == before) return;
    if (line) {
      extras_.lineBreaks.push_back(before);
    } else {
      extras_.paragraphs.push_back(groups.back().paragraph);
      charsSinceBreak = false;
    }
  };
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '{') {
      pendingSkip = 0;
      if (groups.size() >= static_cast<std::size_t>(kMaxDepth)) return;  // unreadable: too deep
      const bool parentSkips = !groups.empty() && groups.back().skip;
      groups.push_back(groups.empty() ? Group{false, 1, RichFormat{}, kNoTable} : groups.back());
      Group& opened = groups.back();
      opened.open = i;
      opened.shownAtOpen = plain_.size();
      opened.embed = opened.picture = opened.deciding = false;
      ++i;
      // "{\*" starts a destination this reader does not know; in the text
      // it is kept as written, in a font entry it is no part of the name.
      if (i + 1 < s.size() && s[i] == '\\' && s[i + 1] == '*') {
        opened.skip = true;
        opened.deciding = !parentSkips;
        if (opened.table == kFontTable) opened.table = kNoTable;
      }
      continue;
    }
    if (c == '}') {
      pendingSkip = 0;
      if (groups.empty()) return;
      // A kept group shows nothing: one that added to the text (a picture
      // word in a group that goes on with text) is text, and writing it
      // back as written would show that text twice.
      if (groups.back().embed && plain_.size() == groups.back().shownAtOpen && extras_.embeds.size() < 4096) {
        std::string kept = s.substr(groups.back().open, i + 1 - groups.back().open);
        // Written back, the group stands alone between runs of text: keep
        // it only when it reads there as the same one group showing nothing
        // (a malformed one might read as text or as several groups).
        bool alone = true;
        if (checkEmbeds_) {
          RichText check;
          check.checkEmbeds_ = false;
          check.rtf_ = "{\\rtf1 " + kept + "}";
          check.Parse();
          alone = check.textEnd_ != 0 && check.plain_.empty() && check.extras_.embeds.size() == 1 &&
                  check.extras_.embeds[0].rtf == kept;
        }
        if (alone) extras_.embeds.push_back({plain_.size(), std::move(kept), groups.back().picture});
      }
      const RichParagraph atEnd = groups.back().paragraph;
      groups.pop_back();
      if (groups.empty()) {
        extras_.paragraphs.push_back(charsSinceBreak ? lastCharParagraph : atEnd);
        textEnd_ = i;
        return;
      }
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (pendingSkip > 0) {
        dropFallback(i + 1);
      } else {
        addChar(c, i, i + 1);
      }
      ++i;
      continue;
    }
    // A control word or symbol.
    const std::size_t start = i++;
    if (i >= s.size()) break;
    const char n = s[i];
    if (!IsAlpha(n)) {
      ++i;
      if (n == '\'') {
        const int hi = i < s.size() ? HexValue(s[i]) : -1;
        const int lo = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
          i += 2;
          if (pendingSkip > 0)
            dropFallback(i);
          else if (hi * 16 + lo == '\n')
            addBreak(false, start, i);  // the text's own line end is a paragraph's
          else
            addChar(static_cast<char>(hi * 16 + lo), start, i);
        }
        continue;
      }
      pendingSkip = 0;
      if (n == '\\' || n == '{' || n == '}') {
        addChar(n, start, i);
      } else if (n == '~') {
        addChar(' ', start, i);
      } else if (n == '\r' || n == '\n') {
        addBreak(false, start, i);
      }
      continue;
    }
    std::size_t wordEnd = i;
    while (wordEnd < s.size() && IsAlpha(s[wordEnd]) && wordEnd - i < 32) ++wordEnd;
    const std::string word = s.substr(i, wordEnd - i);
    i = wordEnd;
    bool hasNumber = false;
    long number = 0;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
      negative = true;
      ++i;
    }
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      hasNumber = true;
      if (number < 1000000) number = number * 10 + (s[i] - '0');
      ++i;
    }
    if (negative) number = -number;
    if (i < s.size() && s[i] == ' ') ++i;  // the delimiting blank belongs to the word
    // Only plain characters and hex escapes stand in for a \u character.
    pendingSkip = 0;
    if (groups.empty()) continue;
    Group& g = groups.back();
    RichFormat& f = g.format;
    const bool on = !hasNumber || number != 0;
    const int value = static_cast<int>(std::clamp(number, 0L, 100000L));
    const int signedValue = static_cast<int>(std::clamp(number, -100000L, 100000L));
    // The document's own group is never kept as an embedded group: a
    // picture word at its top level makes the rest of it picture data, and
    // writing the whole document back inside itself would double the text.
    const bool inner = groups.size() > 1;
    if (g.deciding) {
      g.deciding = false;
      g.embed = inner && !IsHeadDestination(word);
      g.picture = word == "shppict" || word == "pict";
    } else if (inner && !g.skip && (word == "pict" || word == "object" || word == "nonshppict")) {
      g.embed = true;
      g.picture = word != "object";
    }
    if (word == "deff" && hasNumber) {
      defaultFont_ = extras_.defaultFont = value;
    } else if (IsSkippedDestination(word)) {
      g.skip = true;
      if (word == "colortbl") g.table = kColourTable;
      if (word == "fonttbl") g.table = kFontTable;
    } else if (g.skip) {
      if (g.table == kColourTable && (word == "red" || word == "green" || word == "blue")) {
        const std::uint32_t component = static_cast<std::uint32_t>(std::min(value, 255));
        (word == "red" ? red : word == "green" ? green : blue) = component;
        colourGiven = true;
      } else if (g.table == kFontTable && word == "f" && hasNumber) {
        fontNumber = value;
        fontName.clear();
        fontWords.clear();
      } else if (g.table == kFontTable && fontNumber >= 0 && fontWords.size() < 256) {
        fontWords += "\\" + word;
        if (hasNumber) fontWords += std::to_string(number);
      }
    } else if (word == "b") {
      f.bold = on;
    } else if (word == "i") {
      f.italic = on;
    } else if (word == "ul") {
      f.underline = on;
    } else if (word == "ulnone") {
      f.underline = false;
    } else if (word == "strike") {
      f.strikeOut = on;
    } else if (word == "super") {
      f.superscript = true, f.subscript = false;
    } else if (word == "sub") {
      f.subscript = true, f.superscript = false;
    } else if (word == "nosupersub") {
      f.superscript = f.subscript = false;
    } else if (word == "plain") {
      f = RichFormat{};
    } else if (word == "cf" && hasNumber) {
      f.colour = value;
    } else if ((word == "highlight" || word == "cb") && hasNumber) {
      f.background = value;
    } else if (word == "f" && hasNumber) {
      f.font = value;
    } else if (word == "fs" && hasNumber) {
      f.halfPoints = value;
    } else if (word == "par" || word == "line") {
      addBreak(word == "line", start, i);
    } else if (word == "pard") {
      g.paragraph = RichParagraph{};
    } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
      g.paragraph.align = word == "ql" ? 0 : word == "qc" ? 1 : word == "qr" ? 2 : 3;
    } else if (word == "li" && hasNumber) {
      g.paragraph.left = signedValue;
    } else if (word == "ri" && hasNumber) {
      g.paragraph.right = signedValue;
    } else if (word == "fi" && hasNumber) {
      g.paragraph.first = signedValue;
    } else if (word == "sb" && hasNumber) {
      g.paragraph.before = value;
    } else if (word == "sa" && hasNumber) {
      g.paragraph.after = value;
    } else if (word == "tab") {
      addChar('\t', start, i);
    } else if (word == "uc" && hasNumber) {
      groups.back().unicodeSkip = static_cast<int>(std::clamp(number, 0L, 10L));
    } else if (word == "u" && hasNumber) {
      // \u is a signed 16-bit unit: out-of-range numbers wrap the way a
      // 16-bit value does, so writing the unit back reads as the same.
      const long code = (number < 0 ? number + 65536 : number) & 0xFFFF;
      const std::size_t before = spans_.size();
      if (code == '\n')
        addBreak(false, start, i);
      else
        addChar(code < 256 ? static_cast<char>(code) : '?', start, i);
      if (spans_.size() > before && code >= 256)
        extras_.unicode.emplace_back(before, static_cast<std::uint16_t>(code));
      pendingSkip = spans_.size() > before ? groups.back().unicodeSkip : 0;
    }
  }
}

void RichText::Replace(std::size_t start, std::size_t end, std::string_view text) {
  if (textEnd_ == 0) return;
  start = std::min(start, plain_.size());
  end = std::clamp(end, start, plain_.size());
  std::size_t at;
  if (start < spans_.size())
    at = spans_[start].begin;
  else
    at = spans_.empty() ? textEnd_ : spans_.back().end;
  // Only the characters go: the braces and control words between them stay,
  // so the groups still balance.
  for (std::size_t k = end; k-- > start;) {
    const std::size_t p = spans_[k].begin;
    rtf_.erase(p, spans_[k].end - p);
    // A control word or an unfinished hex escape before the gap must not
    // run into what follows it. (An empty group ends it and adds nothing.)
    if (p < rtf_.size() &&
        ((EndsControlWord(rtf_, p) && ContinuesWord(rtf_[p])) || EndsOpenHexEscape(rtf_, p)))
      rtf_.insert(p, "{}");
    // Nor may a group's text go so that "\*" comes first in it: that would
    // turn the rest of the group into a destination nobody shows.
    else if (p > 0 && rtf_[p - 1] == '{' && rtf_.compare(p, 2, "\\*") == 0)
      rtf_.insert(p, "{}");
  }
  // In a group of its own the new text takes the formatting where it goes,
  // cannot run into a control word before it and is never taken for the
  // fallback of a Unicode character.
  if (!text.empty()) rtf_.insert(at, "{" + EscapeRtfText(text) + "}");
  Parse();
}

std::string RichText::FontName(int font) const {
  for (const auto& [number, name] : fonts_)
    if (number == font) return name;
  return {};
}

std::string RichText::FontWords(int font) const {
  for (const auto& [number, words] : fontWords_)
    if (number == font) return words;
  return {};
}

bool RichText::IsLineBreak(std::size_t at) const {
  return std::binary_search(extras_.lineBreaks.begin(), extras_.lineBreaks.end(), at);
}

namespace {

std::string ParagraphWords(const RichParagraph& p) {
  std::string out = "\\pard";
  static constexpr const char* kAlign[] = {"", "\\qc", "\\qr", "\\qj"};
  if (p.align > 0 && p.align < 4) out += kAlign[p.align];
  auto add = [&](const char* word, int value) {
    if (value != 0) out += word + std::to_string(value);
  };
  add("\\li", p.left);
  add("\\ri", p.right);
  add("\\fi", p.first);
  add("\\sb", p.before);
  add("\\sa", p.after);
  return out + " ";
}

}  // namespace

std::string WriteRichText(std::string_view text, const std::vector<RichFormat>& formats,
                          const std::vector<std::uint32_t>& colours, const std::vector<std::string>& fonts,
                          const RichExtras* extras) {
  const RichExtras none;
  const RichExtras& x = extras ? *extras : none;
  std::string out = "{\\rtf1\\ansi\\deff" + std::to_string(std::max(0, x.defaultFont)) + "{\\fonttbl";
  char buffer[64];
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "{\\f%zu", i);
    out += buffer;
    if (i < x.fontWords.size()) out += x.fontWords[i];
    out += " ";
    out += EscapeRtfText(fonts[i]);
    out += ";}";
  }
  out += "}{\\colortbl;";
  for (std::uint32_t c : colours) {
    std::snprintf(buffer, sizeof buffer, "\\red%u\\green%u\\blue%u;", c & 0xFF, (c >> 8) & 0xFF,
                  (c >> 16) & 0xFF);
    out += buffer;
  }
  out += "}";
  auto isLineBreak = [&](std::size_t k) {
    return std::find(x.lineBreaks.begin(), x.lineBreaks.end(), k) != x.lineBreaks.end();
  };
  auto unicodeAt = [&](std::size_t k) -> int {
    for (const auto& [at, unit] : x.unicode)
      if (at == k) return unit;
    return -1;
  };
  // Runs end where a paragraph ends, so that its format can start the next
  // one, and where an embedded group goes.
  std::size_t paragraph = 0, embed = 0;
  bool paragraphStart = true;
  const RichParagraph plainParagraph;
  RichParagraph written;
  auto flushEmbeds = [&](std::size_t at) {
    for (; embed < x.embeds.size() && x.embeds[embed].at <= at; ++embed) out += x.embeds[embed].rtf;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (paragraphStart && !x.paragraphs.empty()) {
      const RichParagraph& p = paragraph < x.paragraphs.size() ? x.paragraphs[paragraph] : plainParagraph;
      if (paragraph == 0 ? !(p == plainParagraph) : !(p == written)) out += ParagraphWords(p);
      written = p;
    }
    paragraphStart = false;
    flushEmbeds(i);
    const RichFormat f = i < formats.size() ? formats[i] : RichFormat{};
    std::size_t end = i + 1;
    auto endsParagraph = [&](std::size_t k) {
      return !x.paragraphs.empty() && text[k] == '\n' && !isLineBreak(k);
    };
    if (!endsParagraph(i))
      while (end < text.size() && (end < formats.size() ? formats[end] : RichFormat{}) == f &&
             !endsParagraph(end) && !(embed < x.embeds.size() && x.embeds[embed].at <= end))
        ++end;
    if (!endsParagraph(i) && end < text.size() && endsParagraph(end) &&
        (end < formats.size() ? formats[end] : RichFormat{}) == f &&
        !(embed < x.embeds.size() && x.embeds[embed].at <= end))
      ++end;  // the break goes with the run it ends (one break a run)
    out += "{";
    const std::size_t words = out.size();
    if (f.bold) out += "\\b";
    if (f.italic) out += "\\i";
    if (f.underline) out += "\\ul";
    if (f.strikeOut) out += "\\strike";
    if (f.superscript) out += "\\super";
    if (f.subscript) out += "\\sub";
    if (f.colour > 0) out += "\\cf" + std::to_string(f.colour);
    if (f.background > 0) out += "\\highlight" + std::to_string(f.background);
    if (f.font >= 0) out += "\\f" + std::to_string(f.font);
    if (f.halfPoints > 0) out += "\\fs" + std::to_string(f.halfPoints);
    if (out.size() > words) out += " ";  // ends the last control word
    for (std::size_t k = i; k < end; ++k) {
      if (text[k] == '\r' && k + 1 < end && text[k + 1] == '\n') continue;  // one break
      if (const int unit = unicodeAt(k); unit >= 0) {
        // \u takes a signed 16-bit number; the plain byte is the fallback.
        out += "\\uc1\\u" + std::to_string(unit > 32767 ? unit - 65536 : unit);
        const std::string fallback = EscapeRtfText(text.substr(k, 1));
        out += fallback.empty() || fallback[0] == '\\' ? std::string("?") : fallback;
      } else if (text[k] == '\n' && isLineBreak(k)) {
        out += "\\line ";
      } else {
        out += EscapeRtfText(text.substr(k, 1));
      }
      if (text[k] == '\n' && !isLineBreak(k)) {
        ++paragraph;
        paragraphStart = true;
      }
    }
    out += "}";
    i = end;
  }
  if (paragraphStart && !x.paragraphs.empty() && paragraph < x.paragraphs.size()) {
    const RichParagraph& p = x.paragraphs[paragraph];
    if (!(p == written)) out += ParagraphWords(p);
  }
  flushEmbeds(text.size());
  out += "}";
  return out;
}

std::string EscapeRtfText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n' || c == '\r') {
      out += "\\par ";
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c > 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\'%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace orvx
