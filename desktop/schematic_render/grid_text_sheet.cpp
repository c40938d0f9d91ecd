/*
 * Edits one text or flag of a circuit, or the settings for new ones, in a sheet of pages that
 * share the sheet's settings. A page fills its controls from those settings in OnInitDialog and
 * writes them back in OnOK, so the settings are current only after the pages have stored. The grid
 * sheet then puts them on the item through ApplyChanges, or, when adding, leaves them for AddTexts
 * to place. The text page holds a plain and a rich editor side by side, and formattedMode_ says
 * which one is shown and read. A backup taken when an existing item is opened serves Cancel and
 * the rule that an emptied editor keeps its old text.
 */
#include "desktop/schematic_render/grid_text_sheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "circuit/item_copy.h"
#include "core/profile/font_page_rules.h"
#include "core/profile/palette.h"
#include "core/report/did_you_know.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/text/rich_text.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/rich_edit2.h"
#include "desktop/gui/source_colouring.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/text_styles.h"

namespace orvx {

namespace {

// Controls and actions carry their command or control number in decimal as the object name.
// UpdateFormatBar, PaintColourButtons and CStepPage::OnOK find them again with findChild by this
// name, so both sides must go through Id.
QString Id(int id) { return QString::number(id); }

// Grid texts hold the program's 8-bit text, as the page painter reads it.
QString FromProgram(const std::string& text) {
  // Latin-1 maps each byte to the code point of the same value, so a text read here and written by
  // ToProgram keeps its bytes. The length is passed so that the text does not end at a zero byte.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
// Characters above U+00FF have no Latin-1 byte and do not survive this step.
std::string ToProgram(const QString& text) { return text.toLatin1().toStdString(); }

// The tip about changing texts is the first of the program's tips.
constexpr int kDidYouKnowGridText = 0;
// The two kinds of sheet keep separate positions. These have to outlive a single sheet, because
// the sheet is handed a pointer to the store.
PointI g_gridTextSheetPosition{-1, -1};
PointI g_flagSheetPosition{-1, -1};

// One effect button. bit is its mask in FontDesc::style; 0 marks an effect the plain font cannot
// hold, which works in formatted text alone. The masks must agree with the bits OnSwitchEditor
// builds from the rich text.
struct StyleButton {
  int command;
  std::uint8_t bit;
  const char* text;
  const char* tip;
};
constexpr StyleButton kStyleButtons[] = {
    {kCmdFontBold, 4, "B", "Bold"},
    {kCmdFontItalic, 2, "I", "Italic"},
    {kCmdFontUnderline, 1, "U", "Underline"},
    {kCmdFontStrikeOut, 8, "S", "Strike-out"},
    {kCmdFontSuperscript, 0, "x\xc2\xb2", "Superscript"},
    {kCmdFontSubscript, 0, "x\xe2\x82\x82", "Subscript"},
};

// A format bar button without a checked state. The colour buttons have no text because
// PaintColourButtons draws their icons.
struct BarCommand {
  int command;
  const char* text;  // on the button
  const char* tip;
};
constexpr BarCommand kBarCommands[] = {
    {kCmdFontColour, "", "Text Color"},
    {kCmdFontBackColour, "", "Text Background Color"},
    {kCmdFontHighlight, "", "Text Highlight Color"},
    {kCmdCopyToList, "Copy", "Copy to Clipboard List"},
    {kCmdPasteFromList, "Paste", "Paste from Clipboard List"},
    {kCmdBuildCommand, "Build", "Build Command"},
    {kCmdInsertChar, "\xce\xa9", "Insert Symbol"},
};

// The item data, not the row, is the value kept in the settings, so rows may be reordered but the
// numbers may not change. The count tests keep a second call from adding the rows twice.
void FillJustifyCombos(QComboBox* vertical, QComboBox* horizontal) {
  if (vertical->count() == 0) {
    vertical->addItem(QStringLiteral("Top"), 1);
    vertical->addItem(QStringLiteral("Bottom"), 2);
  }
  if (horizontal->count() == 0) {
    horizontal->addItem(QStringLiteral("Right"), 1);
    horizontal->addItem(QStringLiteral("Left"), 2);
    horizontal->addItem(QStringLiteral("Center"), 4);
  }
}

// A value the combo does not have selects the first row, and OnOK then stores that row's data: a
// vertical justification of 0 shows as Top and is stored as 1.
void SelectByData(QComboBox* combo, int data) {
  const int at = combo->findData(data);
  combo->setCurrentIndex(at >= 0 ? at : 0);
}

}  // namespace

// ---- the text page -----------------------------------------------------------

CTextPage::CTextPage(CTextSheet* sheet, int templateId) : CPropertyPage2(templateId, "Text"), sheet_(sheet) {}

// Builds both editors whatever the mode, so that a later switch just copies text and flips
// visibility. The calls at the end need the whole bar in place, so they must stay last.
bool CTextPage::OnInitDialog() {
  TextSettings& s = sheet_->settings;
  // Needed to turn font heights into points and back; without a screen the member keeps the value
  // it had.
  if (const QScreen* screen = this->screen())
    pixelsPerInch_ = static_cast<int>(screen->logicalDotsPerInchY());
  auto* column = new QVBoxLayout(this);
  bar_ = new QToolBar(this);
  bar_->setObjectName(Id(kTextFormatBar));
  column->addWidget(bar_);
  plain_ = new QPlainTextEdit(this);
  plain_->setObjectName(Id(kTextPlainEdit));
  plain_->setPlainText(FromProgram(s.text));
  column->addWidget(plain_, 1);
  rich_ = new CRichEditCtrl2(this);
  rich_->setObjectName(Id(kTextRichEdit));
  rich_->setLineWrapMode(QTextEdit::WidgetWidth);
  column->addWidget(rich_, 1);
  formattedMode_ = s.hasRtf;
  if (s.hasRtf) {
    rich_->StreamInRTF(s.rtf);
    rich_->SetBackground(s.fillColour);
  }
  plain_->setVisible(!formattedMode_);
  rich_->setVisible(formattedMode_);
  // Connected after the RTF is streamed in: UpdateFormatBar uses the face and size combos, which
  // are not created until the bar is built further down.
  connect(rich_, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateFormatBar(); });
  connect(rich_, &QTextEdit::cursorPositionChanged, this, [this] { UpdateFormatBar(); });

