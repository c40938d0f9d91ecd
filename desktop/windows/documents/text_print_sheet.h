// The properties of a printed Text or Info page: its font, and the
// program-wide header and footer every printed sheet carries.
#pragma once

#include <string>

#include "desktop/gui/font_page.h"
#include "desktop/gui/property_sheet2.h"

class QPlainTextEdit;

namespace orvx {

inline constexpr int kTextHeaderPageTemplate = 459;
inline constexpr int kTextHeaderEdit = 116;
inline constexpr int kTextFooterEdit = 118;
// The font page's options for a printed text page.
inline constexpr unsigned kTextPrintFontOptions = 17409;

// A stored header or footer (line breaks as backslash-n) for an edit box,
// and back.
std::string DecodeLineBreaks(const std::string& stored);
std::string EncodeLineBreaks(const std::string& edited);

// The header and footer page: two edits, the stored texts shown with their
// line breaks; OK stores them again.
class CTextHeaderPage : public CPropertyPage2 {
 public:
  CTextHeaderPage();
  std::string header, footer;  // as the edits show them (CR LF breaks)
  QPlainTextEdit* Edit(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  QPlainTextEdit* headerEdit_ = nullptr;
  QPlainTextEdit* footerEdit_ = nullptr;
};

class CTextPrintSheet : public CPropertySheet2 {
 public:
  CTextPrintSheet(QWidget* parent, FontDesc* font, unsigned fontOptions);
  CFontPage* FontPage() const { return font_; }
  CTextHeaderPage* HeaderPage() const { return header_; }

 private:
  CFontPage* font_;
  CTextHeaderPage* header_;
};

}  // namespace orvx
