// Graphic objects drawn over analysis plots (texts, lines, tags, measurement
// lines, point tags, polygons, pictures): the record as the documents keep it
// in their object lists, the creation defaults, copying and freeing.
#pragma once

#include <cstdint>
#include <string>

#include "core/lists/node_list.h"
#include "core/profile/number_format.h"
#include "core/utilities/small_dialogs.h"

namespace orvx {

class CDoc;
struct PictureRecord;

// Object kinds.
inline constexpr int kObjLine = 1;
inline constexpr int kObjEllipse = 2;
inline constexpr int kObjRectangle = 3;
inline constexpr int kObjDiamond = 4;
inline constexpr int kObjArc = 5;
inline constexpr int kObjPie = 6;
inline constexpr int kObjVerticalMeasure = 7;
inline constexpr int kObjTag = 8;
inline constexpr int kObjHorizontalMeasure = 9;
inline constexpr int kObjPicture = 10;
inline constexpr int kObjPolygon = 11;
inline constexpr int kObjText = 12;
inline constexpr int kObjLeftBrace = 13;
inline constexpr int kObjRightBrace = 14;
inline constexpr int kObjBothBraces = 15;
inline constexpr int kObjPointTag = 17;
inline constexpr int kObjRegionEnable = 18;
inline constexpr int kObjTitleBlock = 19;

// Who made an object (its list kind): the user, the stability margin marks,
// a waveform label, the document's message text (never stored) or a fit.
inline constexpr int kListUser = 0;
inline constexpr int kListWaveformLabel = 5;
inline constexpr int kListMessage = 6;

// No hatch on a fill.
inline constexpr std::uint8_t kNoHatch = 10;
// The outline colour of a new shape that would otherwise show nothing.
inline constexpr std::uint32_t kNewShapeLineColour = 0x800000;

inline constexpr std::uint32_t kObjSelected = 0x1;
inline constexpr std::uint32_t kObjHidden = 0x2;
inline constexpr std::uint32_t kObjBoundToCurve = 0x10;  // in flags2
// In flags2 of a text object: its bracketed formulas are evaluated.
inline constexpr std::uint32_t kObjEvaluateFormulas = 0x40;
// In flags2 of a tag: it shows the title of its run branch and follows
// that branch through later runs.
inline constexpr std::uint32_t kObjTagShowsBranch = 0x20;
inline constexpr std::uint32_t kDefaultFill = 0xf000000;
inline constexpr int kPlotObjectType = 3;  // object type (and node tag) of plot objects

// What an object made by the curve-fit tool keeps: the fit itself (a line
// or a polygon drawn through the fitted polynomial) and its label (a text
// object) carry one each; every other object has none.
struct PlotCurveFit {
  std::int32_t fitKind = kObjLine;  // kObjLine or kObjPolygon: the fit (for a label: its fit's)
  std::int32_t curveId = -1;        // alias id of the fitted curve
  std::int32_t branch = 0;
  std::string xFrom, xTo;         // the X range; "", "AUTO": from the data
  std::string cutoff, threshold;  // polynomial: coefficient cutoff, order-selection threshold
  std::int32_t order = 1;         // polynomial: 1..8, -1 automatic
  std::int32_t showFormula = 0, showRMS = 0, placeLabel = 0;
  std::int32_t precision = 3;     // number format of the label's numbers
  char formatLetter = 0;          // 'E', 'F', 'G'; 0 engineering
  std::int32_t placedCurve = -1;  // the curve the label was last placed on
  bool operator==(const PlotCurveFit&) const = default;
};

// One object; a node of a CNodeList (zero-filled when made). Texts and the
// point array are owned heap blocks of the string library.
struct PlotGraphicObject : CNode {
  std::int32_t objectType;  // kPlotObjectType
  std::int32_t objectKind;  // kObj...; 0 none
  std::int32_t subKind;     // drawn kind of a point tag
  std::uint32_t flags;      // kObjSelected, kObjHidden
  std::int32_t wordAfterFlags;
  std::uint32_t flags2;       // kObjBoundToCurve
  std::int32_t recordIndex;   // plot record the object belongs to
  std::int32_t recordIndex2;  // second point of the measurement kinds
  std::int32_t plotGroup;
  std::int32_t panel;
  std::uint32_t lineColour;
  std::uint32_t fillColour;  // kDefaultFill: the default fill
  FontDesc font;
  double x1, y1, x2, y2;  // world coordinates
  double level;           // measurement kinds
  std::int32_t width;
  std::uint8_t style[2];  // [1] the line pattern
  std::uint8_t fillPattern;  // kNoHatch, or a hatch 0..5
  std::uint8_t styleExtra;
  std::int32_t behindCurves;  // drawn before the curves while not selected
  std::int32_t listKind;      // kListUser, kListWaveformLabel, kListMessage, ...
  // Texts: the formatted (rich) text drawn instead of the plain one (null:
  // none), the rotation in degrees and the placement codes (horizontal 2
  // left, 1 right, 4 centre; vertical 1 top, 2 bottom; 0 the defaults).
  char* richText;
  std::int32_t angle;
  std::uint8_t justifyH, justifyV;
  char bracket[3];
  std::int32_t fullRepaint;
  char* text;
  char* pageName;
  std::int32_t pointCount;
  std::int32_t pointCapacity;  // vertices the arrays hold room for
  double* points;  // pointCount pairs (x, y)
  // Polygons: per point its x and y edge words (0 the value, 1 the plot's
  // minimum, 2 its maximum), pointCount pairs; null when every coordinate
  // is a value.
  std::uint8_t* pointEdges;
  // Pictures (kind 10): owned, one per object; a copy gets its own record
  // on the same embedded bytes (CopyGraphicObject), so an undo record or
  // the clipboard never shares it. Null until first used.
  PictureRecord* picture;
  std::int32_t keepAspectRatio;
  char* strings[2];
  char* valueTexts[2];
  std::int32_t cursorData[2][2];  // the document's cursor data when made
  PlotCurveFit* curveFit;         // owned; null unless made by the curve-fit tool
  // Performance tags (kind 17; `text` is what they show, `subKind` the
  // marker they draw, `level` its line): the user's expression, the ids of
  // the curves it follows (kept across runs), the performance function it
  // ends in (-1 none), set while it cannot be placed, and the X and Y
  // number formats of its value.
  char* expression;
  std::int32_t curveId, curveId2;
  std::int32_t performanceFunction;
  std::int32_t invalid;
  FormatSpec formats[2];
  // The run branch a tag belongs to (-1 none); one that shows its branch
  // (kObjTagShowsBranch in flags2) finds its branch again after a run.
  std::int32_t branch;

