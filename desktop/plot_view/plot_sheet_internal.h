// Helpers the plot property sheet's pages share (not part of the sheet's
// interface): controls found by their id, a curve's label, and the
// defaults the window layer gave the sheet.
#pragma once

#include <QString>
#include <QWidget>

#include "desktop/plot_view/plot_sheet.h"

namespace orvx::plot_sheet {

inline QString Id(int id) { return QString::number(id); }

template <class W>
W* Named(QWidget* page, int id) {
  return page ? page->findChild<W*>(Id(id)) : nullptr;
}

inline QString CurveLabel(const PlotWaveform& c) { return QString::fromLatin1(c.expressionText[1].c_str()); }

// What SetPlotSheetDefaults gave, or nothing set.
PlotSheetDefaults& Defaults2D();

}  // namespace orvx::plot_sheet
