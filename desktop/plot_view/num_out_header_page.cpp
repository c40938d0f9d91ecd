/*
 * Builds a property page that edits the header texts and delimiter in a document's numeric output
 * settings, and shows how the header will print. Initialisation copies the current values for
 * Cancel, creates the widgets and names them by control id, and the handlers then find them by
 * those names. A text change redraws the preview from the edit boxes, while a separator change
 * writes straight into the document. OK therefore has just the texts to store, and Cancel writes
 * back the copies unless the sheet was accepted.
 */
#include "desktop/plot_view/num_out_header_page.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cstdio>

#include "engine/analysis/documents/page_header.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "desktop/plot_view/plot_sheet.h"

namespace orvx {

namespace {

// The decimal form of a control id serves as the widget's object name, so a findChild lookup works
// only after setObjectName was given the same id.
QString Id(int id) { return QString::number(id); }

// One row per radio button. A separator of 0 marks the row whose character comes from the edit
// box.
struct SeparatorChoice {
  int id;
  char separator;
  const char* text;
};
const SeparatorChoice kSeparators[] = {{kSeparatorTab, '\t', "Tab"},
                                       {kSeparatorSemicolon, ';', ";"},
                                       {kSeparatorComma, ',', ","},
                                       {kSeparatorSpace, ' ', "Space"},
                                       {kSeparatorOther, 0, "Other"}};

// The macro help: a macro, a tab and what it gives; the left column then
// the right one.
const char* const kMacroLeft[4] = {"$NAME\tcircuit name", "$NAMEEXT\tcircuit name and extension",
                                   "$PATH\tcircuit path", "$ANALYSIS\tanalysis name"};
const char* const kMacroRight[4] = {"$DATE\tdate", "$TIME\ttime", "$USER\tuser name",
                                    "$COMPANY\tcompany name"};

// Index 0 is the left text, 1 the center and any other value the right one, the same order as
// kNumOutHeaderEdits and saved_.
std::string* HeaderTexts(NumericOutputSettings& s, int i) {
  return i == 0 ? &s.headerLeft : i == 1 ? &s.headerCenter : &s.headerRight;
}

}  // namespace

// The row with separator 0 fails the test in the loop, so that radio, like an unknown id, falls
// through to the edit box.
char SeparatorFromRadio(int radioId, const QLineEdit* other) {
  for (const SeparatorChoice& c : kSeparators)
    if (c.id == radioId && c.separator) return c.separator;
  const QString text = other ? other->text() : QString();
  return text.isEmpty() ? ' ' : text.at(0).toLatin1();
}

// A character without a radio of its own, such as '|', leaves id at the other radio and goes into
// the box. A tab matches the first row and leaves the box's text alone.
void ShowSeparatorRadio(QWidget* dialog, char separator, QLineEdit* other) {
  if (other) other->setMaxLength(1);
  int id = kSeparatorOther;
  for (const SeparatorChoice& c : kSeparators)
    if (c.separator && c.separator == separator) id = c.id;
  if (id == kSeparatorOther && other) {
    // Filling the box would otherwise emit textChanged, and the page would count as modified just
    // by being opened.
    const QSignalBlocker block(other);
    other->setText(QString(QChar::fromLatin1(separator)));
  }
  if (auto* radio = dialog->findChild<QRadioButton*>(Id(id))) radio->setChecked(true);
}

// At width 20, inner is 12 and a line "Amp" is padded to 12 characters between "*** " and " ***",
// 20 in all, so it ends level with the asterisk rows. A text that expands to nothing adds no line.
std::string HeaderPreviewText(const std::string (&texts)[3], CG2DDoc* document, int width) {
  const int inner = std::max(width - 8, 1);
  const std::string stars(static_cast<std::size_t>(std::max(width, 0)), '*');
  std::string out = stars + "\r\n";
  for (const std::string& text : texts) {
    const std::string expanded = ExpandHeaderText(text, document, false, inner);
    // The wrapped lines are parted by a backslash and "n", as a typed
    // line break is.
    std::size_t at = 0;
    while (at < expanded.size()) {
      std::size_t end = expanded.find("\\n", at);
      if (end == std::string::npos) end = expanded.size();
      const std::string line = expanded.substr(at, end - at);
      // The padded field is as long as the longer of inner and the line, and the frame adds 8
      // characters and a terminator, so 16 spare bytes are enough. The format pads but does not
      // cut, so a longer line would stick out of the box.
      std::string boxed(line.size() + static_cast<std::size_t>(inner) + 16, '\0');
      const int n = std::snprintf(boxed.data(), boxed.size(), "*** %-*s ***", inner, line.c_str());
      boxed.resize(static_cast<std::size_t>(std::max(n, 0)));
      out += boxed + "\r\n";
      // Steps over the two characters of the break. After the last line this lands beyond the end,
      // which stops the loop.
      at = end + 2;
    }
  }
  return out + stars + "\r\n";
}

CG2DNumOutHeaderPage::CG2DNumOutHeaderPage(CG2DPropSheet* sheet)
    : CPropertyPage2(kNumOutHeaderTemplate, "Numeric Output Header"), sheet_(sheet) {}

QLineEdit* CG2DNumOutHeaderPage::Edit(int id) const { return findChild<QLineEdit*>(Id(id)); }

int CG2DNumOutHeaderPage::LineWidth() const {
  CThread* context = doc_ ? GetDocThread(doc_->ownerDoc) : nullptr;
  return context ? NumericOutputWidth(*context) : 80;
}

// The opening values are saved before any widget can change them. Without a document the page is
// not built and the function returns false.
bool CG2DNumOutHeaderPage::OnInitDialog() {
  doc_ = sheet_ ? sheet_->Document() : nullptr;
  if (!doc_) return false;
  NumericOutputSettings& s = doc_->numericOut.settings;
  for (int i = 0; i < 3; ++i) saved_[i] = *HeaderTexts(s, i);
  savedSeparator_ = s.delimiter;
  auto* grid = new QGridLayout(this);
  const char* lineTexts[3] = {"Left", "Center", "Right"};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(lineTexts[i]), this), i, 0);
    // The text is given in the constructor, before textChanged is connected, so filling the box
    // neither marks the page modified nor draws a preview.
    auto* edit = new QLineEdit(QString::fromStdString(saved_[i]), this);
    edit->setObjectName(Id(kNumOutHeaderEdits[i]));
    grid->addWidget(edit, i, 1, 1, 6);
    connect(edit, &QLineEdit::textChanged, this, [this] { OnHeaderChanged(); });
  }
  grid->addWidget(new QLabel(QStringLiteral("Separator"), this), 3, 0);
  auto* group = new QButtonGroup(this);
  int column = 1;
  for (const SeparatorChoice& c : kSeparators) {
    auto* radio = new QRadioButton(QString::fromLatin1(c.text), this);
    radio->setObjectName(Id(c.id));
    group->addButton(radio, c.id);
    grid->addWidget(radio, 3, column++);
    const int id = c.id;
    // The clicked signal comes from the user and not from setChecked, so checking a radio in code
    // does not reach OnSeparatorRadio this way.
    connect(radio, &QRadioButton::clicked, this, [this, id] { OnSeparatorRadio(id); });
  }
  auto* other = new QLineEdit(this);
  other->setObjectName(Id(kSeparatorOtherEdit));
  grid->addWidget(other, 3, column);
  connect(other, &QLineEdit::textChanged, this, [this] {
    setWindowModified(true);
    OnOtherSeparator();
  });
  help_ = new QPlainTextEdit(this);
  help_->setObjectName(Id(kNumOutMacroHelp));
  help_->setReadOnly(true);
  grid->addWidget(help_, 4, 0, 1, 7);
  preview_ = new QPlainTextEdit(this);
  preview_->setObjectName(Id(kNumOutHeaderPreview));
  preview_->setReadOnly(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // pointSizeF is not positive for a font sized in pixels; the fixed font then keeps its own size.
  fixed.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : fixed.pointSizeF());
  preview_->setFont(fixed);
  grid->addWidget(preview_, 5, 0, 1, 7);
  ShowSeparatorRadio(this, s.delimiter, other);
  ShowMacroHelp();
  UpdatePreview();
  return true;
}

