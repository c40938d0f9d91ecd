// The engine's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/files/file_system.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "plots/workbook/excel_workbook.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/textwindow/open_text_document.h"
#include "shell/documents/schematic_run.h"
#include "shell/settings/settings_file.h"
// clang-format off
#include "desktop/windows/tools/bill_of_materials_dlg.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/view_host.h"
#include "desktop/windows/documents/document_window_service.h"
// clang-format on

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace orvx {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Takes whatever GetDlgItem returns: qobject_cast yields null for a null pointer or a widget that
// is no button, so a control missing from the template reads as off.
bool Checked(QWidget* w) {
  auto* b = qobject_cast<QAbstractButton*>(w);
  return b && b->isChecked();
}
void SetChecked(QWidget* w, bool on) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(on);
}

// The numbers of a column order text: items split at commas and blanks.
std::vector<std::string> SplitAtCommasAndBlanks(const std::string& text) {
  // Empty items are dropped, so runs of separators count as one: "3, 1,,2" gives "3", "1" and "2",
  // and a text of blanks gives an empty list.
  std::vector<std::string> items;
  std::string item;
  for (char ch : text) {
    if (ch == ',' || ch == ' ' || ch == '\t') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += ch;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

bool IsDecimal(const std::string& text) {
  // At most five digits pass, which keeps the later atoi within the range of int. The cast to
  // unsigned char is needed because isdigit is undefined for negative char values.
  return !text.empty() && text.size() < 6 && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

}  // namespace

bool IsBillOfMaterialsEnabled(bool analysisRunning, const std::string& documentPath) {
  if (analysisRunning) return false;
  const std::size_t dot = documentPath.find_last_of('.');
  const std::size_t slash = documentPath.find_last_of('/');
  // A dot before the last slash belongs to a folder name, not to an extension: "/a.b/list" has its
  // dot at 2 and its slash at 4 and stays enabled, while "/a/list.bom" goes on to the comparison
  // and is refused.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
  return strcasecmp(documentPath.c_str() + dot, ".BOM") != 0;
}

// ------------------------------------------------------------------ dialog

CBillOfMaterialsDlg::CBillOfMaterialsDlg(QWidget* parent, CThread& context, BomSettings& settings,
                                         const std::string& circuitPath, BomBuildHooks hooks)
    : CDialog2(kBomDialogTemplate, parent),
      context_(context),
      settings_(settings),
      hooks_(std::move(hooks)),
      circuitPath_(circuitPath) {
  list.circuitPath = circuitPath;
  // 259 characters is also the limit set on the output edit and applied in Browse, so the path
  // means the same wherever it came from.
  list.outputPath = DefaultBomPath(circuitPath).substr(0, 259);
}

CBillOfMaterialsDlg::~CBillOfMaterialsDlg() = default;

void CBillOfMaterialsDlg::SaveSettings() {
  // The settings are edited in place while the dialog is open, so this copy has to be taken before
  // DoModal: OnInitDialog already changes them through UpdateFromControls.
  std::copy(std::begin(settings_.columns), std::end(settings_.columns), savedColumns_);
  std::copy(std::begin(settings_.order), std::end(settings_.order), savedOrder_);
  savedExpand_ = settings_.expand;
  savedSort_ = settings_.sortColumn;
  savedDelimiter_ = settings_.delimiter;
  for (int u = 0; u < kBomUserColumns; ++u) savedUser_[u] = settings_.userAttribute[u];
}

void CBillOfMaterialsDlg::RestoreSettings() {
  // Writes through the reference into the owner's settings. It touches the settings only, not the
  // controls, so it is meant for a dialog that has already closed.
  std::copy(std::begin(savedColumns_), std::end(savedColumns_), settings_.columns);
  std::copy(std::begin(savedOrder_), std::end(savedOrder_), settings_.order);
  settings_.expand = savedExpand_;
  settings_.sortColumn = savedSort_;
  settings_.delimiter = savedDelimiter_;
  for (int u = 0; u < kBomUserColumns; ++u) settings_.userAttribute[u] = savedUser_[u];
}

QWidget* CBillOfMaterialsDlg::ShowControl(int column) const {
  // Maps a column, not a slot, to the control that switches it on: a combo for a user column, a
  // check box for the others. The checks of columns 0 to 6 have the ids 1469 to 1475, and Parts
  // has its own id outside that run. The result can be null.
  if (IsBomUserColumn(column)) return GetDlgItem(kBomFirstUserCombo + column - kBomUser1);
  if (column == kBomParts) return GetDlgItem(kBomPartsShowCheck);
  return GetDlgItem(kBomFirstShowCheck + column);
}

bool CBillOfMaterialsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle("Bill of Materials");
  // Held until every control is filled, so that handlers and focus events do not write half-filled
  // controls back to the settings, and LayoutColumns does not build the list early.
  showing_ = true;
  if (auto* other = Item<QLineEdit>(kBomOtherEdit)) {
    other->setMaxLength(1);
    // Typing changes the delimiter at once but does not rebuild the list; the rebuild comes when
    // the edit loses the focus, in eventFilter. The signal textEdited is sent for the user's
    // typing only, not for setText.
    connect(other, &QLineEdit::textEdited, this, [this] {
      if (!showing_) SetDelimiterFromChoice(kBomDelimiterOther);
    });
    other->installEventFilter(this);
  }
  if (auto* out = Item<QLineEdit>(kBomOutputEdit)) {
    out->setMaxLength(259);
    out->setText(Q(list.outputPath));
    out->installEventFilter(this);
  }
  for (int p = 0; p < kBomColumnCount; ++p)
    if (auto* label = Item<QLabel>(kBomFirstNumberLabel + p)) {
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setAlignment(Qt::AlignCenter);
      // The Parts slot stays last: only the others can be dragged.
      if (p < kBomParts) label->setCursor(Qt::SizeHorCursor);
      label->installEventFilter(this);
    }
  for (int p = 0; p < kBomColumnCount; ++p)
    if (auto* header = Item<QPushButton>(kBomFirstHeader + p)) header->setToolTip("Format of the column");

  // The user columns offer the attributes of the listed parts.
  CollectBomParts(context_, settings_, list, hooks_);
  std::vector<std::string> names;
  for (const ComponentItem* part : list.parts)
    for (CNode* n = part->attributes.head; n; n = n->next) {
      // An attribute is offered only if it is neither the part name nor flagged as warning text,
      // and is not one that the part's own definition already declares. That declaration test
      // covers identities below 256.
      const auto* a = static_cast<const AttributeNode*>(n);
      if (a->identity == kAttrIdPart || (a->displayFlags & kAttrWarningText)) continue;
      if (part->definition && a->identity < 256 &&
          DefinitionHasAttribute(part->definition->type, static_cast<std::int64_t>(a->identity)))
        continue;
      const char* name = GetAttributeName(a->identity);
      if (!name || !*name) continue;
      // Names differing only in case count as one, and the first spelling met is the one offered.
      if (std::none_of(names.begin(), names.end(),
                       [&](const std::string& s) { return !strcasecmp(s.c_str(), name); }))
        names.emplace_back(name);
    }
  for (int u = 0; u < kBomUserColumns; ++u) {
    auto* combo = Item<QComboBox>(kBomFirstUserCombo + u);
    if (!combo) continue;
    combo->addItem(kBomNoAttribute);
    combo->addItem(kBomComponentMemo);
    for (const std::string& n : names) combo->addItem(Q(n));
    const std::string& current = settings_.userAttribute[u];
    // Index 0 is the "no attribute" entry, used for an empty name. MatchFixedString ignores case.
    // A stored name that no listed part carries any more is not found and is kept as edit text, so
    // opening the dialog does not lose it.
    const int found = current.empty() ? 0 : combo->findText(Q(current), Qt::MatchFixedString);
    if (found >= 0)
      combo->setCurrentIndex(found);
    else
      combo->setEditText(Q(current));
    const int column = kBomUser1 + u;
    connect(combo, &QComboBox::activated, this, [this, column](int) {
      if (!showing_) UserComboChanged(column);
    });
    combo->installEventFilter(this);
  }
  ShowValues();
  ShowColumnOrder();
  LayoutColumns();
  ShowDelimiterChoice();
  // From here on changes count. UpdateFromControls then settles the rules between the controls
  // once, and the list is built once if it is being viewed.
  showing_ = false;
  UpdateFromControls();
  if (settings_.viewReport) Build();
  return true;
}

void CBillOfMaterialsDlg::ShowValues() {
  // The earlier value is put back at the end instead of false, because OnInitDialog calls this
  // while its own filling is still under way.
  const bool was = showing_;
  showing_ = true;
  SetChecked(GetDlgItem(kBomExpand), settings_.expand);
  SetChecked(GetDlgItem(kBomExpandDefines), settings_.expandDefines);
  SetChecked(GetDlgItem(kBomViewReport), settings_.viewReport);
  SetChecked(GetDlgItem(kBomGroupParts), settings_.groupParts);
  for (int c = 0; c < kBomColumnCount; ++c) {
    if (IsBomUserColumn(c)) {
      if (auto* combo = qobject_cast<QComboBox*>(ShowControl(c))) {
        const std::string& name = settings_.userAttribute[c - kBomUser1];
        combo->setEditText(Q(name.empty() ? std::string(kBomNoAttribute) : name));
      }
    } else {
      SetChecked(ShowControl(c), settings_.columns[c].show);
    }
    // Parts has no sort radio, hence the bound. The setting holds the radio's control id, since
    // OnCommand stores the id as it comes, so kBomSortFirst and kBomFirstSortRadio have to stay
    // equal: id 1516 means column 2.
    if (c < kBomParts)
      SetChecked(GetDlgItem(kBomFirstSortRadio + c), settings_.sortColumn == kBomSortFirst + c);
  }
  showing_ = was;
}

void CBillOfMaterialsDlg::TakeValues() {
  // Copies the raw control values and nothing more. The order, sort column and delimiter are not
  // read here because their own handlers write them, and whether a user column is shown is derived
  // afterwards in UpdateFromControls.
  settings_.expand = Checked(GetDlgItem(kBomExpand));
  settings_.expandDefines = Checked(GetDlgItem(kBomExpandDefines));
  settings_.viewReport = Checked(GetDlgItem(kBomViewReport));
  settings_.groupParts = Checked(GetDlgItem(kBomGroupParts));
  for (int c = 0; c < kBomColumnCount; ++c) {
    if (IsBomUserColumn(c)) {
      if (auto* combo = qobject_cast<QComboBox*>(ShowControl(c)))
        settings_.userAttribute[c - kBomUser1] = combo->currentText().trimmed().toStdString();
    } else {
      settings_.columns[c].show = Checked(ShowControl(c));
    }
  }
  if (auto* out = Item<QLineEdit>(kBomOutputEdit)) list.outputPath = out->text().trimmed().toStdString();
}

void CBillOfMaterialsDlg::UpdateFromControls() {
  TakeValues();
  for (int u = 0; u < kBomUserColumns; ++u) {
    std::string& name = settings_.userAttribute[u];
    // The placeholder text becomes an empty name, and the name alone decides whether a user column
    // is shown. Code that wants to hide such a column must therefore clear its name, not just its
    // show flag.
    if (name == kBomNoAttribute) name.clear();
    settings_.columns[kBomUser1 + u].show = name.empty() ? 0 : 1;
  }
  for (int c = 0; c < kBomParts; ++c)
    if (QWidget* radio = GetDlgItem(kBomFirstSortRadio + c))
      radio->setEnabled(settings_.columns[c].show != 0);
  // If the sort column is out of range or has just been hidden, sorting moves to the first shown
  // column in slot order, not in column order. With no column shown the old value stays.
  const int sort = settings_.sortColumn - kBomSortFirst;
  if (sort < 0 || sort >= kBomParts || !settings_.columns[sort].show)
    for (int p = 0; p < kBomParts; ++p)
      if (settings_.columns[settings_.order[p]].show) {
        settings_.sortColumn = kBomSortFirst + settings_.order[p];
        break;
      }
  // The radios are set again one by one, because the sort column may have changed just above
  // without a click.
  for (int c = 0; c < kBomParts; ++c)
    SetChecked(GetDlgItem(kBomFirstSortRadio + c), settings_.sortColumn == kBomSortFirst + c);
}

void CBillOfMaterialsDlg::Refresh() {
  UpdateFromControls();
  if (settings_.viewReport) Build();
}

void CBillOfMaterialsDlg::Build() {
  // Each build is guarded on its own: the dialog's event loop runs the
  // window system's code, whose status flags are not the list's.
  MathGuardScope guard;
  BuildBillOfMaterials(context_, settings_, list, hooks_);
}

void CBillOfMaterialsDlg::LayoutColumns() {
  QWidget* out = GetDlgItem(kBomOutputEdit);
  // Slots run from the left edge of the output edit. Only horizontal positions and widths are
  // computed; heights and vertical positions stay as they are, so the method can be repeated after
  // each change of order or title.
  int left = out ? out->x() : 0;
  const int a = UnitsToPixelsX(5) - 1;
  for (int p = 0; p < kBomColumnCount; ++p) {
    const int c = settings_.order[p];
    QWidget* show = ShowControl(c);
    QWidget* label = GetDlgItem(kBomFirstNumberLabel + p);
    auto* header = Item<QPushButton>(kBomFirstHeader + p);
    // A column lacking one of its three controls takes no room, and the next slot moves up to its
    // place.
    if (!show || !label || !header) continue;
    std::string title = BomColumnTitle(settings_, c);
    if (IsBomUserColumn(c)) {
      if (auto* combo = qobject_cast<QComboBox*>(show)) title = combo->currentText().toStdString();
      // A user column without an attribute still needs a heading for its format button, so it is
      // called "User 1", "User 2" and so on.
      if (title.empty() || title == kBomNoAttribute) title = "User " + std::to_string(c - kBomUser1 + 1);
    }
    header->setText(Q(title));
    // A slot is as wide as its heading needs, so no heading is clipped
    // (a button's frame and margins beside the text).
    const int textWidth = header->fontMetrics().horizontalAdvance(Q(title)) + UnitsToPixelsX(6);
    // Worked example with a = 9, a control 60 wide and a text width of 90: w = max(60, 81) = 81,
    // the slot is 81 + 9 = 90 wide, the control is centred at left + 4 + 10, and the next slot
    // begins 94 further on.
    const int w = std::max(show->width(), textWidth - a);
    show->move(left + a / 2 + (w - show->width()) / 2, show->y());
    label->setGeometry(left, label->y(), w + a, label->height());
    // The header keeps its width or grows to fit its text, but is never wider than its slot.
    const int hw = std::max(std::min(header->width(), w + a), std::min(textWidth, w + a));
    header->setGeometry(left + (w + a - hw) / 2, header->y(), hw, header->height());
    // Labels and headers belong to slots, but a sort radio belongs to a column, so it has to
    // travel with the column's control.
    if (c < kBomParts)
      if (QWidget* radio = GetDlgItem(kBomFirstSortRadio + c)) radio->move(show->x(), radio->y());
    left += w + a + a / 2;
  }
  // The dialog grows to hold every slot.
  const int needed = left + UnitsToPixelsX(7);
  // The dialog is only widened here: when the columns get narrower again it keeps its size.
  if (width() < needed) setFixedSize(needed, height());
  update();
  // With the report in view, a change of order or title rebuilds the list from here, which
  // includes each swap during a drag. While controls are being filled the build is held back.
  if (settings_.viewReport && !showing_) Build();
}

void CBillOfMaterialsDlg::ShowColumnOrder() {
  // The text names slots counted from 1, not columns: if the column in the second of four slots is
  // hidden, the edit shows "1,3,4". Parts is left out because its slot cannot change.
  std::string text;
  for (int p = 0; p < kBomParts; ++p)
    if (settings_.columns[settings_.order[p]].show) {
      if (!text.empty()) text += ",";
      text += std::to_string(p + 1);
    }
  if (auto* edit = Item<QLineEdit>(kBomOrderEdit)) edit->setText(Q(text));
}

void CBillOfMaterialsDlg::ApplyColumnOrder() {
  auto* edit = Item<QLineEdit>(kBomOrderEdit);
  // The numbers refer to the slots as they stand now. For columns A B C D in order, "3,1" gives C
  // A B D: the named ones come first as typed, the rest follow in their old order and are hidden.
  // Empty text is accepted and hides every column before Parts.
  const std::vector<std::string> items = SplitAtCommasAndBlanks(edit ? edit->text().toStdString() : "");
  std::vector<int> chosen;
  bool bad = false;
  for (const std::string& item : items) {
    const int n = IsDecimal(item) ? std::atoi(item.c_str()) : 0;
    // One number that is out of range, repeated or unreadable rejects the whole text. Nothing has
    // been changed by then, and ShowColumnOrder at the end puts the valid text back in the edit.
    if (n < 1 || n > kBomParts || std::find(chosen.begin(), chosen.end(), n - 1) != chosen.end()) {
      bad = true;
      break;
    }
    chosen.push_back(n - 1);
  }
  if (bad) {
    BeepForMessage(0, 0);
  } else {
    // The new order is built in a separate array because chosen holds indexes into the old one;
    // writing straight into settings_.order would overwrite entries still to be read.
    int order[kBomParts];
    int k = 0;
    for (int slot : chosen) order[k++] = settings_.order[slot];
    for (int p = 0; p < kBomParts; ++p)
      if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) order[k++] = settings_.order[p];
    for (int p = 0; p < kBomParts; ++p) {
      settings_.order[p] = order[p];
      const bool named = p < static_cast<int>(chosen.size());
      settings_.columns[order[p]].show = named ? 1 : 0;
      // Clearing the flag is not enough for a user column, since UpdateFromControls derives it
      // from the combo's text. The placeholder goes through the combo and comes back as an empty
      // name.
      if (!named && IsBomUserColumn(order[p]))
        settings_.userAttribute[order[p] - kBomUser1] = kBomNoAttribute;
    }
    // The settings must reach the controls first: UpdateFromControls reads the controls back, and
    // in the other order it would undo the flags just set.
    ShowValues();
    UpdateFromControls();
    LayoutColumns();
  }
  ShowColumnOrder();
}