  // The picture, made empty on first use (null when memory runs out).
  PictureRecord* GetPicture();
  // Drops the image and the use of its embedded bytes.
  void ReleasePicture();
  // Loads the image by the picture's own name (folder: the circuit's).
  void LoadPicture(const std::string& folder);
  // Embeds a picture file found in the picture folders; false (and not
  // embedded) when the name is empty or the file cannot be read or decoded.
  bool SetPictureFile(const std::string& folder, const std::string& name, bool nameOnly);
  // The image's pixel size and 1, or 200 x 100 and 0 without an image.
  int GetPictureSize(int* width, int* height);
  bool IsPictureEmbedded() const;
  void SetPictureEmbedded(bool embedded);
};

// Most vertices a polygon holds (more read from a file are passed over).
inline constexpr int kMaxPolygonVertices = 1 << 20;

// The style bytes and colours a new object takes (width, line pattern,
// fill hatch, colours and the extra byte).
struct PlotObjectStyle {
  std::int32_t width = 1;
  std::uint8_t linePattern = 0;
  std::uint8_t fillPattern = kNoHatch;
  std::uint32_t lineColour = kDefaultFill;
  std::uint32_t fillColour = kDefaultFill;
  std::uint8_t extra = 0;
};
// Whether objects of a kind have a fill colour of their own (ellipse,
// rectangle, diamond, pie, picture, polygon, text, region enable).
bool KindHasFillColor(int kind);
// The object takes the style of the defaults its kind keeps: a picture
// none of them; a shape (and a polygon) gets the outline colour 0x800000
// when it would have neither outline nor fill; a text all of them; every
// other kind no fill and, without one, the outline colour 0x800000.
void StyleForKind(PlotGraphicObject& object, int kind, const PlotObjectStyle& defaults);
// Width, patterns, colours and the extra byte of src.
void CopyObjectStyle(PlotGraphicObject& dst, const PlotGraphicObject& src);
// The kind's name as files and undo labels give it ("Line" .. "TitleBlock";
// "" for kinds that have none).
const char* PlotObjectKindName(int kind);
// The polygon holds room for n vertices (the count becomes at least n);
// 0, or 15002 when memory runs out (the polygon is as it was).
int EnsurePolygonCapacity(PlotGraphicObject& polygon, int n);

// Creation defaults: type 3, default colours, width 10, style 2/1, no second
// record, bracket "[]", page "Main", value texts "0" and "0.2". 15002 when a
// text cannot be made.
int InitPlotGraphicObject(PlotGraphicObject* object);
// List callback: frees the owned data and clears the flags.
void FreePlotGraphicObject(CNode* node);
// Frees the point array (and its edge words) only.
void FreePlotObjectPoints(PlotGraphicObject* object);
// Copies src into dst (a fresh zero-filled node) with its texts and points
// duplicated, offset by (dx, dy) and given the record index and plot group.
// 0, or 15002 when memory runs out (dst then holds no owned data).
int CopyGraphicObject(CDoc* document, PlotGraphicObject* dst, const PlotGraphicObject& src, int dx, int dy,
                      int record, int group, int panel, int flags);
// The flags word new objects of a kind start with (kinds 7, 8, 9 and 17
// start with line-end style 1); an object editor's OK stores the word it
// ended with for its kind.
std::uint32_t DefaultObjectFlags(int kind);
// The caption an object type's element editor sets ("Ellipse", "Diamond",
// "Pie", the braces, "Region Enable"); null where its template's stays.
const char* ElementEditorCaption(int type);
void SetDefaultObjectFlags(int kind, std::uint32_t flags);
// Moves the object's points by (dx, dy) through the view service, or in
// world units when the view has no mapping.
void OffsetGraphicObject(void* view, PlotGraphicObject* object, int dx, int dy, unsigned pointMask);

}  // namespace orvx
