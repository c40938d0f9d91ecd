#include "desktop/gui/font_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QGuiApplication>

#include <algorithm>
#include <set>

#include "desktop/gui/color_page.h"

namespace orvx {

namespace {

// Each face entry starts with a glyph for its kind (an outline face, or a
// bitmap face), its name 22 pixels from the left edge.
class FaceItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem text = option;
    initStyleOption(&text, index);
    const int kind = index.data(kFaceKindRole).toInt();
    text.rect.setLeft(option.rect.left() + kFaceNameIndent);
    QStyledItemDelegate::paint(painter, text, index);
    if (kind == 0) return;
    const QRect glyph(option.rect.left() + 2, option.rect.top() + (option.rect.height() - 15) / 2, 16, 15);
    painter->save();
    painter->fillRect(option.rect.left(), option.rect.top(), kFaceNameIndent, option.rect.height(),
                      (option.state & QStyle::State_Selected) ? option.palette.highlight() : option.palette.base());
    const QColor ink = kind == kFaceOutline ? QColor(0, 0, 160) : QColor(96, 96, 96);
    painter->setPen(ink);
    painter->drawRect(glyph.adjusted(0, 0, -1, -1));
    QFont letter = painter->font();
    letter.setPixelSize(11);
    letter.setBold(true);
    painter->setFont(letter);
    painter->drawText(glyph, Qt::AlignCenter, kind == kFaceOutline ? QStringLiteral("T") : QStringLiteral("a"));
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(size.width() + kFaceNameIndent);
    size.setHeight(std::max(size.height(), 16));
    return size;
  }
};

const char* StyleText(int id) {
  switch (id) {
    case kStrStyleRegular: return "Regular";
    case kStrStyleBold: return "Bold";
    case kStrStyleItalic: return "Italic";
    default: return "Bold Italic";
  }
}

// The sample control: the font's sample text, or what the page paints.
class SampleLabel : public QLabel {
 public:
  SampleLabel(const QString& text, CFontPage* page) : QLabel(text, page), page_(page) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!page_->paintSample) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    painter.setClipRect(rect());
    page_->paintSample(painter, rect());
  }

 private:
  CFontPage* page_;
};

}  // namespace

int FaceKindOf(const QString& family) {
  if (QFontDatabase::isSmoothlyScalable(family)) return kFaceOutline;
  if (!QFontDatabase::isScalable(family)) return kFaceBitmap;
  return 0;
}

CFontPage::CFontPage(int templateId, bool allowEffects) : CPropertyPage2(templateId, "Font"), allowEffects_(allowEffects) {
  auto* grid = new QGridLayout(this);
  const auto combo = [this](int id, bool editable) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::number(id));
    c->setEditable(editable);
    return c;
  };
  face_ = combo(kFontFaceCombo, true);
  face_->lineEdit()->setMaxLength(32);
  face_->setItemDelegate(new FaceItemDelegate(face_));
  style_ = combo(kFontStyleCombo, true);
  size_ = combo(kFontSizeCombo, true);
  grid->addWidget(new QLabel("Font:", this), 0, 0);
  grid->addWidget(new QLabel("Style:", this), 0, 1);
  grid->addWidget(new QLabel("Size:", this), 0, 2);
  grid->addWidget(face_, 1, 0);
  grid->addWidget(style_, 1, 1);
  grid->addWidget(size_, 1, 2);
  strikeOut_ = new QCheckBox("Strikeout", this);
  strikeOut_->setObjectName(QString::number(kFontStrikeOutBox));
  underline_ = new QCheckBox("Underline", this);
  underline_->setObjectName(QString::number(kFontUnderlineBox));
  grid->addWidget(strikeOut_, 2, 0);
  grid->addWidget(underline_, 3, 0);
  sample_ = new SampleLabel("AaBbYyZz", this);
  sample_->setObjectName(QString::number(kFontSample));
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setMinimumHeight(48);
  grid->addWidget(sample_, 2, 1, 2, 2);
  strikeOut_->setVisible(allowEffects_);
  underline_->setVisible(allowEffects_);
  connect(face_, &QComboBox::activated, this, [this] { OnFaceChosen(); });
  connect(face_->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnFaceChosen(); });
  connect(style_, &QComboBox::activated, this, [this] { OnStyleChosen(); });
  connect(size_, &QComboBox::activated, this, [this] { OnSizeEntered(); });
  connect(size_->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnSizeEntered(); });
  connect(strikeOut_, &QCheckBox::clicked, this, [this] { OnEffectClicked(); });
  connect(underline_, &QCheckBox::clicked, this, [this] { OnEffectClicked(); });
}

QComboBox* CFontPage::Combo(int id) const {
  return id == kFontFaceCombo ? face_ : id == kFontStyleCombo ? style_ : id == kFontSizeCombo ? size_ : nullptr;
}

