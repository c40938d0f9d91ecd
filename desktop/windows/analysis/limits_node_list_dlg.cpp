/*
 * Shows the node names of a circuit in a list and keeps the line the user picks. The constructor
 * stores the request, OnInitDialog builds the controls, and Fill asks NodeChooserLines for the
 * names of section_. With several sections a combo sets section_ and calls Fill again; with one
 * section section_ keeps its starting value. OnOK copies the current row into result_, which stays
 * empty after Cancel or with an empty list.
 */
#include "desktop/windows/analysis/limits_node_list_dlg.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "desktop/gui/anchor_layout.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/list_controls.h"

namespace orvx {
namespace {

// Where the dialog was last, while the program runs.
RectI g_rect{-1, -1, -1, -1};

// Disabled sections count here too, so a circuit with one enabled and one disabled section still
// gets the combo, holding just the top level. The constructor's template and OnInitDialog's layout
// both go by this test and must agree.
bool SeveralSections(const LimitsCircuitFacts& facts) { return facts.sections.size() > 1; }

}  // namespace

// The base class is initialised first, so SeveralSections reads facts before the last initialiser
// moves it away.
CNodeListDlg::CNodeListDlg(int kind, bool listFlag, int command, QWidget* owner, const ExprMenuNode* menu,
                           LimitsCircuitFacts facts)
    : CDialog2(SeveralSections(facts) ? kNodeListSections : kNodeListOneSection, owner, &g_rect),
      kind_(kind),
      listFlag_(listFlag),
      command_(command),
      menu_(menu),
      facts_(std::move(facts)) {}

std::string CNodeListDlg::Caption(int command, const ExprMenuNode* menu) {
  if (command == kNOutputField) return "Nodes";
  const ExprMenuNode* item = menu ? menu->Find(command) : nullptr;
  if (!item) return "Nodes";
  std::string text = item->text;
  // Everything from the first "..." on is dropped: "Node Voltages..." gives "Node Voltages".
  if (const std::size_t dots = text.find("..."); dots != std::string::npos) text.erase(dots);
  return text;
}

bool CNodeListDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(QString::fromStdString(Caption(command_, menu_)));
  const bool several = SeveralSections(facts_);
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    w->setObjectName(QString::number(id));
    w->setGeometry(UnitsToPixelsX(x), UnitsToPixelsY(y), UnitsToPixelsX(width), UnitsToPixelsY(height));
    w->show();
    return w;
  };
  int top = 7;
  if (several) {
    sections_ = new CComboBox2(this);
    place(sections_, kNodeListSectionCombo, 7, top, 120, 12);
    // The top level is section data 1, every further section its index + 1.
    sections_->addItem("Top Level Circuit", 1);
    // Skipped sections make combo rows and section indexes differ, hence the item data. With
    // section 1 disabled, section 2 sits in row 1 with data 3, and the handler below gets back 3 -
    // 1 = 2.
    for (std::size_t s = 1; s < facts_.sections.size(); ++s)
      if (facts_.sections[s].enabled)
        sections_->addItem(QString::fromStdString(facts_.sections[s].name), static_cast<int>(s) + 1);
    sections_->setCurrentIndex(0);
    // Set by hand because the combo's signal is connected further down; the Fill at the end then
    // lists the top level once.
    section_ = 0;
    top += 17;
  }
  list_ = new CListBox2(this);
  place(list_, kNodeListBox, 7, top, 120, 110);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  place(ok, kIdOk, 7, top + 115, 56, 14);
  place(cancel, kIdCancel, 71, top + 115, 56, 14);
  resize(UnitsToPixelsX(134), UnitsToPixelsY(top + 136));
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

  AnchorLayout& anchors = Anchors();
  anchors.SetOwner(this);
  if (sections_) anchors.AddControl(sections_, kAnchorStretchRight);
  anchors.AddControl(list_, kAnchorStretchRight | kAnchorStretchDown);
  anchors.AddControl(ok, kAnchorMoveDown);
  anchors.AddControl(cancel, kAnchorMoveDown);
  setMinimumSize(size());
  CreateGrip();
  anchors.Resize();
  // The starting rectangle of -1s has no width or height, so it fails this test and is not taken
  // for a remembered place.
  if (g_rect.right > g_rect.left && g_rect.bottom > g_rect.top) SetRectStore(&g_rect);

  if (sections_)
    connect(sections_, &QComboBox::currentIndexChanged, this, [this](int index) {
      // Qt reports index -1 when the combo has no current item, and there is no item data to read
      // then.
      if (index < 0) return;
      section_ = sections_->itemData(index).toInt() - 1;
      Fill();
    });
  Fill();
  return true;
}

void CNodeListDlg::Fill() {
  list_->clear();
  for (const std::string& line : NodeChooserLines(facts_, kind_, listFlag_, command_, section_))
    list_->addItem(QString::fromStdString(line));
  // With a current row from the start, OK gives a result even when the user has clicked nothing.
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void CNodeListDlg::OnOK() {
  if (QListWidgetItem* item = list_ ? list_->currentItem() : nullptr) result_ = item->text().toStdString();
  CDialog2::OnOK();
}

}  // namespace orvx
