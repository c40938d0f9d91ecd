// The model program window a user path has open: the view of the visible
// document window that shows a model program document.
#pragma once

// The view's header before Qt's (its document has members named "slots").
// clang-format off
#include "desktop/windows/tools/mdl_view.h"
// clang-format on

#include <QMdiSubWindow>
#include <string>

#include "app/tests/user_path/user_path.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/windows/tools/mdl_engine.h"

namespace orvx::testing {

inline CMDLView* ModelProgramView(UserPath& user) {
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
    auto* frame = dynamic_cast<CMDIFrame*>(w);
    if (frame && frame->isVisible())
      if (auto* view = dynamic_cast<CMDLView*>(frame->view)) return view;
  }
  return nullptr;
}

// The divider test circuit: V(2) of a DC sweep of V1.
inline constexpr const char* kDividerDeck =
    "divider\nV1 1 0 DC 1\nR1 1 2 1k\nR2 2 0 1k\n.DC V1 0 5 0.5\n.PRINT DC V(2)\n.END\n";

// A document of one user part "DIV" whose graph measures V(2) of the deck's
// DC sweep, fitting the named circuit part when one is given; 0 or the
// writer's code.
inline int WriteDividerUserDocument(const std::string& path, const std::string& deck, const char* fitted) {
  CMDLDoc doc;
  MdlPart* p = doc.AddPart();
  p->type = kMdlUser;
  p->name = "DIV";
  p->graphCount = 1;
  p->graphs.resize(1);
  MdlGraph& g = p->graphs[0];
  g.InitSlots(true);
  g.circuitFile = deck;
  g.analysisIndex = 2;
  g.xText = "DCINPUT1";
  g.yText = "V(2)";
  g.columnKind = 2;
  if (fitted) {
    g.paramCount = g.fittedCount = 1;
    MdlSlotOf(g, 0)->name = fitted;
    MdlSlotOf(g, 0)->ref.SetText(fitted);
  }
  p->BuildSharedParameterIndex();
  doc.shownFlags[kMdlUser][0] = 1;
  ApplyFactoryAppearance(doc);
  return doc.WriteFile(path);
}

}  // namespace orvx::testing
