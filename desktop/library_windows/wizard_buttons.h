// The button row at the foot of the library wizards: Back, Next, Finish
// and Cancel, right-aligned, each wired to the handler given.
#pragma once

#include <QBoxLayout>
#include <QPushButton>
#include <functional>

namespace orvx {

struct WizardButtons {
  QPushButton* back = nullptr;
  QPushButton* next = nullptr;
  QPushButton* finish = nullptr;
};

struct WizardHandlers {
  std::function<void()> back, next, finish, cancel;
};

inline WizardButtons AddWizardButtons(QBoxLayout* layout, QObject* owner, const WizardHandlers& on) {
  WizardButtons out;
  auto* row = new QHBoxLayout;
  out.back = new QPushButton("< Back");
  out.next = new QPushButton("Next >");
  out.finish = new QPushButton("Finish");
  auto* cancel = new QPushButton("Cancel");
  row->addStretch();
  for (QPushButton* b : {out.back, out.next, out.finish, cancel}) row->addWidget(b);
  layout->addLayout(row);
  QObject::connect(out.back, &QPushButton::clicked, owner, on.back);
  QObject::connect(out.next, &QPushButton::clicked, owner, on.next);
  QObject::connect(out.finish, &QPushButton::clicked, owner, on.finish);
  QObject::connect(cancel, &QPushButton::clicked, owner, on.cancel);
  return out;
}

}  // namespace orvx
