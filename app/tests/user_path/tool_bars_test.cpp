// The main tool bars as a user works with them: buttons found by their
// bar's title and their tips, clicked with the mouse, doing what their
// menu items do and greying with them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <map>

#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/profile/palette.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/library/component_editor_data.h"
#include "desktop/schematic_render/cir_tab_bar.h"
#include "shell/bars/button_images.h"
#include "shell/bars/toolbar_sections.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/frame/frame_dock_state.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

class ToolBarsUserPathTest : public UserPathFixture {};

// The visible button of the bar titled bar whose tip starts with tip.
QToolButton* Button(UserPath& user, const QString& bar, const QString& tip) {
  for (QToolBar* b : user.MainWindow()->findChildren<QToolBar*>())
    if (b->windowTitle() == bar && b->isVisible())
      for (QToolButton* button : b->findChildren<QToolButton*>())
        if (button->isVisible() && button->toolTip().startsWith(tip)) return button;
  return nullptr;
}

TEST_F(ToolBarsUserPathTest, UndoRedoAndSaveWithTheirButtons) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string original = ReadWholeFile(file);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QToolButton* undo = Button(user, "Edit", "Undo");
    QToolButton* redo = Button(user, "Edit", "Redo");
    QToolButton* save = Button(user, "File", "Save");
    ASSERT_TRUE(undo && redo && save);
    EXPECT_EQ(undo->toolTip().toStdString(), "Undo (Ctrl+Z)");
    EXPECT_FALSE(undo->icon().isNull());
    // Nothing done yet: greyed, as its menu item is.
    EXPECT_TRUE(user.WaitUntil([&] { return !undo->isEnabled() && !redo->isEnabled(); }, 2000));
    EXPECT_FALSE(user.FindMenuItem("Edit", "Can't Undo").enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    user.Key(Qt::Key_Delete);
    ASSERT_TRUE(user.WaitUntil([&] { return undo->isEnabled(); }, 2000));
    user.Click(save, save->rect().center());
    const std::string deleted = ReadWholeFile(file);
    EXPECT_LT(deleted.size(), original.size());
    // The Undo button takes the deletion back as its menu item does.
    user.Click(undo, undo->rect().center());
    EXPECT_TRUE(user.FindMenuItem("Edit", "Redo Delete").enabled);
    ASSERT_TRUE(user.WaitUntil([&] { return redo->isEnabled(); }, 2000));
    user.Click(save, save->rect().center());
    EXPECT_GT(ReadWholeFile(file).size(), deleted.size());
  });
  EXPECT_EQ(status, 0);
}

// The main bars put back to their defaults keep their component buttons,
// and a component button's prompt names its component.
TEST_F(ToolBarsUserPathTest, DefaultMainToolBarsKeepTheComponentButtons) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_NE(Button(user, "Component", "Resistor"), nullptr);
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Main Tool Bars"));
    user.Pump(100);
    EXPECT_NE(Button(user, "Component", "Resistor"), nullptr);
    EXPECT_NE(Button(user, "Component", "Capacitor"), nullptr);
    char prompt[256];
    ComponentButtonText(kFirstComponentButton + 1, prompt, sizeof prompt);
    EXPECT_EQ(std::string(prompt).rfind("Resistor", 0), 0u) << prompt;
  });
  EXPECT_EQ(status, 0);
}

// The analysis limits open over the documents, just below the main bars,
// so the bars stay in reach while the limits are edited.
TEST_F(ToolBarsUserPathTest, TheLimitsDialogOpensBelowTheMainBars) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    int barsBottom = 0;
    for (QToolBar* bar : user.MainWindow()->findChildren<QToolBar*>())
      if (bar->isVisible() && bar->windowTitle() == "File")
        barsBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
    ASSERT_GT(barsBottom, 0);
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    QWidget* limits = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    const auto* mdi = user.MainWindow()->findChild<QMdiArea*>();
    ASSERT_NE(mdi, nullptr);
    EXPECT_GE(limits->frameGeometry().top(), barsBottom);
    EXPECT_EQ(limits->frameGeometry().top(), mdi->mapToGlobal(QPoint(0, 0)).y());
    limits->close();
  });
  EXPECT_EQ(status, 0);
}

