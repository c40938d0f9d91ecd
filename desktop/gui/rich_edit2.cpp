/*
 * Converts stored rich text to a QTextDocument and back, and builds the edit controls on top of
 * that. Reading goes from RichText through InsertRichText for the characters and then
 * ApplyParagraphs for the blocks; writing goes through FormattedOf, which gathers characters,
 * formats and tables for WriteRichText. What Qt's formats cannot hold (embedded groups, exact
 * twips, font words) travels as custom properties on the formats and on the document, so both
 * directions must agree on those keys. The controls send menu entries, shortcuts and list commands
 * through OnCommand. CRichEdit2 adds colouring that runs on each change signal, and
 * CRichEditNotify2 reports right clicks to its owner.
 */
#include "desktop/gui/rich_edit2.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextObjectInterface>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/log/verbose_log.h"
#include "core/profile/edit_command_ids.h"
#include "core/report/report_message.h"
#include "core/text/rich_text.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/source_colouring.h"

namespace orvx {
namespace {

// Latin-1 maps each byte to one QChar, so an index into the program's string is also an index into
// the result.
QString FromProgram(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// An embedded group (a picture, an object, a "\*" destination) sits in the
// document as one object character that carries the group as written; it
// has no handler, so it takes no room and comes back out unchanged.
constexpr int kEmbedObject = QTextFormat::UserObject + 0x52;
// A picture is such a character too, drawn at its size: the image when it
// is one the platform reads (PNG, JPEG), else a frame of that size.
constexpr int kPictureObject = QTextFormat::UserObject + 0x53;
// Holds the bytes of the group. Both object kinds use it: the writer takes the group from here,
// and PictureObject reads the size and image data from it.
constexpr int kEmbedProperty = QTextFormat::UserProperty + 0x52;
// A paragraph's indents and spacing in twips as read, kept beside the
// pixels shown so that unchanged ones come back exact.
constexpr int kTwipsProperty = QTextFormat::UserProperty + 0x53;
// The font table's words by face and the default face of the text read.
constexpr const char* kFontWordsProperty = "orvxRtfFontWords";
// Both names are dynamic properties of the QTextDocument itself, set by ApplyParagraphs and read
// back by AddFontTable and FinishFontTable.
constexpr const char* kDefaultFaceProperty = "orvxRtfDefaultFace";
constexpr int kTwipsPerPixel = 15;  // 1440 twips an inch at 96 pixels

QTextCharFormat CharFormatOf(const RichText& text, const RichFormat& f) {
  QTextCharFormat c;
  c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  c.setFontItalic(f.italic);
  c.setFontUnderline(f.underline);
  c.setFontStrikeOut(f.strikeOut);
  c.setVerticalAlignment(f.superscript ? QTextCharFormat::AlignSuperScript
                         : f.subscript ? QTextCharFormat::AlignSubScript
                                       : QTextCharFormat::AlignNormal);
  const std::vector<std::uint32_t>& colours = text.Colours();
  // Index 0, an index past the table and a table entry that is itself automatic all come out as
  // kAutoRichColour. The format then gets no brush, and Formatted::Add later reads that absence as
  // no colour.
  auto colourOf = [&](int k) {
    return k > 0 && k < static_cast<int>(colours.size()) &&
                   colours[static_cast<std::size_t>(k)] != kAutoRichColour
               ? colours[static_cast<std::size_t>(k)]
               : kAutoRichColour;
  };
  if (const std::uint32_t fg = colourOf(f.colour); fg != kAutoRichColour) c.setForeground(ToQColor(fg));
  if (const std::uint32_t bg = colourOf(f.background); bg != kAutoRichColour) c.setBackground(ToQColor(bg));
  if (f.font >= 0) {
    const std::string face = text.FontName(f.font);
    if (!face.empty()) c.setFontFamilies({FromProgram(face)});
  }
  // Sizes are stored in half points: 21 becomes 10.5 points. Zero leaves the size unset.
  if (f.halfPoints > 0) c.setFontPointSize(f.halfPoints / 2.0);
  return c;
}

// The document's characters with their formats, and the tables they use.
struct Formatted {
  // One entry in formats for each byte of text, in step. Embedded groups take no byte here; they
  // are kept in extras with the offset at which they stand.
  std::string text;
  std::vector<RichFormat> formats;
  std::vector<std::uint32_t> colours;
  std::vector<std::string> fonts;

  // Finds or appends the colour and returns its place counted from 1, since 0 means automatic to
  // CharFormatOf. The first colour added gets 1, the second 2, and a repeated one gets its earlier
  // number.
  int Colour(const QColor& c) {
    const std::uint32_t v = FromQColor(c);
    auto at = std::find(colours.begin(), colours.end(), v);
    if (at == colours.end()) at = colours.insert(colours.end(), v);
    return static_cast<int>(at - colours.begin()) + 1;
  }
  // Counts from 0, unlike Colour, because a negative font number is what stands for no face.
  int Font(const QString& face) {
    const std::string name = face.toLatin1().toStdString();
    auto at = std::find(fonts.begin(), fonts.end(), name);
    if (at == fonts.end()) at = fonts.insert(fonts.end(), name);
    return static_cast<int>(at - fonts.begin());
  }
  RichExtras extras;

  // Appends a run that shares one format. Each character adds one byte and one format entry,
  // except an object character, which adds neither.
  void Add(const QString& chars, const QTextCharFormat& c) {
    RichFormat f;
    f.bold = c.fontWeight() >= QFont::Bold;
    f.italic = c.fontItalic();
    f.underline = c.fontUnderline();
    f.strikeOut = c.fontStrikeOut();
    f.superscript = c.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    f.subscript = c.verticalAlignment() == QTextCharFormat::AlignSubScript;
    if (c.foreground().style() != Qt::NoBrush) f.colour = Colour(c.foreground().color());
    if (c.background().style() != Qt::NoBrush) f.background = Colour(c.background().color());
    const QStringList families = c.fontFamilies().toStringList();
    if (!families.isEmpty()) f.font = Font(families.first());
    if (c.fontPointSize() > 0) f.halfPoints = static_cast<int>(std::lround(c.fontPointSize() * 2));
    for (const QChar ch : chars) {
      if (ch == QChar::ObjectReplacementCharacter) {
        const QByteArray group = c.property(kEmbedProperty).toByteArray();
        // The offset is the length so far, so the group stands before the next byte added. With
        // "ab" already gathered it is recorded at 2. An object character that carries no group is
        // dropped.
        if (!group.isEmpty()) extras.embeds.push_back({text.size(), group.toStdString(), false});
        continue;
      }
      if (ch == QChar::LineSeparator) {
        // A line break and a paragraph end both become '\n' in the text; this list of offsets is
        // what tells them apart on reading. The offset must be taken before the byte is appended.
        extras.lineBreaks.push_back(text.size());
        text += '\n';
      } else if (ch.unicode() > 255) {
        // The '?' holds the place of a character that does not fit in one byte, and the list keeps
        // its real code at the same offset. A character outside the 16-bit range arrives as two
        // QChars and so takes two entries.
        extras.unicode.emplace_back(text.size(), ch.unicode());
        text += '?';
      } else {
        text += static_cast<char>(ch.unicode());
      }
      formats.push_back(f);
    }
  }
  void AddParagraph(const QTextBlockFormat& b) {
    RichParagraph p;
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    p.align = a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : a & Qt::AlignJustify ? 3 : 0;
    const QList<QVariant> twips = b.property(kTwipsProperty).toList();
    // Returns the twips as read if they still round to the pixels shown, else the pixels
    // converted. Stored 100 twips show as 7 pixels (100 / 15 = 6.67): an unchanged margin of 7
    // gives back 100, not 105, while a margin since set to 10 gives 150.
    auto twipsOf = [&](int k, double pixels) {
      const int shown = static_cast<int>(std::lround(pixels));
      if (twips.size() == 5) {
        const int stored = twips[k].toInt();
        if (static_cast<int>(std::lround(stored / static_cast<double>(kTwipsPerPixel))) == shown)
          return stored;
      }
      return shown * kTwipsPerPixel;
    };
    // The indexes follow the order in which ApplyParagraphs fills the list: left, right, first,
    // before, after.
    p.left = twipsOf(0, b.leftMargin());
    p.right = twipsOf(1, b.rightMargin());
    p.first = twipsOf(2, b.textIndent());
    p.before = twipsOf(3, b.topMargin());
    p.after = twipsOf(4, b.bottomMargin());
    extras.paragraphs.push_back(p);
  }
  // The font words and default face the document was read with.
  void AddFontTable(const QTextDocument& document) {
    // Runs before any text is added, so a default face takes place 0 in the font table.
    const QString face = document.property(kDefaultFaceProperty).toString();
    if (!face.isEmpty()) extras.defaultFont = Font(face);
  }
  // Runs after the last Add, when the table of faces is complete, so that fontWords has one entry
  // for each face in the same order. A face that was not in the text read gets an empty entry.
  void FinishFontTable(const QTextDocument& document) {
    const QVariantMap words = document.property(kFontWordsProperty).toMap();
    for (const std::string& face : fonts)
      extras.fontWords.push_back(words.value(FromProgram(face)).toByteArray().toStdString());
  }
};

// Collects the characters in [from, to) block by block, cutting the first and last fragments to
// the range. Each block reached adds one paragraph, and each after the first adds one '\n' ahead
// of it, so there is one more paragraph than there are paragraph ends.
Formatted FormattedOf(const QTextDocument& document, int from, int to) {
  Formatted out;
  out.AddFontTable(document);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // A block that starts exactly at the end of the range is still taken: the range then covers
    // the separator before it, and that paragraph end has to be written.
    if (block.position() > to) break;
    // A block's length counts its closing separator. A block at 4 with five characters has length
    // 6 and covers 4 to 9, so a range starting at 10 skips it.
    if (block.position() + block.length() <= from) continue;
    // The '\n' stands for the separator before this block, which lies in the range only if the
    // block starts after its beginning.
    if (block != document.begin() && block.position() > from)
      out.Add(QStringLiteral("\n"), block.charFormat());
    out.AddParagraph(block.blockFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int start = std::max(from, fragment.position());
      const int end = std::min(to, fragment.position() + fragment.length());
      if (start >= end) continue;
      out.Add(fragment.text().mid(start - fragment.position(), end - start), fragment.charFormat());
    }
  }
  out.FinishFontTable(document);
  return out;
}

// Inserts the text's characters, line breaks, wide characters and
// embedded groups at the cursor.
void InsertRichText(QTextCursor& cursor, const RichText& text) {
  // Walks the text once with two indexes, embed and wide, that move forward and are not reset, so
  // the lists of groups and wide characters must be in ascending order of offset.
  const std::string& plain = text.Plain();
  const std::vector<RichFormat>& formats = text.Formats();
  const RichExtras& extras = text.Extras();
  std::size_t embed = 0, wide = 0;
  // Inserts the groups due at or before this offset, each as one object character of its own
  // format so that its bytes stay with it.
  auto insertEmbeds = [&](std::size_t at) {
    for (; embed < extras.embeds.size() && extras.embeds[embed].at <= at; ++embed) {
      QTextCharFormat object;
      object.setObjectType(extras.embeds[embed].picture ? kPictureObject : kEmbedObject);
      object.setProperty(kEmbedProperty, QByteArray::fromStdString(extras.embeds[embed].rtf));
      cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    }
  };
  std::size_t i = 0;
  while (i < plain.size()) {
    insertEmbeds(i);
    std::size_t end = i + 1;
    // A run ends where the format changes or where a group must be put in. In "abcd" of one format
    // with a group at 2, the runs are "ab" and "cd" with the object between them.
    while (end < plain.size() && formats[end] == formats[i] &&
           !(embed < extras.embeds.size() && extras.embeds[embed].at <= end))
      ++end;
    QString run;
    for (std::size_t k = i; k < end; ++k) {
      while (wide < extras.unicode.size() && extras.unicode[wide].first < k) ++wide;
      if (wide < extras.unicode.size() && extras.unicode[wide].first == k)
        run += QChar(extras.unicode[wide].second);
      else if (plain[k] == '\n' && text.IsLineBreak(k))
        run += QChar(QChar::LineSeparator);
      else
        run += QChar(static_cast<unsigned char>(plain[k]));
    }
    cursor.insertText(run, CharFormatOf(text, formats[i]));
    i = end;
  }
  // Groups after the last character, or in a text that has no characters, are not reached by the
  // loop.
  insertEmbeds(plain.size());
}

// The paragraphs' formats onto the document's blocks, and the font table's
// words and default face onto the document, for writing back.
void ApplyParagraphs(const RichText& text, QTextDocument* document) {
  // Pairs the k-th block with the k-th paragraph from the start of the document, so the characters
  // must already be in and nothing may stand before them. PasteRTF, which inserts in the middle of
  // a text, does not use it.
  const std::vector<RichParagraph>& paragraphs = text.Extras().paragraphs;
  std::size_t k = 0;
  for (QTextBlock block = document->begin(); block.isValid() && k < paragraphs.size();
       block = block.next(), ++k) {
    const RichParagraph& p = paragraphs[k];
    QTextBlockFormat b;
    static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignJustify};
    // AlignAbsolute keeps left and right as they are in right-to-left text, where Qt would
    // otherwise swap them.
    b.setAlignment(kAlign[std::clamp(p.align, 0, 3)] | Qt::AlignAbsolute);
    const double px = 1.0 / kTwipsPerPixel;
    b.setLeftMargin(std::lround(p.left * px));
    b.setRightMargin(std::lround(p.right * px));
    b.setTextIndent(std::lround(p.first * px));
    b.setTopMargin(std::lround(p.before * px));
    b.setBottomMargin(std::lround(p.after * px));
    // The pixels set above are rounded; these exact values are what twipsOf checks against them on
    // writing.
    b.setProperty(kTwipsProperty, QList<QVariant>{p.left, p.right, p.first, p.before, p.after});
    QTextCursor(block).setBlockFormat(b);
  }
  QVariantMap words;
  // Font numbers may have gaps, so each number below 1024 is tried and those without a name are
  // skipped. If two numbers share a face, the words of the lower one are kept.
  for (int font = 0; font < 1024; ++font) {
    const std::string face = text.FontName(font);
    if (!face.empty() && !words.contains(FromProgram(face)))
      words.insert(FromProgram(face), QByteArray::fromStdString(text.FontWords(font)));
  }
  document->setProperty(kFontWordsProperty, words);
  const std::string face = text.DefaultFont() >= 0 ? text.FontName(text.DefaultFont()) : std::string();
  document->setProperty(kDefaultFaceProperty, face.empty() ? QString() : FromProgram(face));
}

// Effects, height (points; from the descriptor unless given) and face.
QTextCharFormat FontFormat(const FontDesc& font, int pointSize) {
  // Style bits: 1 underline, 2 italic, 4 bold, 8 strike-out, so 6 is bold italic. The effects are
  // set even when off, so merging this format also removes them; size and face are set only if
  // known, and otherwise a merge leaves them alone.
  QTextCharFormat c;
  c.setFontWeight(font.style & 4 ? QFont::Bold : QFont::Normal);
  c.setFontItalic(font.style & 2);
  c.setFontUnderline(font.style & 1);
  c.setFontStrikeOut(font.style & 8);
  const int points =
      pointSize ? pointSize : FontHeightToPoints(font.height ? font.height : ProgramDefaultFontHeight());
  if (points > 0) c.setFontPointSize(points);
  const std::string face = FontFaceName(font.face);
  if (!face.empty()) c.setFontFamilies({FromProgram(face)});
  return c;
}

// The word's number in a picture group (0 when absent).
int PictureNumber(const QByteArray& group, const char* word) {
  const QByteArray key = QByteArray("\\") + word;
  for (qsizetype at = group.indexOf(key); at >= 0; at = group.indexOf(key, at + 1)) {
    qsizetype k = at + key.size();
    // One control word can begin another: a search for "picw" also hits "\picwgoal2880", where the
    // letter 'g' follows, and must go on to the next match.
    if (k < group.size() && std::isalpha(static_cast<unsigned char>(group[k]))) continue;  // a longer word
    qsizetype end = k;
    while (end < group.size() && (std::isdigit(static_cast<unsigned char>(group[end])) || group[end] == '-'))
      ++end;
    // A word without digits gives 0, the same as an absent one.
    return group.mid(k, end - k).toInt();
  }
  return 0;
}

// Draws picture characters for the document's layout. It works from the group's bytes in the
// format and keeps no state, so one object serves all the pictures of a layout.
class PictureObject : public QObject, public QTextObjectInterface {
 public:
  using QObject::QObject;
  // The layout finds the interface by its id (what the meta-object
  // compiler would write).
  void* qt_metacast(const char* name) override {
    // The class has no Q_OBJECT macro, so without this override qobject_cast would not find the
    // interface and the layout would refuse the handler. The cast to the second base matters,
    // since its address differs from that of the QObject part.
    if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
      return static_cast<QTextObjectInterface*>(this);
    return QObject::qt_metacast(name);
  }
  // Size in pixels: the goal size in twips, else the picture's own.
  static QSizeF SizeOf(const QByteArray& group, const QImage& image) {
    int w = PictureNumber(group, "picwgoal"), h = PictureNumber(group, "pichgoal");
    // Both goal sizes are needed. If one is missing, a readable image gives its own pixel size at
    // once, without the scaling below.
    if (w <= 0 || h <= 0) {
      if (!image.isNull()) return image.size();
      // 2540 hundredths of a millimetre are one inch, so picw 2540 becomes 1440 twips and, below,
      // 96 pixels.
      w = PictureNumber(group, "picw") * 1440 / 2540;  // hundredths of a millimetre
      h = PictureNumber(group, "pich") * 1440 / 2540;
    }
    const int sx = PictureNumber(group, "picscalex"), sy = PictureNumber(group, "picscaley");
    // Scales are percentages, and an absent one leaves the size alone: 1440 twips at 50 give 720,
    // which is 48 pixels.
    if (sx > 0) w = w * sx / 100;
    if (sy > 0) h = h * sy / 100;
    // The lower limit keeps a picture without any size at one pixel; the upper one bounds what a
    // stored number can ask of the layout.
    return QSizeF(std::clamp(w / kTwipsPerPixel, 1, 4000), std::clamp(h / kTwipsPerPixel, 1, 4000));
  }
  static QImage ImageOf(const QByteArray& group) {
    if (!group.contains("\\pngblip") && !group.contains("\\jpegblip")) return {};
    // The data: the hex digits after the last control word.
    qsizetype start = group.lastIndexOf('\\');
    // Steps over the last control word to the blank after it, so that its own letters and digits
    // are not taken for data. With no blank there is no data and the image comes out null.
    while (start >= 0 && start < group.size() && !std::isspace(static_cast<unsigned char>(group[start])))
      ++start;
    if (start < 0) return {};
    QByteArray hex;
    // Line breaks, spaces and the closing brace among the digits are passed over.
    for (qsizetype k = start; k < group.size(); ++k)
      if (std::isxdigit(static_cast<unsigned char>(group[k]))) hex += group[k];
    return QImage::fromData(QByteArray::fromHex(hex));
  }
  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
    const QByteArray group = format.property(kEmbedProperty).toByteArray();
    return SizeOf(group, ImageOf(group));
  }
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                  const QTextFormat& format) override {
    const QImage image = ImageOf(format.property(kEmbedProperty).toByteArray());
    if (!image.isNull()) {
      painter->drawImage(rect, image);
      return;
    }
    // Pen width 0 draws one pixel wide at any zoom. The rectangle is shrunk by one because
    // drawRect puts its right and bottom edges one pixel further out.
    painter->setPen(QPen(Qt::gray, 0, Qt::DashLine));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
  }
};

