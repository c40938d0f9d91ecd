// Grid texts and flags as a user places and changes them: the window
// bar's Text tool and a click open the sheet of a new text, whose step page
// places a row of numbered texts in one undo step; a double-click on a text
// opens its own sheet, whose OK writes the change back as one "change text"
// step; the Flag tool's sheet places a flag. Each save is checked on disk.
#include "desktop/schematic_render/grid_text_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/profile/palette.h"
#include "desktop/gui/color_popup.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

class GridTextSheetPath : public UserPathFixture {
 protected:
  static constexpr std::size_t kBlueSwatch = 12;
  static GridTextItem* Text(CCirWindowView* view, const char* text) {
    for (CNode* n = view->Document()->circuit.gridTexts.head; n; n = n->next) {
      auto* t = static_cast<GridTextItem*>(n);
      if (t->block.text && std::string(t->block.text) == text) return t;
    }
    return nullptr;
  }
  static bool ChooseTool(UserPath& user, CCirWindowView* view, int command) {
    QToolButton* button = nullptr;
    if (!user.WaitUntil([&] {
          button = WindowBarButton(view, command);
          return button && button->isEnabled();
        }))
      return false;
    user.Click(button, button->rect().center());
    return user.WaitUntil([&] { return view->Document()->tool == command; }, 3000);
  }
  // Types into the sheet's text editor as a user does.
  static bool TypeText(QWidget* sheet, const QString& text) {
    auto* edit = sheet->findChild<QPlainTextEdit*>("116");
    if (!edit || !edit->isVisible()) return false;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    return edit->toPlainText() == text;
  }
};

TEST_F(GridTextSheetPath, PlaceAnArrayThenChangeOneText) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseTool(user, view, kCmdText));
    const int before = view->Document()->circuit.gridTexts.count;

    // "OUT9" across three columns of the step page, 5 grid steps apart.
    SheetDriver add({[](QWidget* sheet) { return TypeText(sheet, "OUT9"); },
                     [](QWidget* sheet) { return ChooseTab(sheet, "Step"); },
                     [](QWidget* sheet) {
                       auto* columns = sheet->findChild<QLineEdit*>("18209");
                       if (!columns || !columns->isVisible()) return false;
                       EXPECT_EQ(sheet->findChild<QLineEdit*>("18210")->text(), "5");
                       TypeInto(columns, "3");
                       return ClickOKLater(sheet);
                     }},
                    "Grid Text");
    const QPoint place(300, 280);
    user.Click(view, place);
    ASSERT_TRUE(user.WaitUntil([&] { return add.Done(); }));
    ASSERT_EQ(view->Document()->circuit.gridTexts.count, before + 3);
    GridTextItem* first = Text(view, "OUT9");
    GridTextItem* last = Text(view, "OUT11");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Text(view, "OUT10"), nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x - first->x, 2 * 5 * 8);
    EXPECT_EQ(last->y, first->y);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Add Text").enabled);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("[Grid Text]\r\nText=\"OUT10\"\r\n"), std::string::npos);
    EXPECT_NE(saved.find("[Grid Text]\r\nText=\"OUT11\"\r\n"), std::string::npos);

    // Double-click the first text in select mode: its sheet, the text
    // and the angle changed, OK.
    ASSERT_TRUE(ChooseTool(user, view, kCmdSelect));
    SheetDriver edit({[](QWidget* sheet) { return TypeText(sheet, "VOUT"); },
                      [](QWidget* sheet) {
                        auto* angle = sheet->findChild<QLineEdit*>("18221");
                        if (!angle) return false;
                        TypeInto(angle, "-450");
                        return ClickOKLater(sheet);
                      }},
                     "Grid Text");
    // The first change of a text shows its tip first.
    user.AnswerDialog("Did you know?", "OK");
    user.DoubleClick(view, place + QPoint(4, 4));
    ASSERT_TRUE(user.WaitUntil([&] { return edit.Done(); }));
    GridTextItem* changed = Text(view, "VOUT");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->block.angle, 90);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo change text").enabled);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Text=\"VOUT\"\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Angle=90\r\n"), std::string::npos);

    // Undo takes the change back; the text is shown and saved as before.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo change text"));
    EXPECT_EQ(Text(view, "VOUT"), nullptr);
    ASSERT_NE(Text(view, "OUT9"), nullptr);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Text=\"OUT9\"\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("Angle=90\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// The Flag tool's sheet is the flag's: no formula, delimiters, Enable or