void CBillOfMaterialsDlg::ShowDelimiterChoice() {
  const char d = settings_.delimiter;
  // Any character without a radio of its own falls to Other, and only then does the edit show it.
  // A '|' selects Other with "|" in the edit, while ';' selects its radio and empties the edit.
  const int id = d == '\t'  ? 15505
                 : d == ';' ? 15506
                 : d == ',' ? 15507
                 : d == ' ' ? 15508
                            : kBomDelimiterOther;
  for (int r = 15505; r <= kBomDelimiterOther; ++r) SetChecked(GetDlgItem(r), r == id);
  if (auto* other = Item<QLineEdit>(kBomOtherEdit))
    other->setText(id == kBomDelimiterOther ? QString(QChar(d)) : "");
}

void CBillOfMaterialsDlg::SetDelimiterFromChoice(int id) {
  char d = ' ';
  switch (id) {
    case 15505:
      d = '\t';
      break;
    case 15506:
      d = ';';
      break;
    case 15507:
      d = ',';
      break;
    case 15508:
      d = ' ';
      break;
    default: {
      auto* other = Item<QLineEdit>(kBomOtherEdit);
      const std::string text = other ? other->text().toStdString() : "";
      // An empty Other edit means a blank as delimiter, though Other stays the checked radio. This
      // method neither reads the other controls nor rebuilds the list; callers that want that call
      // Refresh after it.
      d = text.empty() ? ' ' : text[0];
      id = kBomDelimiterOther;
    }
  }
  settings_.delimiter = d;
  for (int r = 15505; r <= kBomDelimiterOther; ++r) SetChecked(GetDlgItem(r), r == id);
}