// The handler belongs to the layout and is deleted with it. The mark is on the layout too, not on
// the document, so a repeated call adds no second handler while a new layout gets its own.
void RegisterPictures(QTextDocument* document) {
  auto* layout = document->documentLayout();
  if (layout->property("orvxPictures").toBool()) return;
  layout->registerHandler(kPictureObject, new PictureObject(layout));
  layout->setProperty("orvxPictures", true);
}

// Empty text does nothing, so the selection is not deleted when there is nothing to put in its
// place.
void ReplaceSelection(CRichEditCtrl2* edit, const std::string& text) {
  if (!edit->isReadOnly() && !text.empty()) edit->insertPlainText(FromProgram(text));
}

}  // namespace

// Keeps the ordinary paste and drop to plain text; formatted text comes in through PasteRTF and
// StreamInRTF.
CRichEditCtrl2::CRichEditCtrl2(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(false); }

// True means the id is known, not that something changed: a cut in a read-only control also
// returns true. Editing commands check isReadOnly here, because changes made through a cursor are
// not stopped by it.
bool CRichEditCtrl2::OnCommand(int id) {
  QTextCursor cursor = textCursor();
  if (id == kCmdUndo) {
    undo();
  } else if (id == kCmdRedo) {
    redo();
  } else if (id == kCmdCopy) {
    copy();
  } else if (id == kCmdCut) {
    if (!isReadOnly()) cut();
  } else if (id == kCmdPaste) {
    if (!isReadOnly()) paste();
  } else if (id == kCmdClear) {
    if (!isReadOnly()) cursor.removeSelectedText();
  } else if (id == kCmdSelectAll) {
    SelectAllText();
  } else if (id == kCmdUpperCase || id == kCmdLowerCase) {
    // Nothing without a selection; the converted text stays selected.
    if (!cursor.hasSelection() || isReadOnly()) return true;
    const int start = cursor.selectionStart();
    // selectedText gives paragraph ends as U+2029, which insertText turns back into blocks, so a
    // selection over several paragraphs keeps them.
    const QString selected = cursor.selectedText();
    const QString changed = id == kCmdUpperCase ? selected.toUpper() : selected.toLower();
    cursor.insertText(changed);
    cursor.setPosition(start);
    // The end is counted from the converted text, as its length can differ: "straße" has 6
    // characters, "STRASSE" 7.
    cursor.setPosition(start + static_cast<int>(changed.size()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
  } else if (id == kCmdPasteFromList) {
    ReplaceSelection(this, TextEntryList().PickText(this));
  } else if (id >= kCmdFirstListEntry && id <= kCmdLastListEntry) {
    const std::string entry = TextEntryList().NthText(id - kCmdFirstListEntry);
    // Entries copied by this control are stored as RTF and go back in with their formats; others
    // are inserted as plain text.
    if (entry.compare(0, 5, "{\\rtf") == 0)
      PasteRTF(entry);
    else
      ReplaceSelection(this, entry);
  } else if (id == kCmdCopyToList) {
    if (cursor.hasSelection()) TextEntryList().AddText(this, SelectionRTF());
  } else if (id == kCmdBufferDialog) {
    const std::string name = selectedBuffer ? selectedBuffer() : std::string();
    if (name.empty() || isReadOnly()) return true;
    insertPlainText(QStringLiteral("Buffer(\"%1\")").arg(FromProgram(name)));
    setFocus();
  } else {
    // An unset handler gives false here, where calling it would throw.
    return expressionCommand && expressionCommand(id);
  }
  return true;
}

// The order matters: the owner's popup is filled first and its actions noted, and only then are
// the edit entries added. Those run OnCommand themselves, so if they were noted too, each choice
// would run twice.
QMenu* CRichEditCtrl2::BuildContextMenu() {
  auto* menu = new QMenu(this);
  if (expressionMenu && expressionPopup) {
    expressionPopup(menu, expressionMenuMode);
    // The popup's items (in its submenus too) carry their command ids; a
    // chosen one runs as the control's command, which hands it on to the
    // owner's handler. The edit entries below run their own.
    auto owned = std::make_shared<std::set<QAction*>>();
    // Goes through the submenus with a stack. An action that opens a submenu is followed, not
    // noted, since it is no command itself.
    std::vector<QMenu*> open{menu};
    while (!open.empty()) {
      QMenu* m = open.back();
      open.pop_back();
      for (QAction* a : m->actions()) {
        if (a->menu())
          open.push_back(a->menu());
        else if (!a->isSeparator())
          owned->insert(a);
      }
    }
    // A menu's triggered signal also reports actions chosen in its submenus, so one connection is
    // enough. The set is shared with the lambda because it must outlive this call.
    connect(menu, &QMenu::triggered, this, [this, owned](QAction* a) {
      if (owned->count(a) && a->data().toInt() > 0) OnCommand(a->data().toInt());
    });
    menu->addSeparator();
  }
  EditFieldMenuState state;
  state.editable = !isReadOnly();
  state.selected = textCursor().hasSelection();
  state.canUndo = document()->isUndoAvailable();
  state.withRedo = true;
  state.canRedo = document()->isRedoAvailable();
  AddEditMenuEntries(menu, state, [this](int id) { OnCommand(id); });
  return menu;
}

void CRichEditCtrl2::contextMenuEvent(QContextMenuEvent* event) {
  setFocus();
  QMenu* menu = BuildContextMenu();
  // The menu key has no useful mouse position, so the menu opens at the caret.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                        ? viewport()->mapToGlobal(cursorRect().center())
                        : event->globalPos();
  // popup returns at once, so the menu cannot be deleted here; it deletes itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(at);
}

void CRichEditCtrl2::keyPressEvent(QKeyEvent* event) {
  // The modifiers must be Ctrl alone: Ctrl+Shift+U goes on to QTextEdit. The shortcut is used up
  // even when there is no selection to convert.
  if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_U || event->key() == Qt::Key_L)) {
    OnCommand(event->key() == Qt::Key_U ? kCmdUpperCase : kCmdLowerCase);
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void RichTextToDocument(const std::string& rtf, QTextDocument* document) {
  document->clear();
  RegisterPictures(document);
  // clear does not touch dynamic properties. Without this, a text that fails to load would leave
  // the old font words and default face to be written with whatever is typed next.
  document->setProperty(kFontWordsProperty, QVariant());
  document->setProperty(kDefaultFaceProperty, QVariant());
  RichText text;
  if (!text.Load(rtf)) return;
  QTextCursor cursor(document);
  InsertRichText(cursor, text);
  ApplyParagraphs(text, document);
}

std::string DocumentToRichText(const QTextDocument& document, int from, int to) {
  const Formatted f = FormattedOf(document, from, to);
  return WriteRichText(f.text, f.formats, f.colours, f.fonts, &f.extras);
}

std::string CRichEditCtrl2::StreamOutRTF() const {
  // characterCount includes the last block's separator, so the range reaches past the last
  // character; FormattedOf cuts it to the fragments.
  return DocumentToRichText(*document(), 0, document()->characterCount());
}

std::string CRichEditCtrl2::SelectionRTF() const {
  const QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return {};
  return DocumentToRichText(*document(), cursor.selectionStart(), cursor.selectionEnd());
}

void CRichEditCtrl2::StreamInRTF(const std::string& rtf) { RichTextToDocument(rtf, document()); }

void CRichEditCtrl2::PasteRTF(const std::string& rtf) {
  if (isReadOnly()) return;
  RichText text;
  // Checked before the selection is removed, so text that is not RTF leaves the document
  // unchanged.
  if (!text.Load(rtf)) return;
  QTextCursor cursor = textCursor();
  RegisterPictures(document());
  // Makes the removal and the many insertions one undo step.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  InsertRichText(cursor, text);
  cursor.endEditBlock();
  setTextCursor(cursor);
}

void CRichEditCtrl2::SetTextQuiet(const QString& text, bool notify) {
  if (notify) {
    setPlainText(text);
    return;
  }
  // Holds back the control's own signals, textChanged among them, so CRichEdit2 does not recolour
  // either. The blocker restores the earlier state at the end of the scope.
  const QSignalBlocker hold(this);
  setPlainText(text);
}

void CRichEditCtrl2::SelectAllText() {
  QTextCursor cursor = textCursor();
  cursor.select(QTextCursor::Document);
  // textCursor returns a copy, so the selection shows only once it is set back.
  setTextCursor(cursor);
}

void CRichEditCtrl2::SetFontDesc(const FontDesc& font, ColorValue text, ColorValue back,
                                 ColorValue background, bool wholeText, int pointSize) {
  if (wholeText) SelectAllText();
  QTextCharFormat c = FontFormat(font, pointSize);
  if (text != kRichDefaultColour) c.setForeground(ToQColor(text));
  if (back != kRichDefaultColour) c.setBackground(ToQColor(back));
  QTextCursor cursor = textCursor();
  // A merge can add or replace properties but not take one away, so an automatic colour has to be
  // cleared separately.
  if (text == kRichDefaultColour) ClearSelectionColour(cursor, true);
  if (back == kRichDefaultColour) ClearSelectionColour(cursor, false);
  cursor.mergeCharFormat(c);
  // Without a selection the merge above affects just the local cursor; this one gives the format
  // to what is typed next.
  mergeCurrentCharFormat(c);
  SetBackground(background);
}

void CRichEditCtrl2::SetBackground(ColorValue colour) {
  QPalette p = palette();
  p.setColor(QPalette::Base,
             colour == kRichDefaultColour ? QPalette().color(QPalette::Base) : ToQColor(colour));
  setPalette(p);
}

void CRichEditCtrl2::SetFont(const FontDesc& font) {
  SelectAllText();
  textCursor().mergeCharFormat(FontFormat(font, 0));
}

void CRichEditCtrl2::SetTextColor(ColorValue colour) {
  SelectAllText();
  if (colour == kRichDefaultColour) {
    ClearSelectionColour(textCursor(), true);
    return;
  }
  QTextCharFormat c;
  c.setForeground(ToQColor(colour));
  textCursor().mergeCharFormat(c);
}

CRichEdit2::CRichEdit2(QWidget* parent) : CRichEditCtrl2(parent) {
  connect(this, &QTextEdit::textChanged, this, [this] { Colorize(); });
}

void CRichEdit2::Colorize() {
  // The flag is shared by all controls of this class. It is set only after the early returns
  // below; a return added between setting and clearing it would stop colouring everywhere.
  static bool colouring = false;  // a change made here must not start it again
  if (colouring) return;
  const std::string text = toPlainText().toLatin1().toStdString();
  if (text.empty()) return;
  // Sizes of the text: one only, and the fixed one when that is set.
  double size = -1;
  bool uniform = true;
  for (QTextBlock b = document()->begin(); b.isValid() && uniform; b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const double s = it.fragment().charFormat().fontPointSize();
      // The first fragment has nothing to compare with, hence the test for -1. A fragment without
      // a size reads as 0 and so differs from one that has a size.
      if (size >= 0 && s != size) uniform = false;
      size = s;
    }
  // Heights are in twips, 20 to a point: a text all in 10 points matches a fixedHeight of 200.
  const bool heightDiffers = fixedHeight > 0 && (!uniform || std::lround(size * 20) != fixedHeight);
  const bool comments = colourComments && text.find(';') != std::string::npos;
  // Plain text of one right size, without parentheses or a comment, is left untouched, so most of
  // the work is spared on ordinary typing.
  if (uniform && !heightDiffers && !comments && text.find_first_of("()") == std::string::npos) return;
  colouring = true;
  if (fixedHeight > 0) {
    QTextCursor all(document());
    // Joins the change that led here, so one undo takes back the typing and the height together.
    all.joinPreviousEditBlock();
    all.select(QTextCursor::Document);
    QTextCharFormat height;
    height.setFontPointSize(fixedHeight / 20.0);
    all.mergeCharFormat(height);
    all.endEditBlock();
  }
  ColorizeText(this, colourComments != 0, commentColour ? commentColour() : 0x0000FF);
  colouring = false;
}

void CRichEdit2::EnableColorize() {
  // Changes made while signals were blocked did not reach Colorize, hence the direct call below.
  blockSignals(false);
  setLineWrapMode(QTextEdit::WidgetWidth);
  Colorize();
}

int CRichEdit2::CreateRTF(QWidget* parent) {
  if (!parent) {
    if (VerboseLevel()) VerboseLog("Failed to create the rtf\n");
    return -1;
  }
  // setParent leaves the widget hidden, so the caller has to show it.
  setParent(parent);
  setGeometry(2, 2, 288, 248);
  // The name doubles as the control's number: CRichEditNotify2 converts it with toInt and passes
  // it to its owner.
  setObjectName(QStringLiteral("5"));
  setLineWrapMode(QTextEdit::WidgetWidth);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  return 0;
}

void CRichEditNotify2::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    setFocus();
    // The owner is told on the press, before QTextEdit handles it. A name that is not a number is
    // passed as 0.
    if (notifyParent) notifyParent(kRichEditRightClick, objectName().toInt());
  }
  CRichEdit2::mousePressEvent(event);
}

void CRichEditNotify2::contextMenuEvent(QContextMenuEvent* event) {
  // Accepting keeps the event from going on to the parent widget. For the mouse it ends there, or
  // the owner would be told twice of one click.
  event->accept();
  if (event->reason() == QContextMenuEvent::Mouse) return;
  setFocus();
  if (notifyParent) notifyParent(kRichEditRightClick, objectName().toInt());
}

// Setting the same text again would move the caret, drop the undo history and signal a change, so
// it is compared first. A null window fails both casts and the last test, and nothing happens.
void SetWindowTextIfChanged(QWidget* window, const char* text) {
  const QString wanted = text ? QString::fromLatin1(text) : QString();
  if (auto* line = qobject_cast<QLineEdit*>(window)) {
    if (line->text() != wanted) line->setText(wanted);
  } else if (auto* box = qobject_cast<QTextEdit*>(window)) {
    if (box->toPlainText() != wanted) box->setPlainText(wanted);
  } else if (window && window->windowTitle() != wanted) {
    window->setWindowTitle(wanted);
  }
}

}  // namespace orvx