  auto* grid = new QGridLayout;
  column->addLayout(grid);
  auto* formatted = new QCheckBox(QStringLiteral("Formatted Text"), this);
  formatted->setObjectName(Id(kTextFormattedCheck));
  formatted->setChecked(s.hasRtf);
  formatted_ = formatted;
  connect(formatted, &QCheckBox::clicked, this, [this](bool on) { OnSwitchEditor(on); });
  formula_ = new QCheckBox(QStringLiteral("Formula"), this);
  formula_->setObjectName(Id(kTextFormulaCheck));
  formula_->setChecked(s.formula != 0);
  auto* delimiterLabel = new QLabel(QStringLiteral("Delimiters"), this);
  delimiterLabel->setObjectName(Id(kTextDelimiterLabel));
  delimiters_ = new QLineEdit(this);
  delimiters_->setObjectName(Id(kTextDelimiterEdit));
  delimiters_->setText(QString::fromLatin1(s.delimiters, static_cast<qsizetype>(std::strlen(s.delimiters))));
  auto* angleLabel = new QLabel(QStringLiteral("Angle"), this);
  angleLabel->setObjectName(Id(kTextAngleLabel));
  angle_ = new QLineEdit(this);
  angle_->setObjectName(Id(kTextAngleEdit));
  angle_->setText(QString::number(s.angle));
  vertical_ = new QComboBox(this);
  vertical_->setObjectName(Id(kTextJustifyVertical));
  horizontal_ = new QComboBox(this);
  horizontal_->setObjectName(Id(kTextJustifyHorizontal));
  FillJustifyCombos(vertical_, horizontal_);
  SelectByData(vertical_, s.justifyVertical);
  SelectByData(horizontal_, s.justifyHorizontal);
  enable_ = new QCheckBox(QStringLiteral("Enable"), this);
  enable_->setObjectName(Id(kTextEnableCheck));
  enable_->setChecked(s.enabled != 0);
  gridSnap_ = new QCheckBox(QStringLiteral("Grid Snap"), this);
  gridSnap_->setObjectName(Id(kTextGridSnapCheck));
  gridSnap_->setChecked(s.gridSnap != 0);
  pinIt_ = new QCheckBox(QStringLiteral("Pin It"), this);
  pinIt_->setObjectName(Id(kTextPinItCheck));
  pinIt_->setChecked(s.pinIt != 0);
  grid->addWidget(formatted, 0, 0);
  grid->addWidget(formula_, 0, 1);
  grid->addWidget(delimiterLabel, 0, 2);
  grid->addWidget(delimiters_, 0, 3);
  grid->addWidget(angleLabel, 1, 0);
  grid->addWidget(angle_, 1, 1);
  grid->addWidget(vertical_, 1, 2);
  grid->addWidget(horizontal_, 1, 3);
  grid->addWidget(enable_, 2, 0);
  grid->addWidget(gridSnap_, 2, 1);
  grid->addWidget(pinIt_, 2, 2);
  // A flag has no formula, delimiters, pin or enable setting to edit. OnOK skips the same fields
  // for a flag, so hiding a control here and storing it there must change together.
  if (s.flagMarker) {
    formula_->hide();
    pinIt_->hide();
    delimiters_->hide();
    delimiterLabel->hide();
    enable_->hide();
  } else {
    delimiters_->setEnabled(formula_->isChecked());
    // The delimiters matter to formula texts alone, so the edit follows the check box; clicked
    // reports the user's clicks, and the first state is set just above.
    connect(formula_, &QCheckBox::clicked, this, [this](bool on) { delimiters_->setEnabled(on); });
  }

