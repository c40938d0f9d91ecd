/*
 * Builds a one-line text from the version string and the pointer width, and shows it in a label of
 * a modal dialog.
 */
#include "desktop/windows/dialogs/about_dlg.h"

#include <QLabel>
#include <cstdio>

#include "core/version/program_version.h"

namespace orvx {

std::string AboutText() {
  const std::string version = std::string(kProgramVersion) + (sizeof(void*) == 8 ? " (64 bit)" : " (32 bit)");
  const char* edition = "";
  // snprintf cuts the line at 199 characters and still terminates it.
  char text[200];
  std::snprintf(text, sizeof text, "Orvane %s %s", version.c_str(), edition);
  return text;
}

bool CAboutDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (auto* label = Item<QLabel>(kAboutText)) label->setText(QString::fromStdString(AboutText()));
  return true;
}

void RunAboutDialog(QWidget* parent) {
  CAboutDlg dialog(parent);
  dialog.DoModal();
}

}  // namespace orvx