// Pin It, and no Step page; OK places one flag, saved as a [Flag].
TEST_F(GridTextSheetPath, PlaceAFlag) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseTool(user, view, kCmdFlag));
    SheetDriver add({[](QWidget* sheet) {
                      if (!TypeText(sheet, "VREF")) return false;
                      EXPECT_EQ(ControlWithText<QCheckBox>(sheet, "Formula")->isVisible(), false);
                      EXPECT_EQ(ControlWithText<QCheckBox>(sheet, "Pin It")->isVisible(), false);
                      EXPECT_EQ(ControlWithText<QCheckBox>(sheet, "Enable")->isVisible(), false);
                      EXPECT_FALSE(ChooseTab(sheet, "Step"));
                      return ClickOKLater(sheet);
                    }},
                    "Flag");
    user.Click(view, QPoint(300, 280));
    ASSERT_TRUE(user.WaitUntil([&] { return add.Done(); }));
    GridTextItem* flag = Text(view, "VREF");
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->flags & kGridTextFlagMarker);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("[Flag]\r\nText=\"VREF\"\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// Formatted text: the Formatted Text box, typing, Select All and the bold
// button; the saved grid text keeps its rich text with the bold in it.
TEST_F(GridTextSheetPath, PlaceAFormattedText) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseTool(user, view, kCmdText));
    SheetDriver add({[](QWidget* sheet) {
                       QCheckBox* formatted = ControlWithText<QCheckBox>(sheet, "Formatted Text");
                       if (!formatted || !formatted->isVisible()) return false;
                       QTest::mouseClick(formatted, Qt::LeftButton, Qt::NoModifier,
                                         QPoint(6, formatted->height() / 2));
                       return formatted->isChecked();
                     },
                     [](QWidget* sheet) {
                       auto* rich = sheet->findChild<QTextEdit*>("2348");
                       if (!rich || !rich->isVisible()) return false;
                       rich->setFocus();
                       QTest::keyClicks(rich, "Hot");
                       QTest::keyClick(rich, Qt::Key_A, Qt::ControlModifier);
                       for (QToolButton* b : sheet->findChildren<QToolButton*>())
                         if (b->text() == "B") QTest::mouseClick(b, Qt::LeftButton);
                       return rich->toPlainText() == "Hot";
                     },
                     [](QWidget* sheet) { return ClickOKLater(sheet); }},
                    "Grid Text");
    user.Click(view, QPoint(300, 280));
    ASSERT_TRUE(user.WaitUntil([&] { return add.Done(); }));
    GridTextItem* text = Text(view, "Hot");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->block.richText, nullptr);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    const std::size_t section = saved.find("[Grid Text]\r\nText=\"Hot\"\r\nRTF=");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(saved.find("\\b Hot}", section), std::string::npos) << saved.substr(section, 200);
  });
  EXPECT_EQ(status, 0);
}

// The text colour button opens the colour popup under it; a click on a
// palette swatch colours the text, and the save holds that colour.
TEST_F(GridTextSheetPath, PickATextColourFromThePopup) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const ColorValue blue = ProgramPalette()[kBlueSwatch];
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseTool(user, view, kCmdText));
    SheetDriver add(
        {[](QWidget* sheet) { return TypeText(sheet, "Warm"); },
         [](QWidget* sheet) {
           auto* bar = sheet->findChild<QToolBar*>(QString::number(kTextFormatBar));
           QAction* action = bar ? bar->findChild<QAction*>(QString::number(kCmdFontColour)) : nullptr;
           QWidget* button = action ? bar->widgetForAction(action) : nullptr;
           if (!button || !button->isVisible()) return false;
           // The popup runs its own loop: click once this step is over.
           QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
           return true;
         },
         [](QWidget*) {
           QWidget* popup = QApplication::activePopupWidget();
           auto* swatch =
               popup
                   ? popup->findChild<QAbstractButton*>(QString::number(kColorPopupFirstSwatch + kBlueSwatch))
                   : nullptr;
           if (!swatch || !swatch->isVisible()) return false;
           QTest::mouseClick(swatch, Qt::LeftButton);
           return true;
         },
         [](QWidget* sheet) { return !QApplication::activePopupWidget() && ClickOKLater(sheet); }},
        "Grid Text");
    user.Click(view, QPoint(300, 280));
    ASSERT_TRUE(user.WaitUntil([&] { return add.Done(); }));
    GridTextItem* text = Text(view, "Warm");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->font.colour, blue);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    const std::size_t section = saved.find("[Grid Text]\r\nText=\"Warm\"");
    ASSERT_NE(section, std::string::npos);
    const std::string grid = saved.substr(section, saved.find("\r\n[", section) - section);
    EXPECT_NE(grid.find("\r\nColor=" + FormatHtmlColor(blue) + "\r\n"), std::string::npos) << grid;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// A stored formatted text with a centred paragraph and a Greek letter,