// The buttons are drawn in the screen's own button colours, not a fixed
// light grey.
TEST_F(ToolBarsUserPathTest, ButtonsTakeTheScreensButtonColours) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    const QPalette screen = QApplication::palette();
    EXPECT_EQ(ProgramColor(kColorSlotButtonFace), FromQColor(screen.color(QPalette::Button)));
    EXPECT_EQ(ProgramColor(kColorSlotButtonShadow), FromQColor(screen.color(QPalette::Dark)));
  });
  EXPECT_EQ(status, 0);
}

// Runs act on the visible window titled title as soon as it opens (while
// the step that opens it waits in the window's own loop).
void WhenWindowOpens(const QString& title, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, title, act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && (w->windowTitle() == title || w->windowTitle().startsWith(title + ":"))) {
        timer->stop();
        timer->deleteLater();
        act(w);
        return;
      }
  });
  timer->start();
}

template <class T>
T* Labelled(QWidget* in, const QString& text) {
  for (T* w : in->findChildren<T*>())
    if (w->isVisible() && w->text().remove('&') == text) return w;
  return nullptr;
}

// The first of the nine component palettes.
QToolBar* FirstPalette(UserPath& user) {
  constexpr int kFirstPaletteBar = 14950;
  return user.MainWindow()->findChild<QToolBar*>(QString::number(kFirstPaletteBar));
}

void ClickItem(UserPath& user, QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchStartsWith);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  const QRect rect = list->visualItemRect(found.front());
  user.Click(list->viewport(), QPoint(rect.right() - 4, rect.center().y()));
}

TEST_F(ToolBarsUserPathTest, ACustomisedBarIsFoundAsLeftAfterARestart) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::vector<std::string> arguments = Arguments(file);
  int status = UserPath::Run(arguments, [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(Button(user, "Edit", "Undo"));
    // The circuit window carries its own bar.
    CWindowToolBar* own = WindowToolBarOf(qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic")));
    ASSERT_TRUE(own && own->isVisible());
    EXPECT_GT(own->findChildren<QToolButton*>().size(), 5);
    // Options > Preferences, the main bars' page: Undo's check taken off,
    // then OK.
    bool customised = false;
    WhenWindowOpens("Preferences", [&](QWidget* sheet) {
      const auto [groups, commands] = UserPathFixture::ChooseMainBarsPage(user, sheet);
      if (groups && commands) {
        ClickItem(user, groups, "Edit");
        ClickItem(user, commands, "Undo");
        if (QAbstractButton* show = Labelled<QAbstractButton>(sheet, "Show")) {
          customised = show->isChecked();
          user.Click(show, QPoint(4, show->height() / 2));
          customised = customised && !show->isChecked();
        }
      }
      if (QAbstractButton* ok = Labelled<QAbstractButton>(sheet, "OK")) user.Click(ok, ok->rect().center());
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Preferences"));
    EXPECT_TRUE(customised);
    EXPECT_TRUE(user.WaitUntil([&] { return Button(user, "Edit", "Undo") == nullptr; }, 2000));
    EXPECT_TRUE(Button(user, "Edit", "Redo"));
    // The main bars put away from the Options menu.
    EXPECT_TRUE(user.FindMenuItem("Options", "Main Tool Bars").enabled);
    ASSERT_TRUE(user.ChooseMenu("Options", "Main Tool Bars"));
    EXPECT_TRUE(user.WaitUntil([&] { return Button(user, "File", "Save") == nullptr; }, 2000));
    // The first component palette shown with its key.
    QToolBar* palette = FirstPalette(user);
    ASSERT_NE(palette, nullptr);
    EXPECT_FALSE(palette->isVisible());
    user.Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(user.WaitUntil([&] { return palette->isVisible(); }, 2000));
    user.AnswerDialog("", "Yes");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(ReadWholeFile(dir_.Path("tool.dat")).find("Visible=False"), std::string::npos);
  status = UserPath::Run(arguments, [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    user.Pump(200);
    // The bars come back hidden and the palette shown; the bars shown
    // again, Edit still lacks Undo.
    EXPECT_EQ(Button(user, "File", "Save"), nullptr);
    ASSERT_NE(FirstPalette(user), nullptr);
    EXPECT_TRUE(FirstPalette(user)->isVisible());
    ASSERT_TRUE(user.ChooseMenu("Options", "Main Tool Bars"));
    EXPECT_TRUE(user.WaitUntil([&] { return Button(user, "File", "Save") != nullptr; }, 2000));
    EXPECT_TRUE(Button(user, "Edit", "Redo"));
    EXPECT_EQ(Button(user, "Edit", "Undo"), nullptr);
    user.AnswerDialog("", "Yes");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }));
  });
  EXPECT_EQ(status, 0);
}

// The transient run's plot window once it shows; null when it does not.
QMdiSubWindow* WaitForTransientWindow(UserPath& user) {
  QMdiSubWindow* plot = nullptr;
  user.WaitUntil([&] {
    for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
      if (w->isVisible() && w->windowTitle().contains("Transient", Qt::CaseInsensitive)) plot = w;
    return plot != nullptr;
  });
  return plot;
}

// A transient run's plot window carries its bar above the plot, beside
// the view rather than over it: its Data Points button switches the
// plot's data points as the command does and shows them on, and the
// keyboard stays with the plot.
TEST_F(ToolBarsUserPathTest, ThePlotWindowsBarSitsAboveThePlotAndLeavesItTheKeys) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    QMdiSubWindow* plot = WaitForTransientWindow(user);
    ASSERT_NE(plot, nullptr);
    CWindowToolBar* bar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      bar = WindowToolBarOf(plot);
      return bar && bar->isVisible();
    }));
    QWidget* view = plot->widget();
    ASSERT_NE(view, nullptr);
    EXPECT_LE(bar->geometry().bottom(), view->geometry().top());
    QToolButton* points = bar->findChild<QToolButton*>(QString::number(kCmdDataPoints));
    ASSERT_TRUE(points && points->isVisible());
    EXPECT_FALSE(points->icon().isNull());
    // The plot is the window in use (the window manager's part on a click).
    view->activateWindow();
    view->setFocus();
    user.Pump();
    QWidget* typing = QApplication::focusWidget();
    ASSERT_TRUE(typing && view->isAncestorOf(typing));
    const CG2DDoc* shown = CurrentAnalysis().plotDocument;
    ASSERT_NE(shown, nullptr);
    const int before = shown->displayOptions.dataPoints;
    ASSERT_TRUE(user.WaitUntil([&] { return points->isEnabled(); }));
    user.Click(points, points->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return shown->displayOptions.dataPoints != before; }, 3000));
    // The button shows the option's state, pressed while it is on.
    EXPECT_TRUE(
        user.WaitUntil([&] { return points->isChecked() == (shown->displayOptions.dataPoints != 0); }));
    EXPECT_EQ(points->isChecked(), before == 0);
    EXPECT_EQ(QApplication::focusWidget(), typing);
  });
  EXPECT_EQ(status, 0);
}

