// Parameter sliders as document data: the record of one slider (what it
// is bound to, its range texts, step method, look and bar placement), the
// eight per-analysis lists every circuit and text document keeps, and their
// "Slider" sections in circuit files. The bar windows are the window
// layer's; a record keeps everything a file or a later window needs, so a
// document opened without windows keeps and writes its sliders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"
#include "shell/bars/sizing_bar_layout.h"

namespace orvx {

class CCirDoc;
class CCTDoc;
class CDoc;
class CircuitFileContext;
struct ComponentItem;

// Step methods (bits of the method word).
inline constexpr int kSliderLog = 1, kSliderLinear = 2, kSliderList = 64;
// The bar window's id and style, its slider control's id.
inline constexpr int kSliderBarId = 59392;
inline constexpr std::uint32_t kSliderBarStyle = 0x50002834;
inline constexpr int kSliderControlId = 1111;
// Analysis kinds of the lists: transient, AC, DC, the two distortions,
// stability, dynamic AC, dynamic DC.
inline constexpr int kSliderListCount = 8;
inline constexpr int kSliderListDynamicAC = 6, kSliderListDynamicDC = 7;

// Where a bar was last docked or floated (shared with the measurements bar).
struct BarPlacement {
  std::int32_t floating = 0;
  std::int32_t rect[4] = {0, 0, 38, 160};
  std::int32_t dockBar = kDockBarLeft;
  std::int32_t localOffset = 0;
};

struct SliderRecord {
  BarPlacement placement;
  std::int32_t floatWidth = 38, floatHeight = 160;
  std::string Default, Min, Max, List, Link, StepSize;
  double current = 1.0;
  ComponentItem* boundItem = nullptr;  // the part the last binding found, not owned
  std::int32_t hasValue = 0;
  FormatSpec format;
  CDoc* document = nullptr;  // the owning schematic or SPICE text, not owned
  std::int32_t show = 0;
  std::int32_t method = kSliderLinear;
  FontDesc font;
  std::int32_t focus = 0;
  // The bar window while one exists (the window layer's object, not owned
  // here: it ends with the record through the window layer's deleter).
  std::shared_ptr<void> window;
};

// A new slider of the document with the main window's slider defaults:
// font, display format, step size (the percentage followed by "%") and
// docking side.
std::unique_ptr<SliderRecord> NewSlider(CDoc* document);

// Sliders belong to schematics and SPICE texts.
bool IsSliderDocument(const CDoc* document);
// The owner as a schematic, or as a SPICE text; null when it is the other.
CCirDoc* SliderSchematic(CDoc* document);
CCTDoc* SliderText(CDoc* document);
// A change of the sliders the document's file keeps: a schematic is
// modified; a text file keeps no sliders, so a text is not.
void MarkSlidersChanged(CDoc* document);

// The display name: the first "(" of the link turned into "." and every
// ")" removed ("R1(R)" shows as "R1.R").
std::string SliderDisplayName(const std::string& link);
// "Linear", "Log", "List" and back (LINEAR 2, LIST 64, LOG 1, else 0).
const char* SliderMethodWord(int method);
int SliderMethodFromWord(const char* word);

// The eight lists of a document.
struct SliderLists {
  std::vector<std::unique_ptr<SliderRecord>> lists[kSliderListCount];
  std::vector<std::unique_ptr<SliderRecord>>& operator[](int kind) { return lists[kind]; }
};
// The document's lists, made the first time they are asked for (a
// document that keeps no sliders gets an empty set of its own kind's
// nobody keeps).
SliderLists& DocumentSliders(CDoc& document);
// The lists when the document has any; null otherwise (makes none).
SliderLists* ExistingDocumentSliders(const CDoc& document);

// The "Slider" section of circuit files (both directions): one per slider
// of lists 0 to 7 in order; none for files before 9.0; before 10.0 at most
// ten per kind, without Default, List, Method and StepSize and with
// Linear and PerChange in their place; Default only from 11.0. Read into
// the file's document whether or not it has a window.
int ReadWriteSliderSection(CircuitFileContext& file);
void RegisterSliderSection();

}  // namespace orvx