  // The format bar: three combos, the style buttons, the colours, the
  // clipboard list, the command builder and the symbols.
  textColour_ = s.font.colour;
  // The highlight has no setting of its own and starts from the fill colour.
  fillColour_ = highlightColour_ = s.fillColour;
  const int placeholderWidths[3] = {128, 128, 48};
  const int placeholderIds[3] = {kTextStyleCombo, kTextFaceCombo, kTextSizeCombo};
  QComboBox** placeholders[3] = {&style_, &face_, &size_};
  int slot = 0;
  // A 0 in the command list is a placeholder. The first three become the style, face and size
  // combos in that order, later ones become separators. So the list needs three zeros before the
  // combos are used, and their order fixes which combo goes where.
  for (int command : kFormatBarCommands) {
    if (command == 0) {
      if (slot < 3) {
        auto* combo = new QComboBox(bar_);
        combo->setObjectName(Id(placeholderIds[slot]));
        combo->setFixedWidth(placeholderWidths[slot]);
        // Keeps the dropped list near 200 pixels high: with a 16 pixel font that is 200 / 16 = 12
        // rows. The max guards the division against a zero height.
        combo->setMaxVisibleItems(200 / std::max(1, combo->fontMetrics().height()));
        *placeholders[slot] = combo;
        bar_->addWidget(combo);
      } else {
        bar_->addSeparator();
      }
      ++slot;
      continue;
    }
    QAction* action = nullptr;
    for (const StyleButton& b : kStyleButtons)
      if (b.command == command) {
        action = bar_->addAction(QString::fromUtf8(b.text));
        action->setToolTip(QString::fromLatin1(b.tip));
        action->setCheckable(true);
      }
    for (const BarCommand& b : kBarCommands)
      if (!action && b.command == command) {
        action = bar_->addAction(QString::fromUtf8(b.text));
        action->setToolTip(QString::fromLatin1(b.tip));
      }
    // Every command other than 0 in kFormatBarCommands must be in kStyleButtons or kBarCommands,
    // since action is still null here otherwise. A new bar command needs a table row first.
    action->setObjectName(Id(command));
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
  // The item data is an index into TextStyles(); the handler below ignores data outside that
  // range.
  for (const StyleComboEntry& e : FillStyleNameCombo())
    style_->addItem(QString::fromStdString(e.text), e.data);
  // The faces the system has.
  for (const QString& family : QFontDatabase::families()) face_->addItem(family);
  size_->setEditable(true);
  for (int points : kStandardFontSizes) size_->addItem(QString::number(points));
  // activated comes from the user's choice alone, so UpdateFormatBar can move the combo without
  // changing the font.
  connect(face_, &QComboBox::activated, this, [this](int) {
    // At most 32 bytes of the name are used, both for the rich text and for the face index.
    const std::string face = ToProgram(face_->currentText()).substr(0, 32);
    QTextCursor selection = rich_->textCursor();
    if (formattedMode_) {
      // The selection takes the face; the text's own face follows only a
      // selection that is not empty.
      QTextCharFormat c;
      c.setFontFamilies({FromProgram(face)});
      selection.mergeCharFormat(c);
      // With nothing selected, this sets the format of the characters typed next.
      rich_->mergeCurrentCharFormat(c);
    }
    if (!formattedMode_ || selection.hasSelection())
      sheet_->settings.font.face = static_cast<std::int16_t>(FontFaceIndex(face.c_str()));
    ApplyPlainFont();
    setWindowModified(true);
  });
  // Takes a size from the list or from typing. A valid size gives a negative height, the LOGFONT
  // way of stating character height; 0 or more is refused, so a half-typed entry does no harm.
  auto sizeChanged = [this](const QString& typed) {
    const int h = FontSizeTextHeight(ToProgram(typed), pixelsPerInch_);
    if (h >= 0) return;  // not a size: the combo keeps its own
    QTextCursor selection = rich_->textCursor();
    if (formattedMode_) {
      QTextCharFormat c;
      // A point is 20 twips, so a height worth 240 twips becomes 12 points.
      c.setFontPointSize(FontHeightToTwips(static_cast<std::int16_t>(h)) / 20.0);
      selection.mergeCharFormat(c);
      rich_->mergeCurrentCharFormat(c);
    }
    if (!formattedMode_ || selection.hasSelection())
      sheet_->settings.font.height = static_cast<std::int16_t>(h);
    ApplyPlainFont();
    setWindowModified(true);
  };
  connect(size_, &QComboBox::textActivated, this, sizeChanged);
  // Fires for each edit and also for setEditText, which is why UpdateFormatBar blocks the combo's
  // signals when it writes the size.
  connect(size_, &QComboBox::editTextChanged, this, sizeChanged);
  connect(style_, &QComboBox::activated, this, [this](int index) {
    const int data = style_->itemData(index).toInt();
    const std::vector<NamedTextStyle>& styles = TextStyles();
    if (data < 0 || data >= static_cast<int>(styles.size())) return;
    // A named style replaces the whole font description, colour included, so textColour_ has to
    // follow. The fill colour is not part of it and stays.
    sheet_->settings.font = styles[static_cast<std::size_t>(data)].font;
    textColour_ = sheet_->settings.font.colour;
    ApplyPlainFont();
    UpdateFormatBar();
    setWindowModified(true);
  });
  ApplyPlainFont();
  PaintColourButtons();
  UpdateFormatBar();
  plain_->setFocus();
  return true;
}

// Brings the bar in line with the current state: the settings' font in plain mode, the character
// format at the cursor for the effects in formatted mode. It does nothing while switching_ is set,
// because the rich editor sends its signals while the text is being moved and the mode is still
// the old one.
void CTextPage::UpdateFormatBar() {
  if (switching_ || !bar_) return;
  const TextSettings& s = sheet_->settings;
  plain_->setVisible(!formattedMode_);
  rich_->setVisible(formattedMode_);
  const QTextCharFormat selection = rich_->textCursor().charFormat();
  // setChecked does not emit triggered, so this loop cannot run OnCommand. It also corrects the
  // check mark that Qt flips by itself on a click.
  for (const StyleButton& b : kStyleButtons) {
    QAction* a = bar_->findChild<QAction*>(Id(b.command));
    if (!a) continue;
    if (!formattedMode_) {
      // A style of 6 checks Bold (4) and Italic (2) and leaves Underline (1) and Strike-out (8)
      // clear.
      a->setChecked(b.bit && (s.font.style & b.bit));
      // Superscript and subscript need formatted text.
      if (!b.bit) a->setEnabled(false);
      continue;
    }
    a->setEnabled(true);
    switch (b.command) {
      case kCmdFontBold:
        a->setChecked(selection.fontWeight() >= QFont::Bold);
        break;
      case kCmdFontItalic:
        a->setChecked(selection.fontItalic());
        break;
      case kCmdFontUnderline:
        a->setChecked(selection.fontUnderline());
        break;
      case kCmdFontStrikeOut:
        a->setChecked(selection.fontStrikeOut());
        break;
      case kCmdFontSuperscript:
        a->setChecked(selection.verticalAlignment() == QTextCharFormat::AlignSuperScript);
        break;
      default:
        a->setChecked(selection.verticalAlignment() == QTextCharFormat::AlignSubScript);
        break;
    }
  }
  if (QAction* a = bar_->findChild<QAction*>(Id(kCmdFontHighlight))) a->setEnabled(formattedMode_);
  // The command builder builds commands of grid texts, never of flags.
  if (QAction* a = bar_->findChild<QAction*>(Id(kCmdBuildCommand)))
    a->setEnabled(TemplateId() == kTextPageTemplate && !s.flagMarker && sheet_->buildCommand);
  // The face by its exact name; one the system lacks is shown all the same.
  const QString faceName = QString::fromStdString(FontFaceName(s.font.face));
  int at = face_->findText(faceName, Qt::MatchExactly);
  // The missing face is put at the top and stays in the list, so the next update finds it there.
  if (at < 0 && !faceName.isEmpty()) {
    face_->insertItem(0, faceName);
    at = 0;
  }
  if (at >= 0 && face_->currentIndex() != at) {
    const QSignalBlocker hold(face_);
    face_->setCurrentIndex(at);
  }
  // Height 0 stands for the program's default height. A negative height is shown in points, a
  // positive one as the plain number.
  const int height = s.font.height ? s.font.height : ProgramDefaultFontHeight();
  const QString points =
      height < 0 ? QString::fromStdString(FontPointsText(height, pixelsPerInch_)) : QString::number(height);
  if (size_->currentText() != points) {
    // Without the block, setEditText would run sizeChanged, which would store the height again and
    // mark the page as modified though the user typed nothing.
    const QSignalBlocker hold(size_);
    size_->setEditText(points);
  }
  // Moving the combo from code does not emit activated, so showing the matching style does not
  // apply it.
  style_->setCurrentIndex(SelectMatchingStyle(FillStyleNameCombo(), s.font));
}

// Shows the settings' font and colours in the plain editor. It must run after a change to the font
// or the fill, also in formatted mode, so that the hidden editor is right when it comes back.
void CTextPage::ApplyPlainFont() {
  FontDesc font = sheet_->settings.font;
  // Works on a copy: bits 0x70 are dropped for display and stay in the settings. A style of 0x75
  // shows as 0x05, bold and underlined.
  font.style &= 0x8F;
  LogFont log;
  font.ToLogFont(&log);
  plain_->setFont(ToQFont(log, pixelsPerInch_));
  plain_->setContentsMargins(0, 0, 0, 0);
  // Text in the font's colour; a fill colour other than "none" is the
  // editor's background, else it keeps the system's.
  QPalette p = plain_->palette();
  p.setColor(QPalette::Text, ToQColor(sheet_->settings.font.colour));
  // The page's own palette gives the system colour. The editor's palette may still hold the fill
  // set by an earlier call, so "none" could not return to the system's through it.
  p.setColor(QPalette::Base, sheet_->settings.fillColour == kTextColourNone
                                 ? palette().color(QPalette::Base)
                                 : ToQColor(sheet_->settings.fillColour));
  plain_->setPalette(p);
}

// The colour now shown under a bar button, which is also where the colour popup starts. A command
// other than the two named ones is taken as the highlight.
std::uint32_t CTextPage::BarColour(int command) const {
  switch (command) {
    case kCmdFontColour:
      return textColour_;
    case kCmdFontBackColour:
      return fillColour_;
    default:
      return highlightColour_;
  }
}

void CTextPage::PaintColourButtons() {
  // A bar under each colour button: 17 x 4 in the text colour; 16 x 3 in
  // the fill and highlight colours, or a light grey outline for "none".
  for (int command : {kCmdFontColour, kCmdFontBackColour, kCmdFontHighlight}) {
    QAction* a = bar_->findChild<QAction*>(Id(command));
    if (!a) continue;
    QPixmap icon(18, 16);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 18, 11), Qt::AlignCenter,
               command == kCmdFontColour ? QStringLiteral("A") : QString());
    const std::uint32_t c = BarColour(command);
    if (command == kCmdFontColour) {
      p.fillRect(QRect(0, 12, 17, 4), ToQColor(c));
    } else if (c == kTextColourNone) {
      p.setPen(QColor(0xC0, 0xC0, 0xC0));
      // A one-pixel pen covers one pixel more than the rectangle each way, so 15 x 2 outlines the
      // same 16 x 3 area that a real colour fills.
      p.drawRect(QRect(0, 12, 15, 2));
    } else {
      p.fillRect(QRect(0, 12, 16, 3), ToQColor(c));
    }
    // Painting must end before the pixmap is copied into the icon.
    p.end();
    a->setIcon(QIcon(icon));
  }
}

