// Help and Link on a part as a user reaches them: the circuit window's own
// tool-bar button puts the window in the mode, a click on R1 asks for its
// help topic or its web search, and the desktop is handed the address.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QToolButton>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/item_bounds.h"
#include "schematic/render/cir_window_view.h"
#include "ui/windows/window_tool_bar.h"

namespace orvx::testing {
namespace {

constexpr int kHelpTool = 17567, kLinkTool = 17592;

class ItemHelpPath : public UserPathFixture {
 protected:
  // The circuit window's view and where R1's body lies on screen in it.
  static bool FindR1(UserPath& user, CCirWindowView** view, QPoint* at) {
    QWidget* window = nullptr;
    if (!user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }))
      return false;
    *view = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<CCirWindowView*>(w); v && v->isVisible()) *view = v;
    if (!*view) return false;
    CCirDoc* doc = (*view)->Document();
    for (CNode* n = doc->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != "R1") continue;
      const Rect box = ComputeBoundingRect(item);
      const int pane = (*view)->Model().currentPane;
      const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
      const Rect area = (*view)->PaneArea(pane);
      *at = QPoint(area.left + (box.left + box.right) / 2 - page->scrollX[pane],
                   area.top + (box.top + box.bottom) / 2 - page->scrollY[pane]);
      return true;
    }
    return false;
  }
  // The tool's button on the circuit window's own bar, once it is enabled.
  static QToolButton* ToolButton(UserPath& user, QWidget* view, int command) {
    QToolButton* found = nullptr;
    user.WaitUntil([&] {
      for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
          for (CWindowToolBar* bar : frame->findChildren<CWindowToolBar*>())
            if (QToolButton* b = bar->Button(command); b && b->isVisible() && b->isEnabled()) found = b;
          break;
        }
      return found != nullptr;
    });
    return found;
  }
  static bool Opened(const UserPath& user, const std::string& part) {
    for (const std::string& url : user.OpenedUrls())
      if (url.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ItemHelpPath, HelpAndLinkModesOpenWhatAPartNames) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));

    QToolButton* help = ToolButton(user, view, kHelpTool);
    ASSERT_NE(help, nullptr) << "the Help tool is on the circuit window's bar and enabled";
    user.Click(help, help->rect().center());
    user.Click(view, at);
    EXPECT_TRUE(user.WaitUntil([&] { return Opened(user, "ov11.html#topic-"); }));

    QToolButton* link = ToolButton(user, view, kLinkTool);
    ASSERT_NE(link, nullptr) << "the Link tool is on the circuit window's bar and enabled";
    const std::size_t before = user.OpenedUrls().size();
    user.Click(link, link->rect().center());
    user.Click(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.OpenedUrls().size() > before; }));
    const std::string& url = user.OpenedUrls().back();
    EXPECT_EQ(url.rfind("http", 0), 0u) << url;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
