/*
 * Drives a property sheet through its buttons and checks which pages were asked, and in what
 * order. The pages append to one string owned by the fixture, so a test clears it just before the
 * step it wants to see alone. The recording doubles are registered before each test and taken out
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "core/services/test_doubles.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Writes what the sheet asked of it into a shared trace.
class TracingPage : public CPropertyPage2 {
 public:
  // The base receives its copy of name before the member initialiser moves from it, because bases
  // are initialised first.
  TracingPage(int templateId, std::string name, std::string* trace, bool veto = false)
      : CPropertyPage2(templateId, name), name_(std::move(name)), trace_(trace), veto_(veto) {}

 protected:
  bool OnInitDialog() override {
    *trace_ += "init " + name_ + ";";
    return true;
  }
  void OnOK() override {
    *trace_ += "ok " + name_ + ";";
    // The veto is raised while the sheet is still going round its pages, which is why the trace
    // ends at this page.
    if (veto_) GetParentSheet()->SetAbortClose();
  }
  void OnCancel() override { *trace_ += "cancel " + name_ + ";"; }

 private:
  std::string name_;
  // Not owned: it points into the fixture, which outlives the sheets and pages of a test body.
  std::string* trace_;
  bool veto_;
};

class PropertySheetTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetHelp(&help_);
    Services::SetReportHost(&host_);
  }
  void TearDown() override {
    // The registry holds plain pointers to fixture members, so they are cleared before those
    // members are destroyed.
    Services::SetHelp(nullptr);
    Services::SetReportHost(nullptr);
  }
  void AddPages(CPropertySheet2& sheet, bool vetoOnSecond) {
    sheet.AddPage(new TracingPage(3110, "one", &trace_));
    sheet.AddPage(new TracingPage(3111, "two", &trace_, vetoOnSecond));
    sheet.AddPage(new TracingPage(3112, "three", &trace_));
  }

  std::string trace_;
  doubles::RecordingHelp help_;
  doubles::RecordingReportHost host_;
};

TEST_F(PropertySheetTest, VetoKeepsTheSheetOpenAndLaterPagesUnasked) {
  PointI place{-1, -1};
  CPropertySheet2 sheet("Properties", &place, nullptr, nullptr);
  AddPages(sheet, true);
  sheet.show();
  // Pages two and three have to be visited first: a page that was never shown is not asked, and
  // then the veto would not run at all.
  sheet.SetActivePage(1);
  sheet.SetActivePage(2);
  trace_.clear();
  sheet.Button(1)->click();
  EXPECT_EQ(trace_, "ok one;ok two;");
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(TopOpenDialog(), &sheet);
}

TEST_F(PropertySheetTest, PagesNeverShownAreSkippedAndCancelRunsOnce) {
  CPropertySheet2 sheet("Properties", nullptr, nullptr, nullptr);
  AddPages(sheet, false);
  sheet.show();
  // Page one was initialised by show(), page three by this jump; passing over page two does not
  // create its controls.
  sheet.SetActivePage(2);  // page two is never shown
  EXPECT_EQ(trace_, "init one;init three;");
  trace_.clear();
  // Apply goes through OnOK of the shown pages but leaves the sheet open, so Cancel can still
  // follow.
  sheet.Button(kSheetApplyId)->click();
  EXPECT_EQ(trace_, "ok one;ok three;");
  EXPECT_TRUE(sheet.Applied());
  EXPECT_TRUE(sheet.Page(0)->Applied());
  EXPECT_FALSE(sheet.Page(1)->Applied());
  trace_.clear();
  sheet.Button(2)->click();
  sheet.reject();  // the system close after Cancel
  EXPECT_EQ(trace_, "cancel one;cancel three;");
  EXPECT_EQ(sheet.result(), 2);
}

TEST_F(PropertySheetTest, ActivePageStoreOpensOnItsPageAndFollowsTabs) {
  // Read when the sheet opens and written on each page change tested here, so it must live as long
  // as the sheet.
  int active = 2;
  CPropertySheet2 sheet("Properties", nullptr, nullptr, &active);
  AddPages(sheet, false);
  sheet.show();
  EXPECT_EQ(sheet.ActiveIndex(), 2);
  // Page one is absent: the sheet goes straight to the stored page without initialising the first
  // on the way.
  EXPECT_EQ(trace_, "init three;");
  sheet.Button(kSheetHelpId)->click();
  EXPECT_EQ(help_.topics, std::vector<int>{3112});
  sheet.SetActivePage(0);
  EXPECT_EQ(active, 0);
  sheet.reject();
  EXPECT_EQ(active, 0);
}

TEST_F(PropertySheetTest, PromptsOfButtonsAndControls) {
  EXPECT_EQ(CPropertySheet2::ButtonPrompt(1), 18001);
  EXPECT_EQ(CPropertySheet2::ButtonPrompt(2), 18002);
  EXPECT_EQ(CPropertySheet2::ButtonPrompt(9), 18009);
  EXPECT_EQ(CPropertySheet2::ButtonPrompt(kSheetApplyId), 18012);
  CPropertyPage2 page(3110);
  auto* eight = new QLineEdit(&page);
  eight->setObjectName("8");
  auto* combo = new QComboBox(&page);
  combo->setObjectName("1201");
  combo->setEditable(true);
  // The hint is not simply the object name: 8 is mapped to 23, while 1201 below passes through
  // unchanged.
  EXPECT_EQ(page.GetHintID(eight), 23);
  // The inner line edit was given no number of its own, so the hint has to come from the combo
  // around it.
  EXPECT_EQ(page.GetHintID(combo->lineEdit()), 1201);
  EXPECT_EQ(page.PromptOf(1348), 1348);
  page.SetAltPrompt(true);
  EXPECT_EQ(page.PromptOf(1348), 1350);
}

}  // namespace
}  // namespace orvx