// Every button shown on the circuit window's bar and on the plot window's
// bar tells what it does when the pointer rests on it.
TEST_F(ToolBarsUserPathTest, EveryButtonOfTheDocumentWindowsBarsHasATip) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    const auto tipless = [](CWindowToolBar* bar) {
      std::vector<std::string> ids;
      for (QToolButton* button : bar->ShownButtons())
        if (button->toolTip().trimmed().isEmpty()) ids.push_back(button->objectName().toStdString());
      return ids;
    };
    QWidget* circuit = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (circuit = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    CWindowToolBar* circuitBar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      circuitBar = WindowToolBarOf(qobject_cast<QMdiSubWindow*>(circuit));
      return circuitBar && circuitBar->isVisible();
    }));
    EXPECT_FALSE(circuitBar->ShownButtons().empty());
    EXPECT_EQ(tipless(circuitBar), std::vector<std::string>{});
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    QMdiSubWindow* plot = WaitForTransientWindow(user);
    ASSERT_NE(plot, nullptr);
    CWindowToolBar* plotBar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      plotBar = WindowToolBarOf(plot);
      return plotBar && plotBar->isVisible();
    }));
    EXPECT_FALSE(plotBar->ShownButtons().empty());
    EXPECT_EQ(tipless(plotBar), std::vector<std::string>{});
  });
  EXPECT_EQ(status, 0);
}

