#include "desktop/plot_view/text_tags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "expr/ui/text_macro.h"

namespace orvx {

// The evaluated text of a text object is kept in its first string.
namespace {
char*& EvaluatedText(PlotGraphicObject& object) { return object.strings[0]; }
}  // namespace

PlotGraphicObject* AddTextTag(CAPDoc& doc, const std::string& text, double x, double y, int curve,
                              int plotGroup) {
  PlotGraphicObject* object = doc.NewGraphicObject();
  if (!object) return nullptr;
  object->objectKind = kObjText;
  object->subKind = 0;
  object->recordIndex = curve;
  object->recordIndex2 = -1;
  object->plotGroup = plotGroup;
  object->x1 = object->x2 = x;
  object->y1 = object->y2 = y;
  if (!SetTextObjectText(*object, text.c_str())) {
    doc.graphicObjects.RemoveAndFree(object);
    return nullptr;
  }
  return object;
}

const char* TextObjectShownText(const PlotGraphicObject& object) {
  if (object.strings[0]) return object.strings[0];
  return object.text ? object.text : "";
}

bool SetTextObjectText(PlotGraphicObject& object, const char* text) {
  str_free(&EvaluatedText(object));
  return str_pcpy(&object.text, text ? text : "") != nullptr;
}

int EvaluateTextObject(CAPDoc& doc, PlotGraphicObject& object, int branch) {
  str_free(&EvaluatedText(object));
  if (!object.text) return 0;
  if (object.text[0] == '=' && !(object.flags2 & kObjEvaluateFormulas)) {
    // "=expression" shows "expression=value"; one that fails is switched
    // off by a ";" in front and shows as plain text from then on.
    TextMacroArgs args;
    args.document = doc.ownerDoc;
    const std::string expression = object.text + 1;
    const std::string bracketed = "\x01" + expression + "\x01";
    args.text = bracketed.c_str();
    args.delimiters = "\x01";
    args.caseIndex = std::max(branch, 0);
    args.report = 0;
    std::string result;
    const int code = TextMacroEvaluate(args, &result);
    for (char& ch : result)
      if (ch == '\t') ch = ' ';
    if (code != 0 && !str_pcpy(&object.text, (";" + std::string(object.text)).c_str())) return kErrOutOfMemory;
    // The text from its second character on: the expression, or after a
    // failure the former text.
    if (!str_pcpy(&EvaluatedText(object), (std::string(object.text + 1) + "=" + result).c_str()))
      return kErrOutOfMemory;
    return code;
  }
  if (!(object.flags2 & kObjEvaluateFormulas)) return 0;
  TextMacroArgs args;
  args.document = doc.ownerDoc;
  args.text = object.text;
  args.delimiters = object.bracket[0] ? object.bracket : "[]";
  args.caseIndex = std::max(branch, 0);
  args.report = 0;
  std::string result;
  const int code = TextMacroEvaluate(args, &result);
  // Errors come back as text too: the object shows what went wrong.
  if (!str_pcpy(&EvaluatedText(object), result.c_str())) return 15002;
  return code;
}

int RefreshTextObjects(CAPDoc& doc, int branch) {
  int handled = 0;
  for (CNode* node = doc.graphicObjects.head; node; node = node->next) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    if (object->objectKind != kObjText || !object->text) continue;
    // A formula switched off by its failure (";=") shows as plain text from
    // the next evaluation on.
    const bool formula = object->text[0] == '=' || (object->text[0] == ';' && object->text[1] == '=');
    if (!(object->flags2 & kObjEvaluateFormulas) && !formula) continue;
    EvaluateTextObject(doc, *object, branch);
    ++handled;
  }
  return handled;
}

PointI MeasureTextObject(CDrawContext& ctx, const PlotGraphicObject& object, double deviceScale) {
  LogFont font{};
  object.font.ToLogFont(&font);
  font.lfHeight = static_cast<decltype(font.lfHeight)>(std::lround(font.lfHeight * deviceScale));
  return MeasureTextObject(ctx, object, font);
}

PointI MeasureTextObject(CDrawContext& ctx, const PlotGraphicObject& object, const LogFont& font) {
  const LogFont old = ctx.dc->SelectFont(font);
  // A text of several lines is as wide as its widest line.
  PointI size{0, 0};
  std::string_view text = TextObjectShownText(object);
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view part = text.substr(0, end);
    if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    size.x = std::max(size.x, ctx.GetTextWidth(std::string(part)));
    size.y += ctx.GetLineHeight();
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  ctx.dc->SelectFont(old);
  return size;
}

std::string WrapTextToWidth(CDrawContext& ctx, std::string_view text, int width) {
  std::string out;
  auto fits = [&](std::string_view line) { return ctx.GetTextWidth(std::string(line)) <= width; };
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty()) {
      if (fits(line)) {
        out += line;
        break;
      }
      // The longest start that fits, broken after a blank when it has one;
      // at least one character so that a narrow width still ends.
      std::size_t n = 1;
      while (n < line.size() && fits(line.substr(0, n + 1))) ++n;
      const std::size_t blank = line.substr(0, n + 1).find_last_of(' ');
      const std::size_t cut = blank != std::string_view::npos && blank > 0 ? blank : n;
      out += line.substr(0, cut);
      out += "\r\n";
      line.remove_prefix(cut);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    if (!text.empty()) out += "\r\n";
  }
  return out;
}

}  // namespace orvx