// opened in its sheet, changed and saved: the saved rich text still
// centres the paragraph and holds the letter.
TEST_F(GridTextSheetPath, ChangingAFormattedTextKeepsItsParagraphAndLetters) {
  std::string file = Example("rc_lowpass_schematic.cir");
  std::string circuit = ReadWholeFile(file);
  // Away from the parts and wires, so that a double-click finds it.
  const std::size_t at = circuit.find("[Schematic]\r\n");
  ASSERT_NE(at, std::string::npos);
  circuit.insert(at,
                 "[Grid Text]\r\nText=\"Hot ?\"\r\n"
                 "RTF=\"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                 "\\pard\\qc\\f0\\fs20 Hot \\u937?\\par}\"\r\n"
                 "Px=296,240\r\nGridSnap=True\r\nJustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n");
  {
    std::ofstream out(file, std::ios::binary);
    out << circuit;
  }
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    GridTextItem* text = Text(view, "Hot ?");
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(ChooseTool(user, view, kCmdSelect));
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    const QPoint on(area.left + text->x + 4 - page->scrollX[pane],
                    area.top + text->y + 4 - page->scrollY[pane]);
    QString shown;
    bool centred = false;
    SheetDriver edit({[&](QWidget* sheet) {
                       auto* rich = sheet->findChild<QTextEdit*>("2348");
                       if (!rich || !rich->isVisible()) return false;
                       shown = rich->document()->begin().text();
                       centred =
                           (rich->document()->begin().blockFormat().alignment() & Qt::AlignHCenter) != 0;
                       rich->setFocus();
                       QTest::keyClick(rich, Qt::Key_Home, Qt::ControlModifier);
                       QTest::keyClicks(rich, "Very ");
                       return ClickOKLater(sheet);
                     }},
                     "Grid Text");
    user.AnswerDialog("Did you know?", "OK");
    user.DoubleClick(view, on);
    ASSERT_TRUE(user.WaitUntil([&] { return edit.Done(); }));
    EXPECT_EQ(shown, QString::fromUtf8("Hot \u03a9"));
    EXPECT_TRUE(centred);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    const std::size_t section = saved.find("Text=\"Very Hot ?");
    ASSERT_NE(section, std::string::npos) << saved;
    const std::string rtf = saved.substr(section, saved.find("\r\n", saved.find("RTF=", section)) - section);
    EXPECT_NE(rtf.find("\\pard\\qc "), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\u937?"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\f0\\fswiss\\fcharset0 Arial;"), std::string::npos) << rtf;
  });
  EXPECT_EQ(status, 0);
}

// A stored formatted text of two centred lines, the second shorter: on
// the schematic the short line's ink is centred in the text's box, as the
// text editor shows it, not at the box's left.
TEST_F(GridTextSheetPath, ACentredFormattedTextIsDrawnCentred) {
  std::string file = Example("rc_lowpass_schematic.cir");
  std::string circuit = ReadWholeFile(file);
  const std::size_t at = circuit.find("[Schematic]\r\n");
  ASSERT_NE(at, std::string::npos);
  circuit.insert(at,
                 "[Grid Text]\r\nText=\"WWWWWWWWWW\"\r\n"
                 "RTF=\"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                 "\\pard\\qc\\f0\\fs20 WWWWWWWWWW\\par ii\\par}\"\r\n"
                 "Px=296,240\r\nGridSnap=True\r\nJustifyH=Left\r\nJustifyV=Top\r\nCBorder=None\r\n\r\n");
  {
    std::ofstream out(file, std::ios::binary);
    out << circuit;
  }
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    GridTextItem* text = Text(view, "WWWWWWWWWW");
    ASSERT_NE(text, nullptr);
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    ASSERT_TRUE(user.WaitUntil([&] { return text->textRect.right > text->textRect.left; }));
    const Rect box = text->textRect;
    const int left = area.left + box.left - page->scrollX[pane];
    const int right = area.left + box.right - page->scrollX[pane];
    const int top = area.top + box.top - page->scrollY[pane];
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int scanEnd = std::min(image.width(), left + 200);
    const auto inked = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
    };
    // The first and last inked columns of rows [from, to).
    const auto ink = [&](int from, int to) {
      std::pair<int, int> columns{-1, -1};
      for (int x = std::max(0, left - 2); x < scanEnd; ++x)
        for (int y = from; y < to; ++y)
          if (inked(x, y)) {
            if (columns.first < 0) columns.first = x;
            columns.second = x;
            break;
          }
      return columns;
    };
    // The two lines are the two runs of inked rows from the text's top.
    std::vector<std::pair<int, int>> runs;
    for (int y = top - 2; y < top + 60; ++y) {
      bool any = false;
      for (int x = std::max(0, left - 2); x < scanEnd && !any; ++x) any = inked(x, y);
      if (any && (runs.empty() || runs.back().second != y))
        runs.push_back({y, y + 1});
      else if (any)
        runs.back().second = y + 1;
    }
    ASSERT_GE(runs.size(), 2u);
    const auto narrow = ink(runs[1].first, runs[1].second);
    ASSERT_GE(narrow.first, 0);
    EXPECT_GT(right - left, 60);
    EXPECT_GT(narrow.first, left + 20);
    EXPECT_NEAR((narrow.first + narrow.second) / 2.0, (left + right) / 2.0, 3)
        << narrow.first << ".." << narrow.second << " in " << left << ".." << right;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
