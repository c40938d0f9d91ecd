#include "plots/performance/live_value_text.h"

#include <algorithm>
#include <cstring>

#include "circuit/file/performance_functions.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/profile/number_format.h"
#include "core/str/str.h"
#include "engine/analysis/documents/analysis_doc.h"
#include "engine/analysis/documents/plot_graphic_object.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "plots/curvefit/curve_fit.h"
#include "plots/performance/analysis_curve_texts.h"
#include "plots/performance/performance_call.h"

namespace orvx {

namespace {
bool IsPerformanceCall(int op) { return op >= kOpPerformanceFirst && op <= kOpPerformanceLast; }

std::string Joined(const char* name, const std::string& value) {
  if (!name || !*name) return value;
  return std::string(name) + "=" + value;
}
}  // namespace

// Nodes are read in compiled order, so a plain call has its curve reference first and the call
// last. Two calls, or arithmetic after the call, fail the test and give -1. A last node with op
// 523, for example, gives function 3.
int FindPerformanceFunction(const CRPNHeader& compiled, int* curve) {
  const std::vector<const RPNNode*> nodes = compiled.Nodes();
  int calls = 0;
  for (const RPNNode* node : nodes) calls += IsPerformanceCall(node->op);
  if (calls == 1 && !nodes.empty() && nodes.front()->op == kOpWaveformRef &&
      IsPerformanceCall(nodes.back()->op)) {
    // The curve number sits above the lowest bit of the index, so indexes 6 and 7 both mean curve
    // 3.
    if (curve) *curve = static_cast<int>(nodes.front()->index >> 1);
    return nodes.back()->op - kOpPerformanceFirst;
  }
  // For any other expression the first curve reference still ties the tag to a curve. Without one,
  // *curve is not written, so the caller must set it beforehand.
  for (const RPNNode* node : nodes)
    if (node->op == kOpWaveformRef) {
      if (curve) *curve = static_cast<int>(node->index >> 1);
      break;
    }
  return -1;
}

int MarkerKindOf(int function) {
  const PerformanceFunctionDef* row = function >= 0 ? PerformanceFunctionAt(function) : nullptr;
  return row ? row->tagKind : kMarkerText;
}

// code must not be null, and must be set by the caller when evaluate is false, because it is read
// and returned either way. text, markerKind, points and value may be null.
int FormatMeasurementValue(CRPNHeader& compiled, std::string* text, int branch, int function, int* markerKind,
                           const char* name, bool evaluate, int* code, const std::string& error,
                           MeasurementPoints* points, const FormatSpec& format, bool quiet, double* value) {
  compiled.caseIndex = branch;
  double result = 0;
  std::string valueText;
  bool haveValue = false;
  if (evaluate) {
    // The function's two points come back through the header's result
    // slots (X as the real, Y as the imaginary part).
    ComplexValue total, first, second;
    // The result slots point at locals during the evaluation, so the previous pointers have to be
    // put back before this function returns.
    void* const kept1 = compiled.auxResult1;
    void* const kept2 = compiled.auxResult2;
    compiled.auxResult1 = &first;
    compiled.auxResult2 = &second;
    *code = compiled.gettotal(GetThreadRecord(), &total);
    compiled.auxResult1 = kept1;
    compiled.auxResult2 = kept2;
    if (*code == 0) {
      haveValue = true;
      result = total.re;
      // Points are written only after a successful evaluation of a recognised function; otherwise
      // the caller's values stay. For kPerfYRange the parts are swapped, so a first result of re
      // 2, im 5 gives x1 = 5, y1 = 2.
      if (function >= 0 && points) {
        MeasurementPoints p{first.re, first.im, second.re, second.im};
        if (function == kPerfYRange) p = {first.im, first.re, second.im, second.re};
        *points = p;
      }
      valueText = FormatPerformanceResult(result, nullptr, function, format).substr(0, kLiveValueTextLimit);
    }
  }
  if (!haveValue) {
    if (markerKind) *markerKind = kMarkerText;
    // An error that was already reported is not repeated as text here; without quiet it ends up as
    // "No Value".
    if (*code != 0 && *code != kErrAlreadyReported && !compiled.errorText.empty())
      valueText = compiled.errorText.substr(0, kLiveValueTextLimit);
    if (quiet) {
      if (valueText == "Not found") valueText.clear();
    } else if (valueText.empty()) {
      valueText = "No Value";
    }
    result = 0;
  }
  std::string shown = Joined(name, valueText);
  // A compile error wins over whatever was produced above and forces the numeric value to 0, while
  // *code is left as it is.
  if (!error.empty()) {
    shown = Joined(name, error.substr(0, kLiveValueTextLimit));
    result = 0;
  }
  if (text) *text = shown;
  if (value) *value = result;
  // The header can be evaluated again, so its error text is dropped once used and cannot show up
  // beside a later result.
  compiled.errorText.clear();
  return *code;
}

namespace {

// No views: no panel is shown, so no tag is placed.
class NoLiveTagViews : public ILiveTagViews {
 public:
  // With no view and no panel, UpdateLiveValueText stops early and marks the tag invalid, so the
  // empty rectangles below never place a tag.
  CMDIView* ViewOfPanel(CAPDoc&, int) override { return nullptr; }
  int PanelOfCurve(CAPDoc&, int, int) override { return -1; }
  PageRect ObjectRect(CMDIView*, const PlotGraphicObject&) override { return {}; }
  PageRect MarkerBounds(CMDIView*, PlotGraphicObject&) override { return {}; }
  PageRect PlotRect(CMDIView*, int) override { return {}; }
  void SetObjectPoints(CMDIView*, PlotGraphicObject&, const PageRect&, unsigned) override {}
  void InvalidateObject(CAPDoc&, PlotGraphicObject&) override {}
  void DrawObject(CAPDoc&, PlotGraphicObject&) override {}
  void UpdateViews(CAPDoc&) override {}
};

ILiveTagViews* g_views = nullptr;

// Report flags of a tag's compile: no error-window line, no dialog.
constexpr unsigned kQuietCompile = 0x42;
// A plain-text tag placed on another plot keeps this far inside it.
constexpr int kRefitInset = 10;
// The marker line of a horizontal dimension on a digital curve.
constexpr double kDigitalLevel = -1.2;

bool AllZero(const PageRect& r) { return !r.left && !r.top && !r.right && !r.bottom; }
// Right and bottom edges are outside: a rectangle from 0 to 100 contains 99 but not 100.
bool Contains(const PageRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// Rectangles that only touch, such as 0..10 and 10..20, have no common area and give the all-zero
// rectangle that AllZero recognises.
PageRect Intersection(const PageRect& a, const PageRect& b) {
  PageRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return {};
  return r;
}
bool Same(const PageRect& a, const PageRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Null for -1 or any index outside the record list, so callers test the pointer instead of the
// index.
const PlotWaveform* CurveOf(const CAPDoc& doc, int curve) {
  return doc.plotRecords && curve >= 0 && curve < doc.recordCount ? &doc.plotRecords[curve] : nullptr;
}

// Where the tag's marker goes back into its plot when it left it (or took
// another kind); true when it was moved.
bool Refit(CAPDoc& doc, PlotGraphicObject& tag, int kind, int oldKind, int curve) {
  ILiveTagViews& views = LiveTagViews();
  CMDIView* view = views.ViewOfPanel(doc, tag.panel);
  const PlotWaveform* c = CurveOf(doc, curve);
  if (!view || !c) return false;
  const PageRect bounds = views.MarkerBounds(view, tag);
  const PageRect plot = views.PlotRect(view, curve);
  const PageRect common = Intersection(bounds, plot);
  // Plain text may hang over the edge and moves only when no part of it overlaps the plot. Other
  // markers move as soon as their bottom right corner is outside.
  bool move = kind == kMarkerText ? AllZero(common) : !Contains(plot, bounds.right, bounds.bottom);
  // A changed kind also forces a move, except when the tag became plain text that lies wholly
  // inside the plot. An old kind of 0 does not count as a change.
  if (oldKind != 0 && oldKind != kind && !(kind == kMarkerText && Same(common, bounds))) move = true;
  if (!move) return false;
  if (c->plotKind == kPlotPolar || c->plotKind == kPlotSmith) {
    tag.x1 = tag.y1 = tag.x2 = tag.y2 = 0;
  } else if (kind == kMarkerPoint) {
    // The mask 0xA00 is 0x200 for x2 plus 0x800 for y2, so x1 and y1 keep marking the curve.
    views.SetObjectPoints(view, tag, plot, 0xA00);  // the tagged point stays
  } else if (kind == kMarkerText) {
    views.SetObjectPoints(view, tag, plot, 0xF00);
  }
  return true;
}

}  // namespace

void SetLiveTagViews(ILiveTagViews* views) { g_views = views; }

ILiveTagViews& LiveTagViews() {
  static NoLiveTagViews none;
  return g_views ? *g_views : none;
}

int UpdateLiveValueText(CAPDoc& doc, PlotGraphicObject& tag, bool drawNow, bool refit) {
  CThread* context = doc.ownerDoc ? GetDocThread(doc.ownerDoc) : nullptr;
  if (!context) return 0;
  // A steady-state search shows its tags once its run is over.
  if (context->pss && RunFlags().runActive.load()) return 0;
  // The expression is dereferenced below, so a null one first becomes an empty string; if that
  // fails, the tag is left alone.
  if (!tag.expression && !str_pcpy(&tag.expression, "")) return 0;
  if (tag.panel == -1 || (tag.flags & kObjHidden)) return 0;
  tag.invalid = 0;
  // Kind, curve, panel and rectangle are taken now because the tag's fields are overwritten below,
  // and later steps compare against the old state.
  const int oldKind = tag.subKind, oldCurve = tag.recordIndex, oldPanel = tag.panel;
  ILiveTagViews& views = LiveTagViews();
  CMDIView* oldView = views.ViewOfPanel(doc, tag.panel);
  const PageRect oldRect = oldView ? views.ObjectRect(oldView, tag) : PageRect{};

  // The expression names the document's curves by their texts; an empty
  // one is not compiled.
  CRPNHeader compiled;
  std::string compileError;
  const int branch = 0;
  int rc = 0;
  if (*tag.expression) {
    rc = CompileOnAnalysisCurves(context, doc.ownerDoc, &doc, doc.analysisKind, tag.expression, compiled,
                                 kQuietCompile, &compileError);
    // A failed compile must leave some error text, since a non-empty error is what makes the
    // formatter show it.
    if (rc && compileError.empty()) compileError = tag.expression;
  }
  compiled.document = &doc;
  compiled.thread = context;
  compiled.caseIndex = branch;
  int curve = tag.recordIndex;
  // curve starts as the tag's present one, so a failed compile or an expression without a curve
  // keeps that link.
  const int function = rc == 0 ? FindPerformanceFunction(compiled, &curve) : -1;
  tag.recordIndex = tag.recordIndex2 = curve;
  if (curve != -1) {
    tag.panel = views.PanelOfCurve(doc, curve, oldPanel);
    // The old panel is restored so that a later refresh can try again from it.
    if (tag.panel < 0) {
      tag.panel = oldPanel;
      tag.invalid = 1;
      return 0;
    }
  }
  CMDIView* view = views.ViewOfPanel(doc, tag.panel);
  if (!view || doc.recordCount <= 0 || !doc.HasPointData()) {
    tag.invalid = 1;
    return 0;
  }
  const bool evaluate = rc == 0 && *tag.expression;
  int kind = MarkerKindOf(function);
  tag.performanceFunction = function;

  const PlotWaveform* c = CurveOf(doc, curve);
  const PlotWaveform* old = CurveOf(doc, oldCurve);
  // Plain expressions and tags on a new curve get their points again from the old screen
  // rectangle. If the tag changed panel or plot and its top left corner is outside the new plot,
  // the plot's own rectangle is used, inset by 10: 100..500 becomes 110..490.
  if ((function == -1 || curve != oldCurve) && !AllZero(oldRect)) {
    PageRect anchor = oldRect;
    if (curve != oldCurve && c && (!old || tag.panel != oldPanel || c->plotNumber != old->plotNumber) &&
        !Contains(views.PlotRect(view, curve), oldRect.left, oldRect.top)) {
      anchor = views.PlotRect(view, curve);
      anchor = {anchor.left + kRefitInset, anchor.top + kRefitInset, anchor.right - kRefitInset,
                anchor.bottom - kRefitInset};
    }
    views.SetObjectPoints(view, tag, anchor, 0xF00);
  }

  // Read after the step above, which may have changed the tag's points; found starts equal, so it
  // stays valid if the formatter writes nothing.
  MeasurementPoints points{tag.x1, tag.y1, tag.x2, tag.y2};
  MeasurementPoints found = points;
  int code = 0;
  std::string text;
  FormatMeasurementValue(compiled, &text, branch, function, &kind, tag.expression, evaluate, &code,
                         compileError, &found, tag.formats[1], false, nullptr);
  // The formatter turns kind into plain text on failure, so a tag whose evaluation fails is not
  // moved to a meaningless place.
  if (evaluate && code == 0 && function != -1 && kind != kMarkerText) {
    points.x1 = found.x1;
    points.y1 = found.y1;
    // A function of one sample (a peak, a level) tags that sample; the
    // label keeps its place.
    if (kind != kMarkerPoint || found.x1 != found.x2 || found.y1 != found.y2) {
      points.x2 = found.x2;
      points.y2 = found.y2;
    }
  }

  int result = 0;
  const bool same = points.x1 == tag.x1 && points.y1 == tag.y1 && points.x2 == tag.x2 &&
                    points.y2 == tag.y2 && tag.text && text == tag.text && kind == tag.subKind;
  if (!same) {
    // Must come before the fields change, because the area to repaint is still the old one.
    if (drawNow) views.InvalidateObject(doc, tag);
    const bool hadText = tag.text != nullptr;
    tag.subKind = kind;
    tag.x1 = points.x1;
    tag.y1 = points.y1;
    tag.x2 = points.x2;
    tag.y2 = points.y2;
    // The level is recomputed only for a new curve or a first text with no level yet, so an
    // existing one survives refreshes. It is the midpoint: x1 = 2 and x2 = 6 give 2 - (2 - 6) / 2
    // = 4.
    if (tag.recordIndex != oldCurve || (!hadText && tag.level == 0)) {
      if (kind == kMarkerVertical)
        tag.level = tag.x1 - (tag.x1 - tag.x2) / 2;
      else if (kind == kMarkerHorizontal)
        tag.level = c && c->digital ? kDigitalLevel : tag.y1 - (tag.y1 - tag.y2) / 2;
    }
    str_pcpy(&tag.text, text.c_str());
    result = 1;
  }
  // Analysis plots and performance windows follow their curves by id.
  if (doc.kind == kKindPlot2D || doc.kind == kKindPerformance) {
    // MarkOrphanedTags later finds the curve by this id, as list positions can change between
    // runs.
    if (c) tag.curveId = c->aliasId;
    if (const PlotWaveform* second = CurveOf(doc, tag.recordIndex2)) tag.curveId2 = second->aliasId;
  }
  bool moved = false;
  if (refit && (kind == kMarkerText || kind != oldKind) && tag.recordIndex != -1)
    moved = Refit(doc, tag, kind, oldKind, tag.recordIndex);
  if (drawNow && (result || moved)) views.DrawObject(doc, tag);
  tag.subKind = kind;
  return result;
}

int MarkOrphanedTags(CAPDoc& doc) {
  int changed = 0;
  for (CNode* node = doc.graphicObjects.head; node; node = node->next) {
    auto* tag = static_cast<PlotGraphicObject*>(node);
    // An id of -1 means that the tag was never tied to a curve, so it cannot be orphaned.
    if (tag->objectKind != kObjPointTag || tag->curveId == -1) continue;
    const int curve = FindCurveById(doc, tag->curveId);
    const std::uint32_t flags = curve < 0 ? tag->flags | kObjHidden : tag->flags & ~kObjHidden;
    // The curve may have moved in the list: the tag goes with it.
    if (curve >= 0) tag->recordIndex = curve;
    if (flags != tag->flags) changed = 1;
    tag->flags = flags;
  }
  return changed;
}

int UpdateAllLiveValueTexts(CAPDoc& doc, bool drawNow, bool refit) {
  if (doc.recordCount <= 0 || !doc.ownerDoc || !GetDocThread(doc.ownerDoc) || !doc.HasPointData()) return 0;
  int result = 0;
  for (CNode* node = doc.graphicObjects.head; node; node = node->next) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    // The result only accumulates; the loop goes on after the first change so that every tag is
    // refreshed, and the views are painted once at the end.
    if (object->objectKind == kObjPointTag && UpdateLiveValueText(doc, *object, drawNow, refit)) result = 1;
  }
  if (drawNow && result) LiveTagViews().UpdateViews(doc);
  return result;
}

}  // namespace orvx
