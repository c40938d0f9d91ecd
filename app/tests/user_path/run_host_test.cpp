// What a run asks of the running desktop reaches the main window: the
// status bar's state as the user sets it, the preferences a run follows,
// no batch while the user works in the windows, the state-variables editor
// following the run and the schematic's values of an earlier dynamic mode
// taken off when a run begins.
#include <gtest/gtest.h>

// The run contexts' header before Qt's, whose keywords it would meet.
#include "engine/context/thread.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <set>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/context/run_threads.h"
#include "plots/plot2d/dynamic_display.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/analysis/desktop_run_host.h"
#include "desktop/windows/analysis/state_variables_owner.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx::testing {
namespace {

class RunHostUserPathTest : public UserPathFixture {
 protected:
  // The shown analysis has finished runs beyond the count and none is under way.
  static bool RunsFinished(int after) {
    CG2DDoc* plot = CurrentAnalysis().plotDocument;
    return plot && plot->finishedRuns > after && !RunFlags().runActive.load();
  }
  // The current cell of the branch's row in the state-variables editor;
  // null without such a row.
  static QTableWidgetItem* CurrentOf(COpStateVarsDlg* editor, const QString& branch) {
    QTableWidget* table = editor ? editor->Table() : nullptr;
    for (int row = 0; table && row < table->rowCount(); ++row)
      if (QTableWidgetItem* name = table->item(row, COpStateVarsDlg::kBranch); name && name->text() == branch)
        return table->item(row, COpStateVarsDlg::kCurrent);
    return nullptr;
  }
};

TEST_F(RunHostUserPathTest, RunsSeeTheStatusBarTheUserTogglesAndThePreferences) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    IRunHost& host = GetRunHost();
    ASSERT_NE(dynamic_cast<DesktopRunHost*>(&host), nullptr);
    ASSERT_NE(MainStatus(), nullptr);
    EXPECT_TRUE(host.StatusBarShown());
    EXPECT_TRUE(host.StatusDisplayOn());
    EXPECT_FALSE(host.BatchRun());
    // The status bar command, as its key or a demo step sends it.
    MainStatus()->ToggleStatusBar();
    EXPECT_TRUE(user.WaitUntil([&] { return !host.StatusBarShown(); }));
    EXPECT_FALSE(host.StatusDisplayOn());
    MainStatus()->ToggleStatusBar();
    EXPECT_TRUE(user.WaitUntil([&] { return host.StatusBarShown(); }));
    const ThreadPreferences kept = ThreadSettings();
    ThreadSettings().processorsToUse = 1;
    EXPECT_EQ(host.RunThreadCount(), 1);
    ThreadSettings() = kept;
    // The run's mode pane text reaches the bar.
    host.SetModePane(kModePaneRun);
    EXPECT_EQ(MainStatus()->LastModeId(), kModePaneRun);
  });
  EXPECT_EQ(status, 0);
}

// The editor opened after a transient (Transient > State Variables...),
// its states zeroed with Zero, then the analysis run again: the rows follow
// the run as it goes and end with the values of its last point, as before
// Zero.
TEST_F(RunHostUserPathTest, TheStateVariablesEditorFollowsARun) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([] { return RunsFinished(0); }, 20000));
    const int runs = CurrentAnalysis().plotDocument->finishedRuns;
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "State Variables...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Transient", "State Variables..."));
    COpStateVarsDlg* editor = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (editor = OpenStateVariablesEditor()) != nullptr; }));
    // The source's current at the end: 2 V over 1k and 3k, half a milliampere.
    QTableWidgetItem* out = CurrentOf(editor, "V1");
    ASSERT_NE(out, nullptr);
    const QString atEnd = out->text();
    EXPECT_EQ(atEnd, "-501u");
    auto* zero = editor->findChild<QPushButton*>(QString::number(kStateVarsZero));
    ASSERT_NE(zero, nullptr);
    user.Click(zero, zero->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return (out = CurrentOf(editor, "V1")) && out->text() == "0"; }));
    // What the row shows while the run goes on.
    std::set<QString> duringRun;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QTableWidgetItem* shown = RunFlags().runActive.load() ? CurrentOf(editor, "V1") : nullptr)
        duringRun.insert(shown->text());
    });
    watch.start(0);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    ASSERT_TRUE(user.WaitUntil([&] { return RunsFinished(runs); }, 20000));
    watch.stop();
    // The run's own values came while it went on: the operating point's
    // 0.25 mA (1 V over 1k and 3k before the pulse, by hand) among them.
    std::string seen;
    for (const QString& text : duringRun) seen += text.toStdString() + " ";
    EXPECT_TRUE(duringRun.count("-250u")) << seen;
    EXPECT_GT(duringRun.size(), 3u) << seen;
    EXPECT_TRUE(user.WaitUntil([&] { return (out = CurrentOf(editor, "V1")) && out->text() == atEnd; }, 3000))
        << (out ? out->text().toStdString() : std::string("no V1 row"));
    EXPECT_EQ(OpenStateVariablesEditor(), editor);
  });
  EXPECT_EQ(status, 0);
}

// Dynamic DC leaves its operating point on the schematic when the mode
// ends; the next transient run is of other values, and takes them off.
TEST_F(RunHostUserPathTest, ARunTakesTheDynamicModesValuesOffTheSchematic) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    CCirDoc* doc = view->Document();
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic DC...").enabled; }));
    user.AnswerDialog("Dynamic DC", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return doc->runValuesShown[0] != 0; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return !DynamicModes().On(); }));
    EXPECT_NE(doc->runValuesShown[0], 0);
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([] { return RunsFinished(0); }, 20000));
    EXPECT_EQ(doc->runValuesShown[0], 0);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
