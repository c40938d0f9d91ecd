// The base of the plot windows' property sheets that fill their pages under
// a wait cursor (the font page's list of faces takes a moment), take their
// caption afresh once the pages are made, and show a hint line under the
// pages for the control with the focus.
#pragma once

#include <string>

#include "desktop/gui/property_sheet2.h"

namespace orvx {

class CPlotGetSheet : public CPropertySheet2 {
 public:
  // The hint shown for a control of the current page: 0 for a control on
  // no page or on a page not shown, else PageHint of the control's id.
  int HintFor(const QWidget* control) const;

 protected:
  using CPropertySheet2::CPropertySheet2;
  bool OnInitDialog() override;
  // The caption the sheet shows once its pages are made.
  virtual std::string Caption() const = 0;
  // The hint of the control `id` of the current page; by default the
  // page's own prompt for it.
  virtual int PageHint(const CPropertyPage2& page, int id) const;
};

}  // namespace orvx
