/*
 * Reads the curves of an intermodulation performance plot as sweep records, one plot group at a
 * time, and turns them into text labels and extrapolated lines. The label build takes off its
 * earlier tags, gathers the records of a group, and adds what the label builders return for them.
 * Drawing gathers the same records again on each call, so the lines follow the current data and
 * switches rather than anything kept from the label build.
 */
#include "desktop/plot_view/distortion_labels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "catalog/analysis_kinds.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "plots/performance/performance_doc.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {

namespace {

bool IsDistortionLabel(const PlotGraphicObject& object) {
  return object.objectKind == kObjText && object.subKind == kDistortionLabelText;
}

// The curves of the document's plot group `group`, in curve order.
std::vector<int> CurvesOfGroup(const CPMDoc& doc, int group) {
  std::vector<int> curves;
  for (int i = 0; i < doc.recordCount; ++i)
    if (doc.plotRecords[i].plotGroup == group) curves.push_back(i);
  return curves;
}

// Adds nothing when the trimmed text is empty or no tag comes back, and reports neither case; the
// caller finds out by comparing the object count before and after.
void AddLabel(CPMDoc& doc, int curve, const DistLabel& label) {
  std::string text = label.text;
  const auto first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return;
  const PlotWaveform& c = doc.plotRecords[curve];
  PlotGraphicObject* tag = AddTextTag(doc, text, label.x, label.y, curve, c.plotGroup);
  if (!tag) return;
  // This sub-kind is what IsDistortionLabel looks for. A tag without it would outlive the next
  // build and end up under its own replacement.
  tag->subKind = kDistortionLabelText;
  tag->flags2 |= kObjBoundToCurve | label.tagFlags;
  tag->recordIndex2 = label.column;
  tag->fillColour = doc.labelBackground;
  // There can be fewer rows than curves; a curve beyond the last row leaves the tag with the font
  // it was created with. The colour has to be set after the font, since copying the font replaces
  // its colour too.
  if (static_cast<std::size_t>(curve) < doc.rows.size()) {
    tag->font = doc.rows[static_cast<std::size_t>(curve)].valueFont;
    tag->font.colour = c.style.textColor;
  }
}

}  // namespace

// An index outside the document's curves gives a default record. A curve without a row still gets
// its points and its own hidden state, but no codes and no intercept samples.
DistSweepRecord DistSweepRecordOf(CPMDoc& doc, int curve) {
  DistSweepRecord record;
  if (curve < 0 || curve >= doc.recordCount) return record;
  const PlotWaveform& c = doc.plotRecords[curve];
  const auto row = static_cast<std::size_t>(curve);
  if (row < doc.rows.size()) {
    const PerformanceRow& r = doc.rows[row];
    record.xCode = static_cast<std::uint32_t>(r.selection.distortionXFlags);
    record.yCode = static_cast<std::uint32_t>(r.selection.distortionYFlags);
    record.hidden = r.hidden != 0 || c.hidden != 0;
    for (std::size_t j = 0; j < r.distortionValues.size(); ++j) {
      const DistortionPointValues& v = r.distortionValues[j];
      InterceptEntry entry;
      entry.code = static_cast<std::uint32_t>(v.yFlags);
      for (int p = 0; p < v.Points(); ++p) {
        // The values lie flat, three to a point: point 2 is read from elements 6, 7 and 8.
        const double* q = &v.values[static_cast<std::size_t>(3 * p)];
        entry.points.push_back({q[0], q[1], q[2]});
      }
      record.samples.push_back(std::move(entry));
    }
  } else {
    record.hidden = c.hidden != 0;
  }
  // Taking the shorter of the two lists keeps j valid in both.
  const std::size_t branches = std::min(c.firstPoint.size(), c.lastPoint.size());
  for (std::size_t j = 0; j < branches; ++j) {
    std::vector<DistSweepPoint> points;
    // The last point is included, so a branch from 10 to 12 has three points. A negative first
    // index gives an empty branch.
    for (int k = c.firstPoint[j]; k <= c.lastPoint[j] && k >= 0; ++k) {
      const double* x = doc.GetPointValue(nullptr, c.xColumn, k);
      const double* y = doc.GetPointValue(nullptr, c.yColumn, k);
      if (x && y) points.push_back({*x, *y});
    }
    // An empty branch is added as well, so that position j in the record remains branch j of the
    // curve.
    record.columns.push_back(std::move(points));
  }
  return record;
}

void RefreshDistortionLabelColours(CPMDoc& doc) {
  for (CNode* n = doc.graphicObjects.head; n; n = n->next)
    if (auto* o = static_cast<PlotGraphicObject*>(n); IsDistortionLabel(*o)) o->fillColour = doc.labelBackground;
}