TEST_F(ToolBarsUserPathTest, AnImageDrawnInTheButtonEditorIsTheButtonsAfterARestart) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::vector<std::string> arguments = Arguments(file);
  int status = UserPath::Run(arguments, [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // Preferences, Main Tool Bars, File, Save, Button Image...: in the
    // editor Copy the picture, Fill it and OK; then OK the sheet.
    bool edited = false;
    WhenWindowOpens("Preferences", [&](QWidget* sheet) {
      UserPathFixture::ChooseSheetPage(user, sheet, "Main Tool Bars");
      for (QListWidget* list : sheet->findChildren<QListWidget*>())
        if (list->isVisible() && list->objectName() == "110") ClickItem(user, list, "Save");
      WhenWindowOpens("Button Editor", [&](QWidget* editor) {
        QAbstractButton* copy = Labelled<QAbstractButton>(editor, "Copy");
        QAbstractButton* fill = Labelled<QAbstractButton>(editor, "Fill");
        QAbstractButton* ok = Labelled<QAbstractButton>(editor, "OK");
        if (!copy || !fill || !ok) return;
        user.Click(copy, copy->rect().center());
        user.Click(fill, fill->rect().center());
        edited = fill->isEnabled();
        user.Click(ok, ok->rect().center());
      });
      if (QAbstractButton* image = Labelled<QAbstractButton>(sheet, "Button Image..."))
        user.Click(image, image->rect().center());
      if (QAbstractButton* ok = Labelled<QAbstractButton>(sheet, "OK")) user.Click(ok, ok->rect().center());
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Preferences"));
    EXPECT_TRUE(edited);
    EXPECT_EQ(CommandTable()[static_cast<std::size_t>(FindCommandRow(kCmdFileSave))].image, kUserBitmapBase);
    user.AnswerDialog("", "Yes");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }));
  });
  EXPECT_EQ(status, 0);
  status = UserPath::Run(arguments, [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // The user image and its assignment came back from the settings: the
    // Save button shows the filled picture (black throughout).
    EXPECT_EQ(CommandTable()[static_cast<std::size_t>(FindCommandRow(kCmdFileSave))].image, kUserBitmapBase);
    ASSERT_EQ(UserButtonImages().size(), 1u);
    QToolButton* save = Button(user, "File", "Save");
    ASSERT_NE(save, nullptr);
    const QImage picture = save->icon().pixmap(16, 15).toImage();
    EXPECT_EQ(QColor(picture.pixel(8, 7)), QColor(Qt::black));
    user.AnswerDialog("", "Yes");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// An interactive run puts the component palettes away (a floating one
// hidden, a docked one greyed) and closing its analysis window brings them
// back as they were.
TEST_F(ToolBarsUserPathTest, ARunPutsThePalettesAwayUntilItsWindowCloses) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QToolBar* palette = FirstPalette(user);
    ASSERT_NE(palette, nullptr);
    user.Key(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return palette->isVisible(); }, 2000));
    auto* bar = dynamic_cast<CComponentPaletteBar*>(palette);
    ASSERT_NE(bar, nullptr);
    // The list or, docked along the top, the combo box the palette shows.
    QWidget* choice = bar->ListBox()->isVisible() ? static_cast<QWidget*>(bar->ListBox())
                                                  : static_cast<QWidget*>(bar->ComboBox());
    const auto away = [&] { return !palette->isVisible() || !choice->isEnabled(); };
    ASSERT_FALSE(away());
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    QMdiSubWindow* plot = WaitForTransientWindow(user);
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(user.WaitUntil(away));
    plot->close();
    EXPECT_TRUE(user.WaitUntil([&] { return !away(); }));
  });
  EXPECT_EQ(status, 0);
}