// Builds the symbol menu from the rows: a null row goes back to the top menu, a row starting with
// '&' opens a submenu, another row is a symbol. The caller deletes the menu, which takes its
// submenus and actions along.
QMenu* CTextPage::BuildSymbolMenu() {
  auto* menu = new QMenu(this);
  QMenu* current = menu;
  int items = 0;
  const char* const* rows = SymbolMenuRows();
  for (int i = 0; i < kSymbolRows; ++i) {
    const char* row = rows[i];
    if (!row) {
      current = menu;
      continue;
    }
    if (row[0] == '&') {
      current = menu->addMenu(QString::fromLatin1(row));
      items = 0;
      continue;
    }
    // A submenu breaks into columns at its 13th, 25th, 37th and 49th item.
    if (SymbolStartsColumn(items)) current->addSeparator();
    QAction* a = current->addAction(FromProgram(row));
    // The command counts header and null rows too, so the symbol in row 5 is kFirstSymbolCommand +
    // 5. Leaving those rows out of the count would shift the symbols after them.
    a->setData(kFirstSymbolCommand + i);
    a->setObjectName(Id(kFirstSymbolCommand + i));
    const int command = kFirstSymbolCommand + i;
    connect(a, &QAction::triggered, this, [this, command] { InsertSymbol(command); });
    ++items;
  }
  return menu;
}

void CTextPage::FocusEditor() {
  if (formattedMode_ && rich_)
    rich_->setFocus();
  else if (plain_)
    plain_->setFocus();
}