void CBillOfMaterialsDlg::UserComboChanged(int column) {
  auto* combo = qobject_cast<QComboBox*>(ShowControl(column));
  if (combo) combo->setEditText(combo->currentText());
  // Refresh comes first because it sets the column's show flag from the new name, and the order
  // text is made from those flags.
  Refresh();
  ShowColumnOrder();
  LayoutColumns();
}

void CBillOfMaterialsDlg::Defaults() {
  SetBomDefaults(settings_, -1);
  for (int u = 0; u < kBomUserColumns; ++u)
    if (auto* combo = Item<QComboBox>(kBomFirstUserCombo + u))
      settings_.columns[kBomUser1 + u].width = BomUserColumnWidth(list, combo->currentText().toStdString());
  bool cost = false, power = false;
  for (const ComponentItem* part : list.parts) {
    // Unit and total cost are shown by default only if some part has a cost other than zero, and
    // power likewise. A lookup with find leaves the records as they are, where the index operator
    // would add an empty one for a part without a record.
    const auto it = list.records.find(part);
    if (it == list.records.end()) continue;
    cost = cost || it->second.unitCost != 0;
    power = power || it->second.unitPower != 0;
  }
  if (!cost) settings_.columns[kBomUnitCost].show = settings_.columns[kBomTotalCost].show = 0;
  if (!power) settings_.columns[kBomUnitPower].show = settings_.columns[kBomTotalPower].show = 0;
  ShowValues();
  ShowDelimiterChoice();
  UpdateFromControls();
  ShowColumnOrder();
  LayoutColumns();
}

