// The About box of the demonstration menu: the program's name, version and
// edition.
#pragma once

#include <string>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

inline constexpr int kAboutTemplate = 17756;
inline constexpr int kAboutText = 101;

// "Orvane %s %s" with the version and the edition ("11.2.0.3 (64 bit)" and
// an empty edition on a 64-bit build).
std::string AboutText();

class CAboutDlg : public CDialog2 {
 public:
  explicit CAboutDlg(QWidget* parent) : CDialog2(kAboutTemplate, parent) {}

 protected:
  bool OnInitDialog() override;
};

// The About command: the box run modally.
void RunAboutDialog(QWidget* parent);

}  // namespace orvx