// Lays out four columns with tab stops measured in the help box's font. With w = 60 and a widest
// left description of 150, m is 164 and the stops are 74, 238 and 312: left description, right
// macro, right description. The right descriptions come last, so their width is not needed.
void CG2DNumOutHeaderPage::ShowMacroHelp() {
  const QFontMetrics metrics(help_->font());
  const int w = metrics.horizontalAdvance(QStringLiteral("$NAMEEXT "));
  int widest = 0;
  for (const char* entry : kMacroLeft) {
    const QString text = QString::fromLatin1(entry);
    widest = std::max(widest, metrics.horizontalAdvance(text.section('\t', 1)));
  }
  const int m = widest + 14;
  QTextOption option = help_->document()->defaultTextOption();
  QList<QTextOption::Tab> tabs;
  for (int stop : {w + 14, w + m + 14, m + 2 * w + 28})
    tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
  option.setTabs(tabs);
  help_->document()->setDefaultTextOption(option);
  QString text;
  for (int i = 0; i < 4; ++i) {
    if (i) text += '\n';
    text += QString::fromLatin1(kMacroLeft[i]) + '\t' + QString::fromLatin1(kMacroRight[i]);
  }
  help_->setPlainText(text);
}

// Reads the edit boxes and not the document, which gets the texts on OK. It needs the three edits
// to exist, and does nothing until the preview box does.
void CG2DNumOutHeaderPage::UpdatePreview() {
  if (!preview_) return;
  std::string texts[3];
  for (int i = 0; i < 3; ++i) texts[i] = Edit(kNumOutHeaderEdits[i])->text().toStdString();
  preview_->setPlainText(QString::fromStdString(HeaderPreviewText(texts, doc_, LineWidth())));
}