// Resting the mouse on a component palette says in the status bar what
// is under it: over the bar, the palette's name; over the drop-down list,
// the component chosen in it.
TEST_F(ToolBarsUserPathTest, ThePalettesHoverPromptNamesThePaletteAndItsComponent) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    auto* bar = dynamic_cast<CComponentPaletteBar*>(FirstPalette(user));
    ASSERT_NE(bar, nullptr);
    user.Key(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return bar->isVisible(); }, 2000));
    ASSERT_GT(bar->ComboBox()->count(), 0);
    ASSERT_TRUE(bar->ComboBox()->isVisible());
    MainStatusBar* statusBar = MainStatus();
    ASSERT_NE(statusBar, nullptr);
    statusBar->SetPromptText("Ready");
    QTest::mouseMove(bar, QPoint(2, bar->height() / 2));
    EXPECT_TRUE(user.WaitUntil(
        [&] { return statusBar->GetPromptText() == "Component palette " + bar->GetTitle(); }, 2000))
        << statusBar->GetPromptText();
    // A component chosen from the drop-down list with the keys.
    bar->ComboBox()->setFocus();
    user.Key(Qt::Key_Down);
    user.Key(Qt::Key_Down);
    const int chosen = bar->ComboBox()->currentIndex();
    ASSERT_GE(chosen, 0);
    ASSERT_EQ(CurrentPlacementComp(), bar->Items()[static_cast<std::size_t>(chosen)]);
    const std::string label = FormatComponentLabel(bar->Items()[static_cast<std::size_t>(chosen)]);
    ASSERT_FALSE(label.empty());
    QTest::mouseMove(bar->ComboBox(), bar->ComboBox()->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return statusBar->GetPromptText() == label; }, 2000))
        << statusBar->GetPromptText();
  });
  EXPECT_EQ(status, 0);
}

// A circuit window narrowed by its right edge wraps its bar into more
// rows, every button whole inside the bar above the view; a button of a
// lower row works when clicked; a double click beside the buttons moves
// the bar to the window's right side, where it takes columns enough for
// the window's height.
TEST_F(ToolBarsUserPathTest, ANarrowCircuitWindowShowsItsBarInRowsThatWork) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QMdiSubWindow* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      return (window = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"))) != nullptr;
    }));
    // The window as it comes up in a desktop's normal state, before the
    // user narrows it.
    window->showNormal();
    window->setGeometry(0, 0, 760, 560);
    user.Pump(200);
    CWindowToolBar* bar = WindowToolBarOf(window);
    ASSERT_TRUE(bar && bar->isVisible());
    const int rowsBefore = bar->Rows();
    // The window's right edge dragged leftwards.
    const QPoint edge(window->width() - 2, window->height() / 2);
    const QPoint to = edge - QPoint(window->width() / 2, 0);
    const int widthBefore = window->width();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(window->mapToGlobal(at)),
                        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(window, &event);
      user.Pump(20);
    };
    // (Again while the window is still settling and takes the press for
    // a click.)
    for (int attempt = 0; attempt < 5 && window->width() >= widthBefore - 100; ++attempt) {
      user.Pump(100);
      send(QEvent::MouseMove, edge, Qt::NoButton);  // the edge's resize cursor
      send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
      send(QEvent::MouseMove, edge - QPoint(10, 0), Qt::LeftButton);
      send(QEvent::MouseMove, to, Qt::LeftButton);
      send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    ASSERT_TRUE(user.WaitUntil([&] { return window->width() < widthBefore - 100; }, 2000)) << window->width();
    user.Pump(200);
    EXPECT_GT(bar->Rows(), rowsBefore);
    EXPECT_GE(bar->Rows(), 2);
    QWidget* view = window->widget();
    ASSERT_NE(view, nullptr);
    EXPECT_LE(bar->geometry().bottom(), view->geometry().top());
    EXPECT_LE(bar->geometry().right(), window->contentsRect().right());
    const std::vector<QToolButton*> buttons = bar->ShownButtons();
    ASSERT_GT(buttons.size(), 20u);
    for (QToolButton* button : buttons) {
      EXPECT_TRUE(button->isVisible());
      EXPECT_TRUE(bar->rect().contains(button->geometry())) << button->objectName().toStdString();
    }
    // Add Text Page sits below the first row and adds a page.
    QToolButton* addText = nullptr;
    for (QToolButton* button : buttons)
      if (button->toolTip().startsWith("Add Text Page")) addText = button;
    ASSERT_NE(addText, nullptr);
    EXPECT_GT(addText->y(), buttons.front()->y());
    CCirTabBar* pages = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (auto* tabs = dynamic_cast<CCirTabBar*>(w); tabs && tabs->isVisible() && tabs->IsPageBar()) pages = tabs;
    ASSERT_NE(pages, nullptr);
    const int before = pages->GetTabCount();
    ASSERT_TRUE(user.WaitUntil([&] { return addText->isEnabled(); }, 2000));
    user.Click(addText, addText->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return pages->GetTabCount() == before + 1; }, 2000));

    // A double click beside the buttons, late in the last row: the bar goes
    // to the right (from the top), beside the view.
    QPoint beside(-1, -1);
    for (int y = bar->height() - 6; y > 0 && beside.x() < 0; y -= 4)
      for (int x = bar->width() - 4; x > 0 && beside.x() < 0; x -= 4)
        if (!bar->childAt(QPoint(x, y))) beside = QPoint(x, y);
    ASSERT_GE(beside.x(), 0);
    user.DoubleClick(bar, beside);
    ASSERT_TRUE(user.WaitUntil([&] { return bar->side == kToolBarRight; }, 2000));
    user.Pump(200);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_GE(bar->geometry().left(), view->geometry().right());
    // The window is far shorter than one column of all the buttons: the
    // bar takes the widest of its tries, seven buttons across.
    EXPECT_GE(bar->width(), 7 * buttons.front()->width());
    EXPECT_LE(bar->height(), window->contentsRect().height());
    for (QToolButton* button : bar->ShownButtons())
      EXPECT_LE(button->geometry().right(), bar->rect().right()) << button->objectName().toStdString();
  });
  EXPECT_EQ(status, 0);
}

