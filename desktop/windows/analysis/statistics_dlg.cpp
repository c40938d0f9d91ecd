/*
 * Shows a set of statistics lines in a list and lets the user copy them all as one text. The
 * constructor takes the lines and builds the widgets, OnInitDialog fills the list, and both
 * buttons go through OnCommand, so a command sent by id acts like a click.
 */
#include "desktop/windows/analysis/statistics_dlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services/clipboard_text.h"
#include "desktop/gui/dialog_placement.h"
#include "shell/main_window/statistics_lines.h"

namespace orvx {

CStatisticsDlg::CStatisticsDlg(std::vector<std::string> lines, QWidget* owner)
    : CDialog2(DialogPositionRecord("Show")), lines_(std::move(lines)) {
  // Giving a Qt widget a parent normally turns it into a child drawn inside that parent; passing
  // the flags with Qt::Dialog keeps it a window of its own.
  if (owner) setParent(owner, windowFlags() | Qt::Dialog);
  setWindowTitle("Statistics");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kStatisticsList));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  auto* copy = new QPushButton("Copy", this);
  copy->setObjectName(QString::number(kStatisticsCopy));
  auto* close = new QPushButton("Close", this);
  close->setObjectName(QString::number(kStatisticsClose));
  row->addStretch(1);
  row->addWidget(copy);
  row->addWidget(close);
  layout->addLayout(row);
  connect(copy, &QPushButton::clicked, this, [this] { OnCommand(kStatisticsCopy); });
  connect(close, &QPushButton::clicked, this, [this] { OnCommand(kStatisticsClose); });
  resize(420, 320);
}

bool CStatisticsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  for (const std::string& line : lines_) list_->addItem(QString::fromStdString(line));
  return true;
}

bool CStatisticsDlg::OnCommand(int id) {
  switch (id) {
    case kStatisticsCopy: {
      // The text is built from the stored lines, so the list's selection plays no part.
      const std::string text = StatisticsClipboardText(lines_);
      CopyTextToClipboard(text.c_str(), text.size());
      return true;
    }
    case kStatisticsClose:
      EndDialog(kStatisticsClose);
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

}  // namespace orvx