void CG2DNumOutHeaderPage::OnHeaderChanged() {
  setWindowModified(true);
  UpdatePreview();
}

// The page is marked modified only when the character really changes, so clicking the current
// radio again has no effect.
void CG2DNumOutHeaderPage::OnSeparatorRadio(int id) {
  const char separator = SeparatorFromRadio(id, Edit(kSeparatorOtherEdit));
  char& stored = doc_->numericOut.settings.delimiter;
  if (separator != stored) setWindowModified(true);
  stored = separator;
}

// Typing in the box also selects its radio. Clearing the box stores a space, so the next opening
// shows the Space radio instead.
void CG2DNumOutHeaderPage::OnOtherSeparator() {
  if (auto* radio = findChild<QRadioButton*>(Id(kSeparatorOther))) radio->setChecked(true);
  OnSeparatorRadio(kSeparatorOther);
}

void CG2DNumOutHeaderPage::OnOK() {
  NumericOutputSettings& s = doc_->numericOut.settings;
  for (int i = 0; i < 3; ++i) *HeaderTexts(s, i) = Edit(kNumOutHeaderEdits[i])->text().toStdString();
}

// The copies date from the opening, so values stored by an earlier OnOK are undone too, as long as
// the sheet does not count as accepted.
void CG2DNumOutHeaderPage::OnCancel() {
  if (!doc_ || (sheet_ && sheet_->Accepted())) return;
  NumericOutputSettings& s = doc_->numericOut.settings;
  for (int i = 0; i < 3; ++i) *HeaderTexts(s, i) = saved_[i];
  s.delimiter = savedSeparator_;
}

}  // namespace orvx