// Flips one effect of the selection. The present state is the format at the cursor, so a selection
// of mixed formats becomes uniform, all set or all cleared. change carries just the one property,
// and merging it leaves face, size and colours as they are.
void CTextPage::ToggleRichEffect(int command) {
  QTextCursor cursor = rich_->textCursor();
  const QTextCharFormat now = cursor.charFormat();
  QTextCharFormat change;
  // Set unless the selection already has it.
  switch (command) {
    case kCmdFontBold:
      change.setFontWeight(now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
      break;
    case kCmdFontItalic:
      change.setFontItalic(!now.fontItalic());
      break;
    case kCmdFontUnderline:
      change.setFontUnderline(!now.fontUnderline());
      break;
    case kCmdFontStrikeOut:
      change.setFontStrikeOut(!now.fontStrikeOut());
      break;
    default: {
      const auto wanted = command == kCmdFontSuperscript ? QTextCharFormat::AlignSuperScript
                                                         : QTextCharFormat::AlignSubScript;
      // Superscript and subscript share the vertical alignment, so setting one takes the other
      // away; choosing the one already set returns to normal.
      change.setVerticalAlignment(now.verticalAlignment() == wanted ? QTextCharFormat::AlignNormal : wanted);
      break;
    }
  }
  cursor.mergeCharFormat(change);
  rich_->mergeCurrentCharFormat(change);
}

// Moves the text to the other editor and makes that one current. The text is copied first, then
// formattedMode_ flips, then the bar is updated. Going to plain loses the formatting of single
// characters, and what is left is one style for the whole text.
void CTextPage::OnSwitchEditor(bool formatted) {
  if (formatted == formattedMode_) return;
  TextSettings& s = sheet_->settings;
  // Holds UpdateFormatBar back while the editors are filled, since their signals arrive before
  // formattedMode_ has its new value.
  switching_ = true;
  setUpdatesEnabled(false);
  if (formatted) {
    // The plain text in the font, the text and highlight colours, on the
    // fill colour.
    rich_->setPlainText(plain_->toPlainText());
    rich_->SetFontDesc(s.font, textColour_, highlightColour_, s.fillColour, true);
    QTextCursor cursor = rich_->textCursor();
    // Drops the selection so that the next format command does not change text the user never
    // selected.
    cursor.clearSelection();
    rich_->setTextCursor(cursor);
  } else {
    // Each character votes on the plain font's effects.
    std::vector<std::uint8_t> styles;
    for (QTextBlock block = rich_->document()->begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat c = it.fragment().charFormat();
        const std::uint8_t bits =
            static_cast<std::uint8_t>((c.fontWeight() >= QFont::Bold ? 4 : 0) | (c.fontItalic() ? 2 : 0) |
                                      (c.fontUnderline() ? 1 : 0) | (c.fontStrikeOut() ? 8 : 0));
        // One entry for each character, so a long run outweighs a short one: three bold letters
        // and five italic ones add three 4s and five 2s.
        styles.insert(styles.end(), static_cast<std::size_t>(it.fragment().length()), bits);
      }
    s.font.style = VotePlainStyle(s.font.style, styles);
    plain_->setPlainText(rich_->toPlainText());
    // Plain text has a single text colour and a single background, so colours picked for parts of
    // the formatted text are given up for the object's own.
    textColour_ = s.font.colour;
    highlightColour_ = fillColour_ = s.fillColour;
  }
  formattedMode_ = formatted;
  // The switch can also come from RunCommandBuilder, where the check box was not clicked.
  // setChecked does not emit clicked, so this does not come back here.
  if (formatted_->isChecked() != formatted) formatted_->setChecked(formatted);
  ApplyPlainFont();
  PaintColourButtons();
  setUpdatesEnabled(true);
  // Must be cleared before UpdateFormatBar, which would otherwise return at once and leave the old
  // editor showing.
  switching_ = false;
  UpdateFormatBar();
  FocusEditor();
  setWindowModified(true);
}

// Puts the symbol at the cursor of the current editor, in place of a selection if there is one. A
// command without a symbol does nothing.
void CTextPage::InsertSymbol(int command) {
  const std::string symbol = SymbolOfCommand(command);
  if (symbol.empty()) return;
  if (formattedMode_)
    rich_->insertPlainText(FromProgram(symbol));
  else
    plain_->insertPlainText(FromProgram(symbol));
  FocusEditor();
  setWindowModified(true);
}

// Runs a bar command in stages: effects on the rich selection, effects on the plain font, colours
// and the formatted clipboard commands, then the rest. The early returns matter, because a command
// handled in one stage must not reach the next.
void CTextPage::OnCommand(int id) {
  TextSettings& s = sheet_->settings;
  // Relies on the six effect commands having consecutive numbers from Bold to Subscript; another
  // command numbered between them would be taken for an effect.
  if (formattedMode_ && id >= kCmdFontBold && id <= kCmdFontSubscript) {
    ToggleRichEffect(id);
    UpdateFormatBar();
    setWindowModified(true);
    return;
  }
  for (const StyleButton& b : kStyleButtons)
    if (b.command == id && b.bit) {
      // Italic on a bold font turns 4 into 6, and a second click gives 4 again.
      s.font.style ^= b.bit;
      ApplyPlainFont();
      UpdateFormatBar();
      setWindowModified(true);
      return;
    }
  switch (id) {
    case kCmdFontColour:
    case kCmdFontBackColour:
    case kCmdFontHighlight: {
      // The highlight belongs to selected characters, so it needs formatted text.
      if (!sheet_->choosePopupColour || (id == kCmdFontHighlight && !formattedMode_)) return;
      QPoint at = QCursor::pos();
      if (QWidget* button = bar_->widgetForAction(bar_->findChild<QAction*>(Id(id))))
        at = button->mapToGlobal(button->rect().bottomLeft());
      const std::optional<std::uint32_t> chosen = sheet_->choosePopupColour(
          BarColour(id), id == kCmdFontBackColour ? kColorPopupFillColour : kColorPopupTextColour, at);
      if (!chosen) return;
      QTextCharFormat change;
      bool clear = false;  // "none": the selection's automatic colour
      if (id == kCmdFontColour) {
        textColour_ = s.font.colour = *chosen;
        clear = *chosen == kTextColourNone;
        if (!clear) change.setForeground(ToQColor(*chosen));
      } else if (id == kCmdFontBackColour) {
        fillColour_ = s.fillColour = *chosen;
        // Plain text has one background, so the highlight follows the fill; OnSwitchEditor hands
        // both colours to the rich editor later.
        if (!formattedMode_) highlightColour_ = *chosen;
        rich_->SetBackground(*chosen);
      } else {
        highlightColour_ = *chosen;
        clear = *chosen == kTextColourNone;
        if (!clear) change.setBackground(ToQColor(*chosen));
      }
      // The fill is the background of the whole editor and is set above; the text and highlight
      // colours go to the selection alone.
      if (formattedMode_ && id != kCmdFontBackColour) {
        // Merging can add a colour but not take one away, so "none" has to clear the property from
        // the selection.
        if (clear)
          ClearSelectionColour(rich_->textCursor(), id == kCmdFontColour);
        else
          rich_->textCursor().mergeCharFormat(change);
      }
      ApplyPlainFont();
      PaintColourButtons();
      setWindowModified(true);
      return;
    }
    case kCmdCopyToList:
    case kCmdPasteFromList:
      if (formattedMode_) {
        // Paste means the newest list position here, the first entry, just as the plain branch
        // below takes entry 0.
        rich_->OnCommand(id == kCmdPasteFromList ? kCmdFirstListEntry : id);
        return;
      }
      break;
    default:
      break;
  }
  switch (id) {
    case kCmdCopyToList: {
      const QString selected = plain_->textCursor().selectedText();
      if (!selected.isEmpty()) TextEntryList().AddText(this, ToProgram(selected));
      return;
    }
    case kCmdPasteFromList: {
      const std::string entry = TextEntryList().NthText(0);
      if (!entry.empty()) plain_->insertPlainText(FromProgram(entry));
      return;
    }
    case kCmdBuildCommand:
      RunCommandBuilder();
      return;
    case kCmdInsertChar: {
      QMenu* menu = BuildSymbolMenu();
      QWidget* button = bar_->widgetForAction(bar_->findChild<QAction*>(Id(kCmdInsertChar)));
      const QPoint at =
          button ? button->mapToGlobal(button->rect().bottomLeft() - QPoint(1, 0)) : QCursor::pos();
      // exec waits until the menu closes, and a chosen symbol is inserted by its action. The menu
      // is built anew each time, so it is deleted here rather than kept until the page goes.
      menu->exec(at);
      delete menu;
      return;
    }
    default:
      return;
  }
}

// Hands the text as RTF to the sheet's buildCommand and puts the result back. The test repeats the
// one that enables the button, so a command that comes another way is refused too. If the builder
// returns false, the editors stay as they were.
void CTextPage::RunCommandBuilder() {
  const TextSettings& s = sheet_->settings;
  if (!sheet_->buildCommand || TemplateId() != kTextPageTemplate || s.flagMarker) return;
  std::string rtf;
  if (formattedMode_) {
    rtf = rich_->StreamOutRTF();
  } else {
    // The plain text as formatted text in the page's font and colours.
    CRichEdit2 work;
    if (work.CreateRTF(this) != 0) return;
    work.hide();
    // It carries the text as it is: no parenthesis colouring on change.
    work.blockSignals(true);
    work.setPlainText(plain_->toPlainText());
    work.SetFontDesc(s.font, textColour_, highlightColour_, s.fillColour, true);
    rtf = work.StreamOutRTF();
  }
  bool formatted = false;
  if (!sheet_->buildCommand(this, rtf, formatted)) return;
  if (formattedMode_ || formatted) {
    // Formatting the builder applied needs the rich editor.
    if (!formattedMode_) OnSwitchEditor(true);
    rich_->StreamInRTF(rtf);
  } else {
    RichText built;
    plain_->setPlainText(built.Load(rtf) ? FromProgram(built.Plain()) : QString());
  }
  UpdateFormatBar();
  FocusEditor();
  setWindowModified(true);
}

// Stores the controls into the shared settings and does not touch the circuit item; the sheet does
// that afterwards. The text is always kept in plain form, and the RTF beside it in formatted mode.
void CTextPage::OnOK() {
  TextSettings& s = sheet_->settings;
  std::string original, originalRtf;
  bool originalHasRtf = false;
  sheet_->OriginalTexts(&original, &originalRtf, &originalHasRtf);
  std::string text = ToProgram(formattedMode_ ? rich_->toPlainText() : plain_->toPlainText());
  std::string rtf = formattedMode_ ? rich_->StreamOutRTF() : std::string();
  // An emptied editor keeps the texts the object had.
  if (text.empty() || (formattedMode_ && rtf.empty())) {
    text = original;
    rtf = originalRtf;
  }
  // Lines as the grid text keeps them: CR LF; none at the end.
  std::string lines;
  // "a\nb\n" becomes "a\r\nb\r\n", and the loop after it cuts the end to give "a\r\nb". A line
  // feed that already has its carriage return does not get a second one.
  for (char c : text) {
    if (c == '\n' && (lines.empty() || lines.back() != '\r')) lines += '\r';
    lines += c;
  }
  while (!lines.empty() && (lines.back() == '\r' || lines.back() == '\n')) lines.pop_back();
  // In plain mode the RTF is dropped, even if an emptied editor just brought the original one
  // back.
  s.hasRtf = formattedMode_ && !rtf.empty();
  s.rtf = s.hasRtf ? rtf : std::string();
  s.text = lines;
  std::string angle = ToProgram(angle_->text());
  s.angle = NormalizeAngleText(angle);
  angle_->setText(FromProgram(angle));
  // These controls are hidden for a flag, whose settings keep the values they came with.
  if (!s.flagMarker) {
    StoreDelimiters(ToProgram(delimiters_->text()), s.delimiters);
    s.formula = formula_->isChecked() ? 1 : 0;
    s.pinIt = pinIt_->isChecked() ? 1 : 0;
    // Other text pages can be supplied through makeTextPage; with a different template the enabled
    // setting is left alone.
    if (TemplateId() == kTextPageTemplate) s.enabled = enable_->isChecked() ? 1 : 0;
  }
  s.justifyVertical = vertical_->currentData().toInt();
  s.justifyHorizontal = horizontal_->currentData().toInt();
  s.gridSnap = gridSnap_->isChecked() ? 1 : 0;
}

// ---- the colour page -----------------------------------------------------------

CTextColorPage::CTextColorPage(CTextSheet* sheet)
    : CPropertyPage2(kTextColorPageTemplate, "Color"), sheet_(sheet) {}

// colour_ is the page's working copy: a swatch, Other or None changes it and the label, and the
// sheet's border colour follows in OnOK.
bool CTextColorPage::OnInitDialog() {
  TextSettings& s = sheet_->settings;
  colour_ = s.borderColour;
  // A weight of 0 counts as 1, and the settings take the 1 as soon as the page is built.
  if (s.weight == 0) s.weight = 1;
  auto* grid = new QGridLayout(this);
  const Palette colours = ProgramPalette();
  auto* palette = new QGridLayout;
  palette->setSpacing(1);
  auto* chosen = new QLabel(this);
  chosen->setObjectName(QStringLiteral("chosen"));
  auto show = [this, chosen] {
    // The number is written as six hexadecimal digits, padded with zeros: 255 shows as #0000ff.
    chosen->setText(colour_ == kTextColourNone
                        ? QStringLiteral("Border: None")
                        : QStringLiteral("Border: #%1").arg(colour_, 6, 16, QLatin1Char('0')));
  };
  for (int i = 0; i < kPaletteSize; ++i) {
    auto* button = new QToolButton(this);
    button->setObjectName(Id(19800 + i));
    QPixmap swatch(12, 12);
    swatch.fill(ToQColor(colours[static_cast<std::size_t>(i)]));
    button->setIcon(QIcon(swatch));
    button->setFixedSize(16, 16);
    // Sixteen swatches to a row, so swatch 17 is in row 1, column 1.
    palette->addWidget(button, i / 16, i % 16);
    // Copied for the click handler, since the palette itself is gone when this method returns.
    const std::uint32_t c = colours[static_cast<std::size_t>(i)];
    connect(button, &QToolButton::clicked, this, [this, c, show] {
      colour_ = c;
      show();
      setWindowModified(true);
    });
  }
  auto* other = new QPushButton(QStringLiteral("Other..."), this);
  other->setObjectName(Id(kTextColourOtherButton));
  connect(other, &QPushButton::clicked, this, [this, show] {
    if (!sheet_->chooseColour) return;
    if (const std::optional<std::uint32_t> c =
            sheet_->chooseColour(colour_ == kTextColourNone ? 0 : colour_)) {
      colour_ = *c;
      show();
      setWindowModified(true);
    }
  });
  auto* none = new QPushButton(QStringLiteral("None"), this);
  none->setObjectName(Id(kTextColourNoneButton));
  connect(none, &QPushButton::clicked, this, [this, show] {
    colour_ = kTextColourNone;
    show();
    setWindowModified(true);
  });
  weight_ = new QComboBox(this);
  weight_->setObjectName(Id(kTextWeightCombo));
  for (int w = 1; w <= 10; ++w) weight_->addItem(QString::number(w), w);
  // Row n holds weight n + 1. A stored weight of 14 shows as 10, and OnOK then stores 10.
  weight_->setCurrentIndex(std::clamp(s.weight, 1, 10) - 1);
  grid->addLayout(palette, 0, 0, 1, 3);
  grid->addWidget(other, 1, 0);
  grid->addWidget(none, 1, 1);
  grid->addWidget(chosen, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Weight"), this), 2, 0);
  grid->addWidget(weight_, 2, 1);
  grid->setRowStretch(3, 1);
  show();
  return true;
}

void CTextColorPage::OnOK() {
  sheet_->settings.borderColour = colour_;
  sheet_->settings.weight = weight_->currentData().toInt();
}

// ---- the step page -----------------------------------------------------------

CStepPage::CStepPage() : CPropertyPage2(kStepPageTemplate, "Step") {}

bool CStepPage::OnInitDialog() {
  auto* grid = new QGridLayout(this);
  // The page opens on one column, step 5, one row, step 2, whatever the
  // stored values are.
  const struct {
    int id;
    const char* label;
    int shown;
  } fields[] = {{kStepColumns, "Columns", 1},
                {kStepXStep, "X Step", 5},
                {kStepRows, "Rows", 1},
                {kStepYStep, "Y Step", 2}};
  int row = 0;
  for (const auto& f : fields) {
    auto* edit = new QLineEdit(QString::number(f.shown), this);
    edit->setObjectName(Id(f.id));
    grid->addWidget(new QLabel(QString::fromLatin1(f.label), this), row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  grid->setRowStretch(row, 1);
  return true;
}

// Reads the four edits into steps without judging them; CGridTextSheet::OnOK checks the counts.
// Text that is not a whole number reads as 0.
void CStepPage::OnOK() {
  auto value = [this](int id) {
    const QLineEdit* e = findChild<QLineEdit*>(Id(id));
    return e ? e->text().trimmed().toLongLong() : 0;
  };
  auto counted = [](long long v) {
    // Counts are unsigned; a negative or huge count is refused as too many.
    return v < 0 || v > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<unsigned>(v);
  };
  // Held to a million either way so that it fits an int: 5000000 becomes 1000000.
  auto stepped = [](long long v) { return static_cast<int>(std::clamp(v, -1000000LL, 1000000LL)); };
  steps.columns = counted(value(kStepColumns));
  steps.rows = counted(value(kStepRows));
  steps.xStep = stepped(value(kStepXStep));
  steps.yStep = stepped(value(kStepYStep));
}

// ---- the sheets -----------------------------------------------------------

CTextSheet::CTextSheet(const std::string& caption, PointI* positionStore, QWidget* parent,
                       const std::function<CTextPage*(CTextSheet*)>& makeTextPage)
    : CPropertySheet2(caption, positionStore, parent, nullptr) {
  setSizeGripEnabled(true);
  // Room for the whole format bar.
  resize(860, 440);
  // The two choosers are replaceable members, so the pages ask for a colour without knowing the
  // dialog. An empty result means the user cancelled and the old colour stays.
  chooseColour = [this](std::uint32_t old) -> std::optional<std::uint32_t> {
    ColorValue colour = old;
    if (!ChooseCustomColor(this, &colour)) return std::nullopt;
    return colour;
  };
  choosePopupColour = [this](std::uint32_t old, int mode, QPoint at) -> std::optional<std::uint32_t> {
    ColorValue colour = old;
    if (!ShowLineEffectsPopup(this, &colour, mode, at)) return std::nullopt;
    return colour;
  };
  textPage_ = makeTextPage ? makeTextPage(this) : new CTextPage(this);
  colourPage_ = new CTextColorPage(this);
  // The order sets the page numbers: text 0, colour 1, and the step page, when there is one, 2.
  // CGridTextSheet::OnOK counts on that.
  AddPage(textPage_);
  AddPage(colourPage_);
}

void CTextSheet::showEvent(QShowEvent* event) {
  CPropertySheet2::showEvent(event);
  // The sheet opens ready for typing the text.
  QTimer::singleShot(0, this, [this] {
    // Runs from the event loop, after the show is done, so that the focus is not taken away again.
    // The editors exist only once the page is initialised.
    if (textPage_->Initialised()) textPage_->FocusEditor();
  });
}

// A plain sheet has no object behind it, so an emptied editor gives an empty text; a sheet over an
// item overrides this.
void CTextSheet::OriginalTexts(std::string* text, std::string* rtf, bool* hasRtf) const {
  text->clear();
  rtf->clear();
  *hasRtf = false;
}

// Opens over an existing text, or prepares a new one at x, y when adding. When adding, text_ is
// null whatever was passed in, which keeps ApplyChanges from touching an item.
CGridTextSheet::CGridTextSheet(QWidget* view, CCirDoc* document, GridTextItem* text, bool adding, int x,
                               int y, bool flag, int pane, int level)
    : CTextSheet(flag ? "Flag" : "Grid Text", flag ? &g_flagSheetPosition : &g_gridTextSheetPosition, view),
      document_(document),
      text_(adding ? nullptr : text),
      x_(x),
      y_(y),
      pane_(pane),
      level_(level) {
  // Done on both paths, since OriginalTexts reads the backup and the destructor frees it even when
  // nothing was copied in.
  backup_.InitStandAlone();
  this->adding = adding ? 1 : 0;
  if (!adding && text_) {
    ShowDidYouKnowTip(kGridTextTip, &Preferences().didYouKnow[kDidYouKnowGridText]);
    CopyGridTextContent(&backup_, *text_);
    LoadFromGridText(*text_, &settings);
    // Set after loading, so that the caller's choice of sheet decides and not the loaded value.
    settings.flagMarker = flag ? 1 : 0;
  } else {
    const CircuitPage* page = document_->circuit.GetCurrentPageOfView(pane);
    // Without a current page, the factory page settings supply the starting values.
    settings = NewTextSettings(page ? page->display : FactoryPageSettings(), flag);
    if (!flag) {
      stepPage_ = new CStepPage;
      AddPage(stepPage_);
    }
    // An add sheet opens on its first page and has no Apply.
    if (QPushButton* apply = Button(kSheetApplyId)) apply->hide();
  }
}

// The backup owns copies of the texts, so they are released with the sheet.
CGridTextSheet::~CGridTextSheet() { backup_.FreeStorage(); }

// Reads the backup and not the item, so after an Apply an emptied editor still goes back to the
// texts from when the sheet opened.
void CGridTextSheet::OriginalTexts(std::string* text, std::string* rtf, bool* hasRtf) const {
  *text = backup_.block.text ? backup_.block.text : "";
  *hasRtf = backup_.block.richText != nullptr;
  *rtf = backup_.block.richText ? backup_.block.richText : "";
}

void CGridTextSheet::OnOK() {
  // The counts are checked before the base class stores the pages and closes, so a refused array
  // leaves the sheet open on the step page. If that page was never shown there is nothing to
  // check, and AddTexts uses the default steps.
  if (adding && stepPage_ && stepPage_->Initialised()) {
    stepPage_->OnOK();
    if (!StepCountsValid(stepPage_->steps.rows, stepPage_->steps.columns)) {
      ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), kMsgBadTextArray);
      SetActivePage(2);
      return;
    }
  }
  CPropertySheet2::OnOK();
  // 1 is the accepted result; if the base class did not close the sheet with it, the item is left
  // alone. When adding, AddTexts does the placing.
  if (!adding && result() == 1) ApplyChanges();
}

void CGridTextSheet::OnApplyNow() {
  if (adding) return;
  // The pages must store into the settings first, because ApplyChanges passes on just what the
  // settings hold.
  CPropertySheet2::OnApplyNow();
  ApplyChanges();
}

void CGridTextSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  // While firstApply_ is still set, no change has reached the item and there is nothing to put
  // back.
  if (!adding && !firstApply_ && text_) {
    // Back to what the text was when the sheet opened; the undo step of
    // the first Apply stays the only one.
    LoadFromGridText(backup_, &settings);
    // If the text had no formatting when the sheet opened, RTF from the edits must not go back
    // onto it.
    if (!backup_.block.richText) settings.hasRtf = false, settings.rtf.clear();
    ApplyChanges();
  }
}

// Puts the settings on the item. firstApply_ goes along by address, so the first call can be told
// from later ones.
void CGridTextSheet::ApplyChanges() {
  if (!text_) return;
  ApplyGridTextChanges(*document_, text_, settings, &firstApply_);
}

// Places the new texts with the stored settings and belongs after the sheet was accepted. A flag
// has no step page, and a step page never opened has read no values, so both use the default
// steps.
int CGridTextSheet::AddTexts(const std::function<void(int* x, int* y)>& snap) {
  TextArraySteps steps = stepPage_ && stepPage_->Initialised() ? stepPage_->steps : TextArraySteps{};
  return AddGridTexts(*document_, settings, steps, x_, y_, pane_, level_, snap);
}

}  // namespace orvx