void CBillOfMaterialsDlg::ExportWorkbook() {
  CMSExcel excel;
  if (excel.NewExcelBook(false, 1)) {
    excel.SetSheetName("BOM");
    // The workbook is a local object while the settings outlive this call, so the pointer is set
    // for this one build and cleared right after it. UpdateFromControls is used instead of
    // Refresh, which could build the text list as well.
    settings_.workbook = &excel;
    UpdateFromControls();
    Build();
    settings_.workbook = nullptr;
    if (!excel.errorText.empty()) ReportExcelError(excel.errorText);
  } else if (!excel.errorText.empty()) {
    ReportExcelError(excel.errorText);
  } else {
    ReportMessage(nullptr, 0, "E", kMsgExcelUnavailable);
  }
  excel.MakeVisible();
}

void CBillOfMaterialsDlg::Browse() {
  auto* out = Item<QLineEdit>(kBomOutputEdit);
  std::string path = out ? out->text().toStdString() : list.outputPath;
  // The typed path is taken over before the file dialog opens, so cancelling there keeps what the
  // user typed.
  list.outputPath = path;
  if (!SaveFileDialog(this, nullptr, path, kBomSaveAsFilter, "Save As", 1) || path.empty()) return;
  if (out) out->setText(Q(path.substr(0, 259)));
  list.outputPath = path.substr(0, 259);
  if (settings_.viewReport) Build();
}

