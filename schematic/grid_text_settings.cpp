#include "schematic/grid_text_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "circuit/item_copy.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/grid_text_formulas.h"

namespace orvx {

int NormalizeAngle(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // The sign goes: the absolute value is taken.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  long long value = 0;
  bool digits = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    digits = true;
    value = value * 10 + (text[i] - '0');
    // Past what an int holds the angle cannot be represented.
    if (value > 2147483647LL) return 0;
  }
  return digits ? static_cast<int>(value % 360) : 0;
}

int NormalizeAngleText(std::string& text) {
  const int angle = NormalizeAngle(text);
  char shown[16];
  std::snprintf(shown, sizeof shown, "%d", angle);
  if (text != shown) text = shown;
  return angle;
}

void StoreDelimiters(std::string_view field, char delimiters[3]) {
  if (field.empty()) field = "[]";
  delimiters[0] = field[0];
  delimiters[1] = field.size() > 1 ? field[1] : 0;
  delimiters[2] = 0;
}

std::uint8_t VotePlainStyle(std::uint8_t style, const std::vector<std::uint8_t>& characters) {
  std::uint8_t result = style & 0xF0;
  for (std::uint8_t bit : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{4}, std::uint8_t{8}}) {
    long votes = 0;
    for (std::uint8_t c : characters) votes += (c & bit) ? 1 : -1;
    if (votes > 0) result |= bit;
  }
  return result;
}

std::string NextNumberedText(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
  std::string digits(text.substr(start));
  std::string head(text.substr(0, start));
  if (digits.empty()) return head + "1";
  // Counted on as a digit string: a long run carries instead of overflowing.
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0)
    digits.insert(digits.begin(), '1');
  else
    ++digits[i - 1];
  // "%d" of the number drops leading zeros: "R007" counts on as "R8".
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  return head + digits;
}

bool StepCountsValid(unsigned rows, unsigned columns) {
  return rows >= 1 && columns >= 1 &&
         static_cast<unsigned long long>(rows) * columns <= static_cast<unsigned long long>(kMaxArrayTexts);
}

int SnapOnceToGrid(int value) {
  const int snapped = 8 * (value / 8);
  return value % 8 >= 4 ? snapped + 8 : snapped;
}

bool StoreToGridText(const TextSettings& s, GridTextItem* t, bool newFlag) {
  bool ok = true;
  if (!s.text.empty() || !t->block.text) {
    char* copy = str_dup(s.text.c_str());
    if (!copy) return false;
    str_free(&t->block.text);
    t->block.text = copy;
  }
  str_free(&t->block.richText);
  if (s.hasRtf && !s.rtf.empty()) {
    t->block.richText = str_dup(s.rtf.c_str());
    if (!t->block.richText) ok = false;
  }
  t->font = s.font;
  t->font.lineHeight = 0;
  t->style.weight = static_cast<std::uint8_t>(s.weight & 0xFF);
  t->style.borderColour = s.borderColour;
  t->style.fillColour = s.fillColour;
  t->block.angle = s.angle;
  const bool snapOn = s.gridSnap != 0 && !t->gridSnap;
  t->gridSnap = s.gridSnap ? 1 : 0;
  t->pinIt = s.pinIt ? 1 : 0;
  t->block.justifyV = static_cast<std::uint8_t>(s.justifyVertical & 0xFF);
  t->block.justifyH = static_cast<std::uint8_t>(s.justifyHorizontal & 0xFF);
  t->style.disabled = s.enabled ? 0 : 1;
  std::memcpy(t->block.delimiters, s.delimiters, sizeof t->block.delimiters);
  t->block.formula = static_cast<std::int16_t>(s.formula);
  if (newFlag) t->flags |= kGridTextFlagMarker;
  // What the formula showed is worked out again from the new text.
  str_free(&t->block.evaluatedText);
  if (snapOn) {
    t->x = SnapOnceToGrid(t->x);
    t->y = SnapOnceToGrid(t->y);
  }
  return ok && t->block.text;
}

void LoadFromGridText(const GridTextItem& t, TextSettings* s) {
  s->text = t.block.text ? t.block.text : "";
  if (t.block.richText) {
    s->hasRtf = true;
    s->rtf = t.block.richText;
  }
  s->font = t.font;
  s->weight = t.style.weight;
  s->borderColour = t.style.borderColour;
  s->fillColour = t.style.fillColour;
  s->angle = t.block.angle;
  s->gridSnap = t.gridSnap ? 1 : 0;
  s->pinIt = t.pinIt ? 1 : 0;
  s->justifyVertical = t.block.justifyV;
  s->justifyHorizontal = t.block.justifyH;
  s->enabled = t.style.disabled ? 0 : 1;
  std::memcpy(s->delimiters, t.block.delimiters, sizeof s->delimiters);
  s->delimiters[2] = 0;
  s->formula = t.block.formula;
}

TextSettings NewTextSettings(const CircuitDisplaySettings& page, bool flag) {
  TextSettings s;
  s.flagMarker = flag ? 1 : 0;
  s.font = page.gridTextFont;
  s.weight = 1;
  s.enabled = 1;
  s.delimiters[0] = '[';
  s.delimiters[1] = ']';
  s.formula = 0;
  s.borderColour = s.fillColour = kTextColourNone;
  s.angle = page.gridTextAngle;
  s.justifyVertical = page.gridTextJustifyV;
  s.justifyHorizontal = page.gridTextJustifyH;
  s.gridSnap = page.gridTextSnap;
  s.pinIt = page.gridTextPinIt;
  return s;
}