// The main bars' rows by their tops, for the bars in sight.
std::map<int, std::vector<QToolBar*>> MainBarRows(CMainFrame& frame) {
  std::map<int, std::vector<QToolBar*>> rows;
  for (QToolBar* bar : frame.ToolBars())
    if (bar->isVisible()) rows[bar->geometry().top()].push_back(bar);
  return rows;
}

// Narrowing the main window wraps its bars into more rows, each bar whole
// (every button in sight and clickable, no bar cut short); widening it
// takes the rows back. The rows only the width made are not saved.
TEST_F(ToolBarsUserPathTest, ANarrowMainWindowWrapsItsBarsIntoRows) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    auto* frame = dynamic_cast<CMainFrame*>(user.MainWindow());
    ASSERT_NE(frame, nullptr);
    frame->showNormal();
    frame->resize(1500, 800);
    ASSERT_TRUE(user.WaitUntil([&] { return MainBarRows(*frame).size() == 1; }, 2000));
    const std::size_t shownBars = MainBarRows(*frame).begin()->second.size();
    ASSERT_GE(shownBars, 6u);
    const std::vector<std::uint32_t> savedRows = FrameDockState(*frame).GetDockState().bars.front().bars;

    frame->resize(520, 700);
    ASSERT_TRUE(user.WaitUntil([&] { return MainBarRows(*frame).size() >= 3; }, 2000))
        << MainBarRows(*frame).size();
    user.Pump(200);
    std::size_t bars = 0;
    for (auto& [top, row] : MainBarRows(*frame)) {
      for (QToolBar* bar : row) {
        ++bars;
        // Whole: as wide as its buttons ask, inside the window.
        EXPECT_GE(bar->width(), bar->sizeHint().width()) << bar->windowTitle().toStdString();
        EXPECT_LE(bar->geometry().right(), frame->width()) << bar->windowTitle().toStdString();
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
          if (!button->isVisible() || button->objectName() == "qt_toolbar_ext_button") continue;
          const QPoint centre = button->mapTo(frame, button->rect().center());
          EXPECT_EQ(frame->childAt(centre), button) << button->toolTip().toStdString();
        }
        for (QToolButton* button : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
          EXPECT_FALSE(button->isVisible()) << bar->windowTitle().toStdString();
      }
    }
    EXPECT_EQ(bars, shownBars);
    // A button of a lower row works: Panel puts the side panel away.
    const int firstTop = MainBarRows(*frame).begin()->first;
    QToolButton* panel = Button(user, "Options", "Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->mapTo(frame, QPoint(0, 0)).y(), firstTop + panel->height() / 2);
    const bool checked = panel->isChecked();
    user.Click(panel, panel->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return panel->isChecked() != checked; }, 2000));
    user.Click(panel, panel->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return panel->isChecked() == checked; }, 2000));
    // The saved layout keeps the user's one row.
    EXPECT_EQ(FrameDockState(*frame).GetDockState().bars.front().bars, savedRows);

    frame->resize(1500, 800);
    EXPECT_TRUE(user.WaitUntil([&] { return MainBarRows(*frame).size() == 1; }, 2000))
        << MainBarRows(*frame).size();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