void CBillOfMaterialsDlg::FormatColumn(int slot) {
  // The header buttons are numbered by slot, and the format belongs to the column now in that
  // slot, so it moves along when the columns are reordered.
  const int column = settings_.order[slot];
  std::string title = BomColumnTitle(settings_, column);
  if (IsBomUserColumn(column))
    if (auto* combo = qobject_cast<QComboBox*>(ShowControl(column)))
      title = combo->currentText().toStdString();
  CBOMFormatDlg format(this, settings_, column, title, list);
  // The format dialog works on the same settings, so OK leaves nothing to copy, and after Cancel
  // the list on screen still matches.
  if (format.DoModal() == kIdOk && settings_.viewReport) Build();
}

bool CBillOfMaterialsDlg::OnCommand(int id) {
  if (id == kBomExpand || id == kBomExpandDefines) {
    // Expansion changes which parts there are, not just how they are shown, so the collected parts
    // cannot be used again.
    list.valid = false;  // the circuit is collected again
    Refresh();
    return true;
  }
  // Ids 1469 to 1475 and the Parts check. User columns do not come this way: their combos report
  // through UserComboChanged.
  if ((id >= kBomFirstShowCheck && id <= kBomFirstShowCheck + 6) || id == kBomPartsShowCheck) {
    Refresh();
    ShowColumnOrder();
    return true;
  }
  if (id >= kBomFirstSortRadio && id < kBomFirstSortRadio + kBomParts) {
    settings_.sortColumn = id;
    Refresh();
    return true;
  }
  if (id == kBomUpdate || id == kBomGroupParts) {
    Refresh();
    return true;
  }
  if (id == kBomViewReport) {
    TakeValues();
    // Switching the report off closes its window and forgets the path. An empty path means that no
    // list window is open, which the Cancel handling relies on too.
    if (settings_.viewReport)
      Refresh();
    else if (!list.textWindowPath.empty() && hooks_.closeTextWindow) {
      hooks_.closeTextWindow(list.textWindowPath);
      list.textWindowPath.clear();
    }
    return true;
  }
  if (id >= kBomDelimiterTab && id <= kBomDelimiterOther) {
    SetDelimiterFromChoice(id);
    Refresh();
    return true;
  }
  if (id >= kBomFirstHeader && id < kBomFirstHeader + kBomColumnCount) {
    FormatColumn(id - kBomFirstHeader);
    return true;
  }
  switch (id) {
    case kBomBrowse:
      Browse();
      return true;
    case kBomApplyOrder:
      ApplyColumnOrder();
      return true;
    case kBomDefaults:
      Defaults();
      return true;
    case kBomSpreadsheet:
      ExportWorkbook();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CBillOfMaterialsDlg::OnOK() {
  // Reads the controls once more, since OK can come while an edit still holds text that no handler
  // has taken. The final build is left to the caller, after DoModal returns.
  TakeValues();
  UpdateFromControls();
  CDialog2::OnOK();
}

void CBillOfMaterialsDlg::MoveMarker(int x) {
  if (!marker_) return;
  // x is the pointer in dialog coordinates; subtracting the grab offset keeps the marker under the
  // spot where it was seized.
  marker_->move(x - dragOffset_, marker_->y());
  marker_->setText(QString::number(dragSlot_ + 1));
}

bool CBillOfMaterialsDlg::DragEvent(QLabel* label, int slot, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (type) {
    case QEvent::MouseButtonPress: {
      // Returning false leaves the event to the normal handling. Parts, in the last slot, cannot
      // be picked up.
      if (mouse->button() != Qt::LeftButton || slot >= kBomParts) return false;
      dragSlot_ = slot;
      dragOffset_ = static_cast<int>(mouse->position().x());
      // The grab sends later moves and the release to this label even when the pointer is far
      // outside it. It is undone at the release.
      label->grabMouse(Qt::SizeHorCursor);
      marker_ = new QPushButton(QString::number(slot + 1), this);
      marker_->setObjectName(QString::number(kBomDragMarker));
      marker_->setFont(label->font());
      marker_->setGeometry(label->geometry());
      // The marker lies on top of the labels and must not take mouse events from the one being
      // dragged.
      marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
      marker_->show();
      marker_->raise();
      return true;
    }
    case QEvent::MouseMove: {
      if (dragSlot_ < 0) return false;
      const int x = label->mapTo(this, mouse->position().toPoint()).x();
      // Neighbours are looked up among the movable slots only, so a drag stops before Parts and at
      // the left end.
      QWidget* previous = dragSlot_ > 0 ? GetDlgItem(kBomFirstNumberLabel + dragSlot_ - 1) : nullptr;
      QWidget* next = dragSlot_ < kBomParts - 1 ? GetDlgItem(kBomFirstNumberLabel + dragSlot_ + 1) : nullptr;
      int other = -1;
      // A swap needs the pointer to pass the far edge of the neighbour: with the previous label
      // starting at 100, it happens at 99 and not at 105. As the two slots keep their combined
      // width, the same position does not swap them back.
      if (previous && x < previous->x())
        other = dragSlot_ - 1;
      else if (next && x > next->geometry().right())
        other = dragSlot_ + 1;
      if (other >= 0) {
        std::swap(settings_.order[dragSlot_], settings_.order[other]);
        // The dragged column now sits in the other slot, so the index follows it before the layout
        // is redone and the next move is judged.
        dragSlot_ = other;
        LayoutColumns();
        ShowColumnOrder();
      }
      MoveMarker(x);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (dragSlot_ < 0) return false;
      dragSlot_ = -1;
      label->releaseMouse();
      if (marker_) marker_->deleteLater();
      marker_ = nullptr;
      return true;
    }
    default:
      return false;
  }
}

bool CBillOfMaterialsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (auto* label = qobject_cast<QLabel*>(watched)) {
    // Control ids are kept as object names. A name that is no number gives 0, which matches none
    // of the ids tested here.
    const int id = label->objectName().toInt();
    if (id >= kBomFirstNumberLabel && id < kBomFirstNumberLabel + kBomColumnCount &&
        label->parentWidget() == this) {
      // During a drag the grabbing label gets the moves: its slot is the dragged one.
      const int slot = dragSlot_ >= 0 ? dragSlot_ : id - kBomFirstNumberLabel;
      if (DragEvent(label, slot, event)) return true;
    }
  }
  auto* w = qobject_cast<QWidget*>(watched);
  if (w && w->parentWidget() == this && !showing_) {
    const int id = w->objectName().toInt();
    // Typed text takes effect when the field is left, so the list is not rebuilt at each key.
    // Entering the Other edit selects its radio at once, without a rebuild.
    if (event->type() == QEvent::FocusOut) {
      if (id == kBomOutputEdit) Refresh();
      if (id == kBomOtherEdit) {
        SetDelimiterFromChoice(kBomDelimiterOther);
        Refresh();
      }
      if (id >= kBomFirstUserCombo && id < kBomFirstUserCombo + kBomUserColumns)
        UserComboChanged(kBomUser1 + id - kBomFirstUserCombo);
    } else if (event->type() == QEvent::FocusIn && id == kBomOtherEdit) {
      SetDelimiterFromChoice(kBomDelimiterOther);
    }
  }
  // The focus events go on to the base class and are not swallowed; the widgets still need them to
  // draw their cursor and focus.
  return CDialog2::eventFilter(watched, event);
}

// ------------------------------------------------------------------ format

CBOMFormatDlg::CBOMFormatDlg(QWidget* parent, BomSettings& settings, int column, const std::string& title,
                             const BomPartList& list)
    : CDialog2(kBomFormatTemplate, parent),
      settings_(settings),
      column_(column),
      title_(title),
      list_(list),
      kept_(settings.columns[column]) {}

bool CBOMFormatDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  setWindowTitle(Q("Format: " + title_));
  // A column of number kind cannot be made text, nor a text one a number; a column of any other
  // kind leaves both choices open.
  const int kind = BomColumnKind(column_);
  if (kind == kBomKindNumber)
    if (QWidget* text = GetDlgItem(kBomText)) text->setEnabled(false);
  if (kind == kBomKindText) {
    if (QWidget* number = GetDlgItem(kBomNumber)) number->setEnabled(false);
  }
  ShowValues();
  return true;
}