int AddGridTexts(CCirDoc& document, const TextSettings& settings, const TextArraySteps& steps, int x, int y,
                 int pane, int level, const std::function<void(int* x, int* y)>& snap) {
  if (settings.text.empty()) return 0;
  if (!StepCountsValid(steps.rows, steps.columns)) return 0;
  CCirThread& c = document.circuit;
  document.SaveUndo("Add Text");
  const int xStep = steps.xStep * 8, yStep = steps.yStep * 8;
  int atX = x, atY = y;
  TextSettings current = settings;
  int added = 0;
  bool failed = false;
  for (unsigned row = 0; row < steps.rows; ++row) {
    for (unsigned column = 0; column < steps.columns; ++column) {
      GridTextItem* text = c.NewGridText();
      if (!text) {
        ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(nullptr), kErrOutOfMemory);
        failed = true;
        break;
      }
      text->place.section = c.GetCurrentSectionOfView(pane);
      text->place.page = c.GetCurrentPageIndexOfView(pane);
      text->place.macroInstance = level;
      // A new text takes the sheet's grid snap as it is, without the
      // rounding a switch-on brings.
      text->gridSnap = current.gridSnap ? 1 : 0;
      if (!StoreToGridText(current, text, settings.flagMarker != 0)) {
        c.DeleteGridText(text);
        ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(nullptr), kErrOutOfMemory);
        failed = true;
        break;
      }
      current.text = NextNumberedText(current.text);
      if (!settings.flagMarker && snap) snap(&atX, &atY);
      text->x = atX, text->y = atY;
      atX += xStep;
      if (atX < 8) atX = 8;
      text->style.flags |= kStyleSelected;
      text->UpdateFlags();
      ++added;
    }
    atX = x;
    atY += yStep;
    if (atY < 1) atY = 1;
  }
  if (failed) return -1;
  document.DocumentChanged();
  EvaluateGridTextFormulas(c, false);
  return added;
}

void ApplyGridTextChanges(CCirDoc& document, GridTextItem* text, const TextSettings& settings,
                          int* firstApply) {
  if (!text) return;
  if (*firstApply) {
    document.SaveObjectUndo(text, "change text");
    *firstApply = 0;
  }
  if (!StoreToGridText(settings, text, false))
    ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(nullptr), kErrOutOfMemory);
  text->UpdateFlags();
  document.DocumentChanged();
  EvaluateGridTextFormulas(document.circuit, false);
}

namespace {

// Code-page values of the symbols, as the menu lists them.
constexpr const char* kSymbolTable[kSymbolRows] = {
    "&Currency", "\xA2", "\x24",  "\xA3",    "\xA4",  "\xA5",     "\x80", nullptr, "&Quotes", "\x91",  "\x92",
    "\xB4",      "\x84", "\x93",  "\x94",    nullptr, "&Numbers", "\xBC", "\xBD",  "\xBE",    "\xBA",  "\xB9",
    "\xB2",      "\xB3", nullptr, "&Others", "\x82",  "\x85",     "\xA8", "\x86",  "\x87",    "\x88",  "\x89",
    "\x95",      "\xB7", "\x96",  "\x97",    "\xAF",  "\x98",     "\x99", "\x8B",  "\x9B",    "\xAA",  "\xB8",
    "\xAB",      "\xBB", "\xAC",  "\xB0",    "\x83",  "\xBF",     "\xA1", "\xAE",  "\xA9",    "\x8C",  "\xA6",
    "\xF7",      "\xB1", "\xD7",  "\x8A",    "\x8E",  "\x9A",     "\x9C", "\x9E",  "\xA7",    "\xB5",  "\xB6",
    "\xC6",      "\xC7", "\xD0",  "\xD1",    "\xF0",  "\xD8",     "\xDE", "\xDF",  "\xE6",    "\xE7",  "\xF1",
    "\xF8",      "\xFE", nullptr, "&A",      "\xC0",  "\xC1",     "\xC2", "\xC3",  "\xC4",    "\xC5",  "\xE0",
    "\xE1",      "\xE2", "\xE3",  "\xE4",    "\xE5",  nullptr,    "&E",   "\xC8",  "\xC9",    "\xCA",  "\xCB",
    "\xE8",      "\xE9", "\xEA",  "\xEB",    nullptr, "&I",       "\xCC", "\xCD",  "\xCE",    "\xCF",  "\xEC",
    "\xED",      "\xEE", "\xEF",  nullptr,   "&O",    "\xD2",     "\xD3", "\xD4",  "\xD5",    "\xD6",  "\xF2",
    "\xF3",      "\xF4", "\xF5",  "\xF6",    nullptr, "&U",       "\xD9", "\xDA",  "\xDB",    "\xDC",  "\xF9",
    "\xFA",      "\xFB", "\xFC",  nullptr,   "&Y",    "\x9F",     "\xDD", "\xFD",  "\xFF",    nullptr,
};

}  // namespace

const char* const* SymbolMenuRows() { return kSymbolTable; }

bool SymbolStartsColumn(int itemInSubmenu) {
  return itemInSubmenu == 12 || itemInSubmenu == 24 || itemInSubmenu == 36 || itemInSubmenu == 48;
}

std::string SymbolOfCommand(int command) {
  const int row = command - kFirstSymbolCommand;
  if (row < 0 || row >= kSymbolRows) return {};
  const char* text = kSymbolTable[row];
  if (!text || text[0] == '&') return {};
  return text;
}

}  // namespace orvx