void CFontPage::SetFontRecord(FontDesc* record, unsigned faceFilter) {
  record_ = record;
  faceFilter_ = faceFilter;
  if (record_) {
    saved_ = SavedFontOf(*record_);
    saved_.ToLogFont(&editFont_);
  }
  if (Initialised()) UpdateControls();
}

namespace {

NamedFontStyleSource& StyleSource() {
  static NamedFontStyleSource source;
  return source;
}

}  // namespace

void SetNamedFontStyleSource(NamedFontStyleSource source) { StyleSource() = std::move(source); }
std::vector<NamedFontStyle> NamedFontStyles() { return StyleSource() ? StyleSource()() : std::vector<NamedFontStyle>{}; }

void CFontPage::OnNamedStyleChosen(int index) {
  if (!record_ || index < 1 || index > static_cast<int>(namedStyles_.size())) return;
  // The style gives face, height and style; the text keeps its colour.
  FontDesc chosen = *record_;
  chosen.Copy(namedStyles_[static_cast<std::size_t>(index - 1)].font);
  *record_ = chosen;
  UpdateControls();
  setWindowModified(true);
}

bool CFontPage::OnInitDialog() {
  if (hasStyleList_ && !styleList_) {
    styleList_ = new QComboBox(this);
    styleList_->setObjectName(QString::number(kFontStyleList));
    namedStyles_ = NamedFontStyles();
    styleList_->addItem(QStringLiteral("<Select Style>"), -1);
    for (std::size_t i = 0; i < namedStyles_.size(); ++i)
      styleList_->addItem(QString::fromStdString(namedStyles_[i].name), static_cast<int>(i));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(styleList_, 5, 0, 1, 3);
    connect(styleList_, &QComboBox::activated, this, [this](int index) { OnNamedStyleChosen(index); });
  }
  if (QScreen* screen = QGuiApplication::primaryScreen())
    pixelsPerInch_ = static_cast<int>(screen->logicalDotsPerInchY() + 0.5);
  if (pixelsPerInch_ <= 0) pixelsPerInch_ = 96;
  UpdateControls();
  if (hideExtraButtons_)
    for (const int id : kFontExtraButtons)
      if (auto* button = findChild<QWidget*>(QString::number(id))) button->hide();
  return true;
}

void CFontPage::UpdateControls() {
  if (record_) {
    FontDesc shown = *record_;
    shown.style = static_cast<std::uint8_t>(shown.style & ~kFontRotationBits);
    shown.ToLogFont(&editFont_);
  }
  const bool on = record_ != nullptr;
  for (QWidget* w : {static_cast<QWidget*>(face_), static_cast<QWidget*>(style_), static_cast<QWidget*>(size_)})
    w->setEnabled(on);
  strikeOut_->setEnabled(on && allowEffects_);
  underline_->setEnabled(on && allowEffects_);
  FillFaces();
  const QString name = on ? QString::fromStdString(FontFaceName(record_->face)) : QString();
  const int at = face_->findText(name, Qt::MatchFixedString);
  if (at >= 0)
    face_->setCurrentIndex(at);
  else
    face_->setEditText(name);
  if (on) {
    currentStyle_ = FontStyleOf(*record_);
    FillStylesAndSizes();
    SetSize(editFont_.lfHeight);
  } else {
    size_->setEditText(QString());
    style_->setEditText(QString());
  }
  strikeOut_->setChecked(on && editFont_.lfStrikeOut);
  underline_->setChecked(on && editFont_.lfUnderline);
  UpdateSample();
}

void CFontPage::FillFaces() {
  const QString current = face_->currentText();
  face_->clear();
  std::set<QString> seen;
  for (const QString& family : QFontDatabase::families()) {
    if (family.startsWith('@')) continue;  // vertical faces
    if (faceFilter_ == kFaceFilterTrueType && !QFontDatabase::isSmoothlyScalable(family)) continue;
    if (faceFilter_ == kFaceFilterFixedPitch && !QFontDatabase::isFixedPitch(family)) continue;
    if (!seen.insert(family).second) continue;
    face_->addItem(family);
    face_->setItemData(face_->count() - 1, FaceKindOf(family), kFaceKindRole);
  }
  const int at = face_->findText(current, Qt::MatchStartsWith);
  if (at >= 0)
    face_->setCurrentIndex(at);
  else
    face_->setEditText(current);
}

