/*
 * Lets the user edit the font of a printed text page and the program-wide header and footer. The
 * texts are decoded into the edits when the page opens and encoded back on OK, so what
 * TextPrintHeaderFooter() holds stays in its stored form with breaks as a backslash and "n".
 */
#include "desktop/windows/documents/text_print_sheet.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/windows/documents/text_print.h"

namespace orvx {

// Both forms of a break take two characters, so the length does not change.
std::string DecodeLineBreaks(const std::string& stored) {
  std::string out = stored;
  // In place: the backslash becomes CR and the "n" LF.
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == '\\' && out[i + 1] == 'n') {
      out[i] = '\r';
      out[i + 1] = '\n';
      ++i;
    }
  return out;
}

std::string EncodeLineBreaks(const std::string& edited) {
  std::string out;
  for (std::size_t i = 0; i < edited.size(); ++i) {
    // A break typed in the box is CR LF, or a lone LF or CR from the widget.
    if (edited[i] == '\r' || edited[i] == '\n') {
      out += "\\n";
      // Takes CR LF as one break; without this the LF would add a second, empty line.
      if (edited[i] == '\r' && i + 1 < edited.size() && edited[i + 1] == '\n') ++i;
    } else {
      out += edited[i];
    }
  }
  return out;
}

CTextHeaderPage::CTextHeaderPage() : CPropertyPage2(kTextHeaderPageTemplate, "Header/Footer") {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("&Header:", this));
  headerEdit_ = new QPlainTextEdit(this);
  headerEdit_->setObjectName(QString::number(kTextHeaderEdit));
  layout->addWidget(headerEdit_);
  layout->addWidget(new QLabel("&Footer:", this));
  footerEdit_ = new QPlainTextEdit(this);
  footerEdit_->setObjectName(QString::number(kTextFooterEdit));
  layout->addWidget(footerEdit_);
  layout->addWidget(
      new QLabel("$< left, $| centre, $> right; $page, $maxpage and the title-block fields.", this));
}

// An id that belongs to neither edit gives null.
QPlainTextEdit* CTextHeaderPage::Edit(int id) const {
  return id == kTextHeaderEdit ? headerEdit_ : id == kTextFooterEdit ? footerEdit_ : nullptr;
}

bool CTextHeaderPage::OnInitDialog() {
  header = DecodeLineBreaks(TextPrintHeaderFooter().header);
  footer = DecodeLineBreaks(TextPrintHeaderFooter().footer);
  headerEdit_->setPlainText(QString::fromLatin1(header.c_str()));
  footerEdit_->setPlainText(QString::fromLatin1(footer.c_str()));
  return true;
}

void CTextHeaderPage::OnOK() {
  // The edits are empty until OnInitDialog fills them. Storing from a page that was never set up
  // would wipe the header and footer.
  if (!Initialised()) return;
  header = headerEdit_->toPlainText().toLatin1().toStdString();
  footer = footerEdit_->toPlainText().toLatin1().toStdString();
  // The change is program-wide and shows on the next sheet printed from any text page.
  TextPrintHeaderFooter().header = EncodeLineBreaks(header);
  TextPrintHeaderFooter().footer = EncodeLineBreaks(footer);
}

CTextPrintSheet::CTextPrintSheet(QWidget* parent, FontDesc* font, unsigned fontOptions)
    : CPropertySheet2("Properties", nullptr, parent, nullptr) {
  font_ = new CFontPage(kFontPageTemplate, true);
  font_->SetFontRecord(font, fontOptions);
  AddPage(font_);
  header_ = new CTextHeaderPage();
  AddPage(header_);
  if (QPushButton* apply = Button(kSheetApplyId)) apply->hide();
}

}  // namespace orvx