int AddDistortionLabels(CPMDoc& doc) {
  std::vector<PlotGraphicObject*> old;
  // The labels are collected before they are freed, because the walk still needs the next pointer
  // of the node it stands on.
  for (CNode* n = doc.graphicObjects.head; n; n = n->next)
    if (IsDistortionLabel(*static_cast<PlotGraphicObject*>(n))) old.push_back(static_cast<PlotGraphicObject*>(n));
  for (PlotGraphicObject* object : old) doc.graphicObjects.RemoveAndFree(object);
  // This test comes after the removal, so a document of another analysis kind loses its old labels
  // and gets no new ones.
  if (doc.analysisKind != kAnalysisImDistortion) return 0;
  const bool showIP2 = doc.intermodDisplay[kShowIP2] != 0, showIP3 = doc.intermodDisplay[kShowIP3] != 0;
  const bool showP1dB = doc.intermodDisplay[kShowP1dB] != 0;
  int made = 0;
  std::vector<int> groupsDone;
  for (int i = 0; i < doc.recordCount; ++i) {
    const int group = doc.plotRecords[i].plotGroup;
    if (std::find(groupsDone.begin(), groupsDone.end(), group) != groupsDone.end()) continue;
    groupsDone.push_back(group);
    const std::vector<int> curves = CurvesOfGroup(doc, group);
    std::vector<DistSweepRecord> plot;
    // Records and curve numbers run in parallel: if the group holds curves 1 and 4, plot[1]
    // describes curve 4. The intercept labels need the whole group, not just the curve being
    // labelled.
    for (int c : curves) plot.push_back(DistSweepRecordOf(doc, c));
    for (std::size_t k = 0; k < curves.size(); ++k) {
      std::vector<DistLabel> labels = P1dBLabels(doc.analysisKind, plot[k], showP1dB);
      const std::vector<DistLabel> intercepts =
          InterceptLabels(doc.analysisKind, plot, static_cast<int>(k), showIP2, showIP3);
      labels.insert(labels.end(), intercepts.begin(), intercepts.end());
      for (const DistLabel& label : labels) {
        const int before = doc.graphicObjects.count;
        AddLabel(doc, curves[k], label);
        if (doc.graphicObjects.count > before) ++made;
      }
    }
  }
  // A build that merely removes old labels does not mark the owner as changed.
  if (made && doc.ownerDoc) doc.ownerDoc->SetChanged();
  return made;
}

void InstallDistortionLabels() {
  SetDistortionLabelsHook([](CPMDoc& doc) { AddDistortionLabels(doc); });
}

void CAPView::DrawInterceptLines(CDrawContext& ctx, int plotIndex) {
  auto* pm = dynamic_cast<CPMDoc*>(doc);
  if (!ctx.dc || !pm || pm->analysisKind != kAnalysisImDistortion) return;
  const bool showIP2 = pm->intermodDisplay[kShowIP2] != 0, showIP3 = pm->intermodDisplay[kShowIP3] != 0;
  // Selecting the pen that is already current changes nothing, but hands back the pen to restore
  // at the end.
  const PenSpec oldPen = ctx.dc->SelectPen(ctx.dc->CurrentPen());
  std::vector<int> groupsDone;
  for (int i = 0; i < doc->recordCount; ++i) {
    // Skipped curves do not mark their group as done, so a later visible curve can still bring its
    // lines. The group's records include hidden curves, each carrying its hidden flag.
    if (!CurveVisible(i) || !InPlot(i, plotIndex)) continue;
    const int group = Curve(i).plotGroup;
    if (std::find(groupsDone.begin(), groupsDone.end(), group) != groupsDone.end()) continue;
    groupsDone.push_back(group);
    const std::vector<int> curves = CurvesOfGroup(*pm, group);
    std::vector<DistSweepRecord> plot;
    for (int c : curves) plot.push_back(DistSweepRecordOf(*pm, c));
    const InterceptLineSet set = InterceptLines(pm->analysisKind, plot, showIP2, showIP3);
    for (const DistLine& line : set.lines) {
      // The line names its curve by position within the group, which must be mapped back to a
      // document index before it is used.
      if (line.curve < 0 || static_cast<std::size_t>(line.curve) >= curves.size()) continue;
      const int curve = curves[static_cast<std::size_t>(line.curve)];
      const PlotWaveform& c = Curve(curve);
      RectI clip = PlotRect(curve);
      // Inside the plot's frame.
      clip.left += 1, clip.top += 1, clip.right -= 1, clip.bottom -= 1;
      // A frame two pixels wide, say 10 to 12, shrinks to 11 and 11 and has nothing left to draw
      // in.
      if (clip.right <= clip.left || clip.bottom <= clip.top) continue;
      ClipPlotArea(ctx, clip, false);
      PenSpec pen;
      pen.dash = c.style.linePattern;
      // The width scales with the device but stays at least 1: a width of 1 at scale 0.3 rounds to
      // 0 and is raised to 1.
      pen.width = std::max(1, static_cast<int>(std::lround(c.style.lineWidth * deviceScale)));
      pen.colour = ctx.MapColor(c.style.lineColor, true);
      ctx.dc->SelectPen(pen);
      ctx.dc->MoveTo(ValueToPixel(c, panel, 0, line.x0), ValueToPixel(c, panel, 1, line.y0));
      ctx.dc->LineTo(ValueToPixel(c, panel, 0, line.x1), ValueToPixel(c, panel, 1, line.y1));
      ctx.ResetClip();
    }
  }
  ctx.dc->SelectPen(oldPen);
}

}  // namespace orvx