void CFontPage::FillStylesAndSizes() {
  const QString family = face_->currentText();
  int shown = FontSizeTextHeight(size_->currentText().toStdString(), pixelsPerInch_);
  if (shown == 0) shown = currentHeight_;
  size_->clear();
  style_->clear();
  if (family.isEmpty()) return;
  unsigned flags = 0;
  for (const QString& s : QFontDatabase::styles(family)) {
    const bool bold = QFontDatabase::bold(family, s), italic = QFontDatabase::italic(family, s);
    flags |= bold ? kStyleBold : 0u;
    flags |= italic ? kStyleItalic : 0u;
    if (!bold && !italic) flags |= kStyleRegular;
  }
  if (QFontDatabase::families().contains(family) && !QFontDatabase::isScalable(family)) {
    std::vector<FontSizeItem> sizes;
    for (int points : QFontDatabase::pointSizes(family))
      AddFontSize(sizes, MulDiv(points, pixelsPerInch_, 72), pixelsPerInch_);
    for (const FontSizeItem& item : sizes) size_->addItem(QString::fromStdString(item.first), item.second);
  } else {
    // A scalable face, or one typed that this display does not have.
    for (int points : kStandardFontSizes) size_->addItem(QString::number(points));
  }
  if (flags == 0) flags = kStyleRegular;
  for (const auto& [id, data] : FontStyleEntries(flags)) style_->addItem(StyleText(id), data);
  const int at = style_->findData(currentStyle_);
  if (at >= 0) {
    style_->setCurrentIndex(at);
  } else {
    style_->setCurrentIndex(0);
    currentStyle_ = kStyleRegular;
  }
  ApplyFontStyle(editFont_, currentStyle_);
  SetSize(shown);
  UpdateSample();
}

void CFontPage::SetSize(int height) {
  const QString text = QString::fromStdString(FontPointsText(height, pixelsPerInch_));
  if (text != size_->currentText()) {
    const int at = size_->findText(text, Qt::MatchExactly);
    if (at >= 0)
      size_->setCurrentIndex(at);
    else
      size_->setEditText(text);
  }
  currentHeight_ = height;
}

void CFontPage::OnFaceChosen() {
  if (!record_) return;
  QString typed = face_->currentText();
  while (typed.endsWith(' ')) typed.chop(1);
  if (typed.isEmpty()) typed = QString::fromLatin1(editFont_.lfFaceName);
  if (typed.compare(QString::fromLatin1(editFont_.lfFaceName), Qt::CaseInsensitive) == 0) return;
  const int at = face_->findText(typed, Qt::MatchStartsWith);
  if (at >= 0) face_->setCurrentIndex(at);
  const QString name = at >= 0 ? face_->itemText(at) : typed;
  // The display tells no character set; a listed face keeps the one it had.
  const std::uint8_t charSet = editFont_.lfCharSet, pitch = editFont_.lfPitchAndFamily;
  SetTypedFace(editFont_, name.toStdString(), at >= 0 ? &charSet : nullptr, at >= 0 ? &pitch : nullptr);
  FillStylesAndSizes();
  UpdateSample();
}

void CFontPage::OnStyleChosen() {
  const int at = style_->currentIndex();
  if (at < 0) return;
  currentStyle_ = style_->itemData(at).toInt();
  ApplyFontStyle(editFont_, currentStyle_);
  UpdateSample();
}

void CFontPage::OnSizeEntered() {
  int height = FontSizeTextHeight(size_->currentText().toStdString(), pixelsPerInch_);
  if (height >= 0) height = currentHeight_;  // not a size: keep the one shown
  if (height != editFont_.lfHeight) {
    editFont_.lfHeight = height;
    UpdateSample();
  }
  SetSize(height);
}

void CFontPage::OnEffectClicked() {
  editFont_.lfStrikeOut = strikeOut_->isChecked() ? 1 : 0;
  editFont_.lfUnderline = underline_->isChecked() ? 1 : 0;
  UpdateSample();
}

void CFontPage::UpdateSample() {
  QFont font(QString::fromLatin1(editFont_.lfFaceName));
  font.setPixelSize(std::max(1, std::abs(editFont_.lfHeight)));
  font.setBold(editFont_.lfWeight >= 700);
  font.setItalic(editFont_.lfItalic != 0);
  font.setUnderline(editFont_.lfUnderline != 0);
  font.setStrikeOut(editFont_.lfStrikeOut != 0);
  sample_->setFont(font);
  sample_->setVisible(paintSample || face_->isEnabled());
  sample_->update();
}

void CFontPage::RepaintSample() {
  if (sample_) sample_->update();
}

QWidget* CFontPage::SampleControl() const { return sample_; }

void CFontPage::StoreFont(FontDesc& record) const { StoreEditedFont(editFont_, allowEffects_, record); }

void CFontPage::OnOK() {
  if (record_) StoreFont(*record_);
}

void CFontPage::OnCancel() {
  if (record_) *record_ = saved_;
}

CFontProp::CFontProp(QWidget* parent, FontDesc* record, unsigned faceFilter, ColorValue* colour,
                     PointI* positionStore, bool hideExtraButtons)
    : CPropertySheet2(FontPropCaption(record != nullptr, colour != nullptr), positionStore, parent, nullptr) {
  if (record) {
    font_ = new CFontPage(kFontPageTemplate, true);
    font_->SetFontRecord(record, faceFilter);
    font_->SetHideExtraButtons(hideExtraButtons);
    AddPage(font_);
  }
  if (colour) {
    colour_ = new CColorPage(colour);
    AddPage(colour_);
  }
  if (QPushButton* apply = Button(kSheetApplyId)) apply->hide();
}

}  // namespace orvx