void CBOMFormatDlg::ShowValues() {
  const BomColumn& c = settings_.columns[column_];
  SetChecked(GetDlgItem(kBomText), c.type == kBomText);
  SetChecked(GetDlgItem(kBomNumber), c.type == kBomNumber);
  for (int a = kBomLeft; a <= kBomRight; ++a) SetChecked(GetDlgItem(a), c.alignment == a);
  if (auto* width = Item<QLineEdit>(kBomWidthEdit)) width->setText(QString::number(c.width));
  if (auto* digits = Item<QLineEdit>(kBomDigitsEdit)) {
    digits->setText(QString::number(c.digits));
    // Digits matter to numbers only, so the edit is off for a column formatted as text, and for
    // one that can hold nothing but text.
    digits->setEnabled(c.type == kBomNumber && BomColumnKind(column_) != kBomKindText);
  }
}

bool CBOMFormatDlg::OnCommand(int id) {
  if (id == kBomText || id == kBomNumber) {
    // Choices here change only the controls; the column's settings are written in OnOK.
    SetChecked(GetDlgItem(kBomText), id == kBomText);
    SetChecked(GetDlgItem(kBomNumber), id == kBomNumber);
    if (QWidget* digits = GetDlgItem(kBomDigitsEdit)) digits->setEnabled(id == kBomNumber);
    return true;
  }
  if (id >= kBomLeft && id <= kBomRight) {
    for (int a = kBomLeft; a <= kBomRight; ++a) SetChecked(GetDlgItem(a), a == id);
    return true;
  }
  if (id == kBomDefaults) {
    // Unlike the radios, the defaults go straight into the settings so that ShowValues can display
    // them. That is why OnCancel has to put kept_ back.
    SetBomDefaults(settings_, column_);
    if (IsBomUserColumn(column_)) settings_.columns[column_].width = BomUserColumnWidth(list_, title_);
    ShowValues();
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CBOMFormatDlg::OnOK() {
  BomColumn& c = settings_.columns[column_];
  if (Checked(GetDlgItem(kBomText))) c.type = kBomText;
  if (Checked(GetDlgItem(kBomNumber))) c.type = kBomNumber;
  for (int a = kBomLeft; a <= kBomRight; ++a)
    if (Checked(GetDlgItem(a))) c.alignment = a;
  // Widths and digits within what a line of text can hold.
  if (auto* width = Item<QLineEdit>(kBomWidthEdit)) c.width = std::clamp(width->text().toInt(), 0, 1000);
  if (auto* digits = Item<QLineEdit>(kBomDigitsEdit)) c.digits = std::clamp(digits->text().toInt(), 0, 100);
  CDialog2::OnOK();
}

void CBOMFormatDlg::OnCancel() {
  settings_.columns[column_] = kept_;
  CDialog2::OnCancel();
}

// ------------------------------------------------------------------ command

namespace {

// How the list's circuit is made and released for one kind of window.
struct BomCircuit {
  // Returns 0 on success or an error code; the dialog runner reports the code. release must undo
  // what generate set up, and is run once more when the dialog is finished.
  std::function<int(CThread& context, bool expand)> generate;
  std::function<void(CThread& context)> release;
};

int RunBillOfMaterialsDialog(CMDIView& view, CThread& context, BomSettings& settings, const std::string& path,
                             bool* formulaSuspended, const BomCircuit& circuit, bool* confirmed) {
  int result = 0;
  *confirmed = false;
  // Declared outside the try block so that the cleanup after it reaches the list even when an
  // exception ended the dialog.
  std::unique_ptr<CBillOfMaterialsDlg> dialog;
  BomBuildHooks hooks;
  hooks.closeTextWindow = [](const std::string& shown) {
    if (CDoc* text = FindOpenDocByPath(shown.c_str()))
      if (text->view && text->view->frame) text->view->frame->close();
  };
  try {
    // The circuit is captured by reference, which holds because the caller's object outlives the
    // dialog. Errors already reported and a stop by the user get no second message, but their code
    // is still returned.
    hooks.generate = [&circuit](CThread& c, bool expand) {
      const int code = circuit.generate(c, expand);
      if (code && code != kErrAlreadyReported && code != kErrUserStop) ReportMessage(&c, 0, "E", code);
      return code;
    };
    hooks.resetGenerated = circuit.release;
    hooks.names = [](std::string& user, std::string& company) {
      user = Settings().userName;
      company = Settings().companyName;
    };
    hooks.waitCursor = [](bool on) {
      // Qt keeps override cursors on a stack, so each call with true needs one with false after
      // it.
      if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
      else
        QApplication::restoreOverrideCursor();
    };
    hooks.openTextWindow = [](const std::string& written, bool hadWindow) {
      // A window that shows the file already reads it anew in place.
      CTxtDoc* text = dynamic_cast<CTxtDoc*>(FindOpenDocByPath(written.c_str()));
      if (text) {
        ReloadOpenTextDoc(written.c_str());
      } else {
        int code = 0;
        text = OpenTextDocument(written.c_str(), kOpenTextShowFrame, &code, nullptr);
      }
      if (!text || !text->view) return;
      Services::Windows().ActivateFrame(text->view);
      if (!hadWindow && text->view->frame) text->view->frame->showMaximized();
      // The dialog gives the focus back to its window when it closes: the
      // list's window is brought up again once that has happened.
      QPointer<CMDIFrame> frame = text->view->frame;
      QTimer::singleShot(0, [frame] {
        if (frame && frame->isVisible() && frame->view) Services::Windows().ActivateFrame(frame->view);
      });
    };
    dialog = std::make_unique<CBillOfMaterialsDlg>(&view, context, settings, path, hooks);
    dialog->SaveSettings();
    // Stays set through the final build as well and is cleared after the circuit is released. A
    // text window passes null because it has no such flag.
    if (formulaSuspended) *formulaSuspended = true;
    result = dialog->DoModal();
    if (result == kIdOk) {
      // Marked before the final build, so a confirmed layout is kept even if writing the list
      // throws. That build runs whether or not the report was in view, unless the output path is
      // empty.
      settings.present = 1;
      *confirmed = true;
      if (!dialog->list.outputPath.empty()) dialog->Build();
    } else {
      // Cancel puts back the saved settings and also closes the window that the preview opened.
      dialog->RestoreSettings();
      if (!dialog->list.textWindowPath.empty()) hooks.closeTextWindow(dialog->list.textWindowPath);
    }
  } catch (std::exception& e) {
    AppendErrorStack(e, "CCTView::OnEditBillOfMaterials");
    std::string text, format;
    GetExceptionText(text, e);
    // The text is shown as it is: a '%' in it is no format directive.
    for (char c : text) format += c == '%' ? std::string("%%") : std::string(1, c);
    ReportMessage(nullptr, 0, "dF", &view, format.c_str());
  }
  // The order matters: the list points to parts of the context, so its records and the dialog go
  // before the circuit is released.
  if (dialog) FreeBomPartRecords(dialog->list);
  dialog.reset();
  circuit.release(context);
  if (formulaSuspended) *formulaSuspended = false;
  return result;
}

// The active section generated for the list: the list needs the parts,
// not a circuit that can run, so the checks of the node graph (single
// connections, voltage loops, paths to ground) are left out. Without
// expand the macro and subcircuit calls stay calls: the list names them
// and never reads what they hold, so a call whose circuit cannot be found
// is listed like any part.
int GenerateForList(CThread& c, bool expand) {
  const int section = c.GetActiveSectionIndex();
  GenerationServices().SetAnalysisTarget(c, section);
  GenerationState& g = c.generation;
  // The flag lives in the context and not in this call, so its former value is put back for later
  // runs of the same context.
  const int kept = g.skipChecks;
  g.skipChecks = 1;
  const int code = generate(c, section, expand ? kGenTool : kGenHoldTopDocument);
  g.skipChecks = kept;
  return code;
}

}  // namespace

int RunBillOfMaterials(CCirHostView& view) {
  CCirDoc* schematic = view.CircuitDocument();
  // Returns 0 without opening the dialog if there is no schematic, if a run is under way, or if
  // the run document has no context.
  if (!schematic || view.RunUnderWay()) return 0;
  CSchematicRunDoc* run = view.RunDocument();
  CThread* context = run ? GetDocThread(run) : nullptr;
  if (!context) return 0;
  BomCircuit circuit;
  // The run document's context reads the schematic as it is now.
  circuit.generate = [run](CThread& c, bool expand) {
    // The schematic is taken again at each generation, and an error there ends the attempt before
    // anything is generated.
    if (const int code = run->TakeSchematic()) return code;
    return GenerateForList(c, expand);
  };
  circuit.release = [run](CThread& c) {
    run->ForgetBorrowedLists();
    GenerationServices().SetAnalysisTarget(c, -1);
  };
  bool confirmed = false;
  const int result = RunBillOfMaterialsDialog(view, *context, schematic->bom, schematic->pathName,
                                              &schematic->formulaSuspended, circuit, &confirmed);
  // The confirmed layout is saved with the circuit.
  if (confirmed) schematic->modified = true;
  return result;
}

int RunTextBillOfMaterials(CMDIView& view, CTxtDoc& text) {
  CThread* context = GetDocThread(&text);
  if (!context) return 0;
  BomCircuit circuit;
  // The text document's own context makes the parts, so no schematic has to be taken over first.
  circuit.generate = GenerateForList;
  circuit.release = [](CThread& c) {
    ResetGenerated(c, 0);
    GenerationServices().SetAnalysisTarget(c, -1);
  };
  bool confirmed = false;
  // The layout stays in text.bom, and the confirmed flag is not used further: the document is not
  // marked as changed.
  return RunBillOfMaterialsDialog(view, *context, text.bom, text.pathName, nullptr, circuit, &confirmed);
}

}  // namespace orvx
