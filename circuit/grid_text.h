// Grid texts: free texts placed on schematic pages. A grid text whose text is
// a single name lying on grid points is a node label: labels with the same
// name join their nodes. Grid texts are nodes of the circuit's second list
// (tag 2) and share the items' style block and place record.
#pragma once

#include <cstdint>

#include "circuit/drawing_item.h"

namespace orvx {

// Justification word of a new text: horizontal 2, vertical 1.
inline constexpr std::uint16_t kDefaultJustification = 258;

struct TextBlock {
  char* text;      // lines joined with CR LF
  char* richText;  // null for plain text
  const void* references1[2];
  char* evaluatedText;  // a formula's last result
  const void* references2[4];
  std::int32_t angle;  // 0, 90, 180, 270
  std::uint8_t justifyH;
  std::uint8_t justifyV;
  std::int16_t formula;
  char delimiters[3];  // open, close, terminator

  // Texts null, angle 0, justification 258, no formula, empty delimiters.
  void Init();
  void FreeTexts();
};

// Flag bits of a grid text.
inline constexpr std::uint8_t kGridTextFlagMarker = 0x1;
inline constexpr std::uint8_t kGridTextNodeLabel = 0x2;
inline constexpr std::uint8_t kGridTextShowAsIcon = 0x4;
inline constexpr std::uint8_t kGridTextBannerAC = 0x10;
inline constexpr std::uint8_t kGridTextBannerDC = 0x20;
inline constexpr std::uint8_t kGridTextBannerTF = 0x40;

struct GridTextItem : CNode {
  TextBlock block;
  ItemStyle style;
  PlaceRecord place;
  char* texts[3];
  std::int32_t x, y;  // drawing units
  std::int32_t word1;
  std::int32_t labelNode;  // node the label names, -1 none
  std::int32_t labelKind;  // kind of that node in the last generated circuit: 0 analog, 1 digital
  FontDesc font;
  Rect textRect;
  std::int64_t word4;
  std::int32_t word5;
  std::uint8_t flags;
  std::uint8_t gridSnap;
  std::uint8_t pinIt;
  // The formula box that hides the text while its condition is false; null
  // when none does.
  const DrawingItem* formulaBox;

  // Stand-alone grid text (not in a list).
  void InitStandAlone();
  void ResetDefaults();
  void FreeStorage();
  // Recomputes the node-label flag from the text and position.
  void UpdateFlags();
  int IsOnGrid() const;
  // Keeps the rich-text copy in line with a changed plain text: the range
  // [start, end) of the copy becomes the plain text from start on.
  void ReplaceRichText(int start, int end);
};

// The grid-text list's free routine.
void FreeGridTextNode(CNode* node);

// Style block of a new grid text.
void SetGridTextStyleDefaults(ItemStyle* style);

// Whether a text is a single node name (name characters only, at least one).
bool IsNodeName(const char* text);

}  // namespace orvx
