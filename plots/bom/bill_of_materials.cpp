/*
 * Builds a bill of materials from a circuit's parts and delivers it as an aligned text file or as
 * workbook cells. CollectBomParts gathers the parts and refreshes a record of value, cost and
 * power for each; BuildBillOfMaterials then fills sort keys, sorts a copy of the parts, merges
 * matching ones into rows and adds totals. The caller's BomPartList keeps the collected parts
 * between builds until FreeBomPartRecords clears them, while user columns in the settings are
 * adjusted in place.
 */
#include "plots/bom/bill_of_materials.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/utilities/time_texts.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "plots/workbook/excel_workbook.h"

namespace orvx {
namespace {

std::uint64_t NamedAttribute(const char* name) { return LookupAttributeIndex(name); }

const char* Text(const ComponentItem* part, const char* name) {
  return GetAttributeText(part, NamedAttribute(name));
}

int TypeOf(const ComponentItem* part) { return part && part->definition ? part->definition->type : 0; }

const char* TypeName(const ComponentItem* part) {
  const char* name = ComponentTypeRow(TypeOf(part)).name;
  return name ? name : "";
}

bool EqualNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Blank text counts as 0 without reaching the evaluator, so a part with an empty COST or POWER
// adds nothing to the sums.
double Evaluate(CThread& context, const std::string& text) {
  if (text.find_first_not_of(" \t") == std::string::npos) return 0;
  return EvaluateTextValue(text.c_str(), &context);
}

// Looking up a part with no record yet creates one, which is how CollectBomParts fills the list
// after a clear; that is why even the comparing functions take the list as non-const.
BomPartRecord& RecordOf(BomPartList& list, const ComponentItem* part) { return list.records[part]; }

std::string RightTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Mostly used to remove the delimiter that each text cell leaves behind it, so that a line does
// not end in one.
void DropLast(std::string& text) {
  if (!text.empty()) text.pop_back();
}

// Parts of the generated circuit that the list takes: present in the active
// section, and no connector, blank text or part without a type.
bool IsListed(const CThread& context, const DrawingItem* item, int section, bool expand) {
  if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) return false;
  // Items whose macroInstance is 1 must also be placed as drawing items; all others are taken only
  // for an expanded list.
  if (item->place.macroInstance == 1) {
    if (item->place.placeKind != kPlaceDrawingItem) return false;
  } else if (!expand) {
    return false;
  }
  return IsCountedComponent(TypeOf(static_cast<const ComponentItem*>(item)));
}

// "#,##0" with the column's digits after the point.
std::string WorkbookNumberFormat(const BomSettings& s, int column) {
  std::string format = "#,##0";
  if (s.columns[column].digits > 0)
    format += "." + std::string(static_cast<std::size_t>(s.columns[column].digits), '0');
  return format;
}

// Sends a cell to the workbook when there is one and otherwise appends it to the text. The sheet
// column matters only to the workbook; in text a cell's place follows from the order of the calls,
// so cells must be written left to right.
struct Writer {
  CThread& context;
  BomSettings& s;
  BomPartList& list;
  CMSExcel* book;
  std::string text;
  int row = 1;  // workbook row

  void Cell(int column, int sheetColumn, const std::string& value) {
    if (book)
      book->SetText(sheetColumn, row, BomExcelAlignment(s, column), nullptr, value);
    else
      WriteBomTextCell(s, text, column, value);
  }
  void Number(int column, int sheetColumn, double value) {
    if (!book) {
      WriteBomNumberCell(s, text, column, value);
      return;
    }
    // The value goes in as a number with a display format, not as formatted text, so that the SUM
    // formulas of the totals row can add it.
    book->SetText(sheetColumn, row, BomExcelAlignment(s, column), WorkbookNumberFormat(s, column).c_str(),
                  value);
  }
};

// Returns a negative, zero or positive result for the chosen sort column. A column without a case
// here compares as equal, and the stable sort then leaves the parts in their collected order.
int CompareBomParts(const BomSettings& s, BomPartList& list, CThread& context, const ComponentItem* a,
                    const ComponentItem* b) {
  const BomPartRecord& ra = RecordOf(list, a);
  const BomPartRecord& rb = RecordOf(list, b);
  auto sign = [](double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
  const int column = s.sortColumn - kBomSortFirst;
  switch (column) {
    case kBomType:
      return TypeOf(a) == TypeOf(b) ? 0 : strcasecmp(TypeName(a), TypeName(b));
    case kBomValue:
      return strcasecmp(ra.value.c_str(), rb.value.c_str());
    case kBomQty:
    case kBomTotalPower:
    case kBomTotalCost:
      // These three compare group sums, so BuildBillOfMaterials must have filled the sort keys
      // before it sorts.
      return sign(ra.sortKey - rb.sortKey);
    case kBomUnitPower:
      return sign(ra.unitPower - rb.unitPower);
    case kBomUnitCost:
      return sign(ra.unitCost - rb.unitCost);
    default:
      break;
  }
  if (!IsBomUserColumn(column)) return 0;
  const std::string& name = s.userAttribute[column - kBomUser1];
  const std::string ta = BomAttributeText(a, name), tb = BomAttributeText(b, name);
  // Numeric columns compare by value: 9 comes before 10, while as text "10" would come before "9".
  if (s.columns[column].type == kBomNumber) return sign(Evaluate(context, ta) - Evaluate(context, tb));
  return strcasecmp(ta.c_str(), tb.c_str());
}

}  // namespace

// Rebuilds the part list only when it is not valid, but refreshes the records on every call, so
// changed costs, powers or values show up without generating the circuit again. Returns 0, the
// generate hook's error code, or 1 when no part qualifies; in both failures the list stays invalid
// and the next call starts over.
int CollectBomParts(CThread& context, BomSettings& s, BomPartList& list, const BomBuildHooks& hooks) {
  if (!list.valid) {
    FreeBomPartRecords(list);
    if (list.generated && hooks.resetGenerated) hooks.resetGenerated(context);
    list.generated = false;
    if (hooks.generate) {
      const int code = hooks.generate(context, s.expand != 0);
      // Set before the code is tested, so that a generation that failed is also reset by the next
      // call.
      list.generated = true;
      if (code) return code;
    }
    const int section = context.GetActiveSectionIndex();
    for (CNode* node = context.items.head; node; node = node->next) {
      auto* item = static_cast<DrawingItem*>(node);
      if (IsListed(context, item, section, s.expand != 0))
        list.parts.push_back(static_cast<ComponentItem*>(item));
    }
    if (list.parts.empty()) return 1;
    list.valid = true;
  }
  for (ComponentItem* part : list.parts) {
    BomPartRecord& r = RecordOf(list, part);
    int rc = 0;
    // Must restart at 0, because BuildBillOfMaterials adds to the key; with a valid list kept from
    // an earlier build the sums would otherwise grow each time.
    r.sortKey = 0;
    r.unitCost = Evaluate(context, GetPartAttribute(context, part, NamedAttribute("COST"), &rc));
    r.unitPower = Evaluate(context, GetPartAttribute(context, part, NamedAttribute("POWER"), &rc));
    const std::uint64_t attribute = BomValueAttribute(part);
    r.value =
        s.expandDefines ? GetPartAttribute(context, part, attribute, &rc) : GetAttributeText(part, attribute);
  }
  return 0;
}

namespace {

// Leaves the writer's row at the first free workbook row, which the heading code relies on. The
// date stamp takes a row or line only when it is not empty.
void TitleLines(Writer& w, const BomSettings& s, const BomBuildHooks& hooks, const std::string& circuitName) {
  std::string user, company;
  if (hooks.names) hooks.names(user, company);
  const std::string stamp = FormatDateTimeStamp(true, 256);
  if (w.book) {
    w.book->SetText(1, w.row++, kXlLeft, nullptr, std::string("Bill of Materials"));
    w.book->SetText(1, w.row, kXlLeft, nullptr, circuitName);
    w.book->SetText(2, w.row, kXlLeft, nullptr, company);
    w.book->SetText(3, w.row++, kXlLeft, nullptr, user);
    if (!stamp.empty()) w.book->SetText(1, w.row++, kXlLeft, nullptr, stamp);
    return;
  }
  w.text += "Bill of Materials\n";
  std::string line = circuitName + s.delimiter + company + s.delimiter + user;
  // Trailing delimiters go only when nothing follows them. With a user but no company both stay,
  // as in "amp.cir,,user", so the user remains the third field.
  if (user.empty()) {
    DropLast(line);
    if (company.empty()) DropLast(line);
  }
  w.text += line + "\n";
  if (!stamp.empty()) w.text += stamp + "\n";
}

// Where the Parts column starts in a text line.
int PartsColumnStart(const BomSettings& s) {
  // Six characters are the item number, five wide, and its delimiter; every shown column adds its
  // width and one delimiter. Shown columns of width 8 and 10 give 6 + 9 + 11 = 26.
  int start = 6;
  for (int p = 0; p < kBomParts; ++p)
    if (s.columns[s.order[p]].show) start += s.columns[s.order[p]].width + 1;
  return start;
}

// Writes the collected names as a full Parts cell, then starts a new text line indented to the
// Parts column. Clearing the line lets the caller go on collecting names in it.
void WrapBomPartsCell(const BomSettings& s, std::string& out, std::string& line) {
  std::string cell;
  WriteBomTextCell(s, cell, kBomParts, line);
  DropLast(cell);
  out += cell + "\n" + std::string(static_cast<std::size_t>(PartsColumnStart(s)), ' ');
  line.clear();
}

}  // namespace

// Chooses the attribute that stands for the part's value: the model attribute for macros,
// subcircuits and types whose model is not optional, otherwise the type's value attribute. If the
// part has neither that nor a fallback, the first choice is still returned, so callers must expect
// an attribute the part does not have.
std::uint64_t BomValueAttribute(const ComponentItem* part) {
  const int type = TypeOf(part);
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  std::uint64_t attribute;
  if (type == kRowMacro || type == kRowSubckt)
    attribute = static_cast<std::uint64_t>(ModelAttributeOf(type));
  else if (row.modelType >= 0 && !(row.flags & kFlagModelOptional) && ModelAttributeOf(type) != 0)
    attribute = static_cast<std::uint64_t>(ModelAttributeOf(type));
  else
    attribute = static_cast<std::uint64_t>(GetValueAttributeIndex(part));
  if (FindAttribute(part, attribute)) return attribute;
  // Without it: the first of the type's other value attributes the part has.
  for (const std::int64_t key : row.defaultAttributes)
    if (key > static_cast<std::int64_t>(kAttrIdPart) && FindAttribute(part, static_cast<std::uint64_t>(key)))
      return static_cast<std::uint64_t>(key);
  return attribute;
}

// An attribute on the part wins over the definition's memo, even when its value is null and the
// result is empty. The memo is used only when the part has no attribute of that name.
std::string BomAttributeText(const ComponentItem* part, const std::string& name) {
  if (name.empty() || !part) return {};
  if (const AttributeNode* node = FindAttribute(part, NamedAttribute(name.c_str())))
    return node->value ? node->value : "";
  if (EqualNoCase(name, kBomComponentMemo) && part->definition) return part->definition->memo;
  return {};
}

// Two parts share a row when they agree in every compared column that is shown, so hiding a column
// can merge rows. User columns are compared whenever they have a name, whatever their show flag
// says.
int BomPartsMatch(const BomSettings& s, CThread& /*context*/, BomPartList& list, const ComponentItem* a,
                  const ComponentItem* b) {
  if (s.columns[kBomType].show && TypeOf(a) != TypeOf(b)) return 0;
  if (s.columns[kBomValue].show && !EqualNoCase(RecordOf(list, a).value, RecordOf(list, b).value)) return 0;
  // Cost and power are compared as text, not by value: "1" and "1.0" keep two parts in separate
  // rows.
  if (s.columns[kBomUnitCost].show && !EqualNoCase(Text(a, "COST"), Text(b, "COST"))) return 0;
  if (s.columns[kBomUnitPower].show && !EqualNoCase(Text(a, "POWER"), Text(b, "POWER"))) return 0;
  for (int u = 0; u < kBomUserColumns; ++u) {
    const std::string& name = s.userAttribute[u];
    if (!name.empty() && !EqualNoCase(Text(a, name.c_str()), Text(b, name.c_str()))) return 0;
  }
  return 1;
}

// Appends exactly the column's width plus one delimiter. In a column of 8, "resistor10" becomes
// "resis..."; columns of 3 or less have no room for the dots and cut plainly.
void WriteBomTextCell(const BomSettings& s, std::string& out, int column, const std::string& text) {
  const BomColumn& c = s.columns[column];
  const int width = std::max(0, c.width);
  // A text longer than its column ends in "..." where it is cut, so a
  // reader sees that the cell does not hold all of it.
  std::string cut = text.substr(0, static_cast<std::size_t>(width));
  if (text.size() > cut.size() && width > 3) cut.replace(cut.size() - 3, 3, "...");
  const std::size_t pad = static_cast<std::size_t>(width) - cut.size();
  if (c.alignment == kBomLeft) {
    out += cut + std::string(pad, ' ');
  } else if (c.alignment == kBomCenter) {
    // An odd remainder goes to the right: 3 spare characters become 1 before the text and 2 after
    // it.
    out += std::string(pad / 2, ' ') + cut + std::string(pad - pad / 2, ' ');
  } else {
    out += std::string(pad, ' ') + cut;
  }
  out += s.delimiter;
}

// Fits a number by giving up decimals first, then by changing to exponent form, and last by
// filling the cell with '#'.
void WriteBomNumberCell(const BomSettings& s, std::string& out, int column, double value) {
  const BomColumn& c = s.columns[column];
  const int width = std::max(0, c.width);
  char buffer[512];
  auto format = [&](const char* f, int precision) {
    std::snprintf(buffer, sizeof buffer, f, width, std::clamp(precision, 0, 100), value);
    return std::string(buffer);
  };
  std::string number = format("%*.*f", c.digits);
  const int length = static_cast<int>(number.size());
  if (length > width) {
    // The number of decimals that still fit. With 3 digits and width 7, 1234.5678 prints as
    // "1234.568", 8 characters, so p = 3 + 7 - 8 = 2 and "1234.57" fits. At -1 only the decimal
    // point is too much, and precision 0 drops it: 12345 with 2 digits in width 5 becomes "12345".
    const int p = c.digits + width - length;
    if (p < -1) {
      // Exponent form needs room besides its decimals for the leading digit, the point, the
      // exponent and, for negative values, a sign. At width 9 a positive value gets 2 decimals, as
      // in "1.23e+10"; a negative precision means that not even this form fits.
      const int precision = width - 8 + (value >= 0 ? 1 : 0);
      number = precision >= 0 ? format("%*.*e", precision) : std::string();
    } else {
      number = format("%*.*f", p == -1 ? 0 : p);
    }
    // A number that does not fit even in exponent form is never cut (the
    // cut text would read as another number): the cell is filled with '#'.
    if (number.empty() || static_cast<int>(number.size()) > width)
      number = std::string(static_cast<std::size_t>(width), '#');
  }
  // The format pads on the left to the full width. That padding has to go, or a left-aligned or
  // centered column would still show its numbers on the right.
  const std::size_t first = number.find_first_not_of(' ');
  number = first == std::string::npos ? std::string() : RightTrimmed(number.substr(first));
  WriteBomTextCell(s, out, column, number);
}

// Wide enough for the attribute's name, which can head the column, and for the longest text among
// the parts, up to kBomMaxUserWidth.
int BomUserColumnWidth(const BomPartList& list, const std::string& attribute) {
  std::size_t width = attribute.size();
  for (const ComponentItem* part : list.parts)
    width = std::max(width, BomAttributeText(part, attribute).size());
  return static_cast<int>(std::min<std::size_t>(width, kBomMaxUserWidth));
}

int BomExcelAlignment(const BomSettings& s, int column) {
  const int a = s.columns[column].alignment;
  return a == kBomCenter ? kXlCenter : a == kBomRight ? kXlRight : kXlLeft;
}

// Replaces the last extension, so "amp.cir" gives "amp.bom"; a name without one gets ".bom"
// appended. An empty circuit path gives an empty result.
std::string DefaultBomPath(const std::string& circuitPath) {
  if (circuitPath.empty()) return {};
  return std::filesystem::path(circuitPath).replace_extension("bom").string();
}

// Drops only the list's pointers and records, not the components themselves. The generated flag is
// left alone, because CollectBomParts needs it afterwards to decide whether the generated circuit
// must be reset.
void FreeBomPartRecords(BomPartList& list) {
  list.records.clear();
  list.parts.clear();
  list.valid = false;
}

// Returns 0 on success, the error code of collecting or writing, or 1 when there are no parts or
// there is neither a workbook nor an output path. The workbook branch returns before any file or
// text window is opened.
int BuildBillOfMaterials(CThread& context, BomSettings& s, BomPartList& list, const BomBuildHooks& hooks) {
  if (hooks.waitCursor) hooks.waitCursor(true);
  // Turns the wait cursor off in its destructor, so each of the early returns below restores it.
  struct CursorOff {
    const BomBuildHooks& h;
    ~CursorOff() {
      if (h.waitCursor) h.waitCursor(false);
    }
  } cursor{hooks};
  if (const int code = CollectBomParts(context, s, list, hooks)) return code;

  // Sort keys: what the sort column sums over the parts equal to each.
  const int sortColumn = s.sortColumn - kBomSortFirst;
  // Every part gets the sum over its whole group, itself included: three matching parts each get a
  // quantity key of 3 and so sort alike. This compares all pairs, so the work grows with the
  // square of the part count.
  if (sortColumn == kBomQty || sortColumn == kBomTotalPower || sortColumn == kBomTotalCost)
    for (ComponentItem* a : list.parts) {
      BomPartRecord& ra = RecordOf(list, a);
      for (ComponentItem* b : list.parts) {
        if (!BomPartsMatch(s, context, list, a, b)) continue;
        const BomPartRecord& rb = RecordOf(list, b);
        ra.sortKey += sortColumn == kBomQty ? 1 : sortColumn == kBomTotalPower ? rb.unitPower : rb.unitCost;
      }
    }
  std::vector<ComponentItem*> parts = list.parts;
  // Works on a copy, so the collected order in the list survives for the next build, and parts
  // that compare equal keep that order.
  std::stable_sort(parts.begin(), parts.end(), [&](const ComponentItem* a, const ComponentItem* b) {
    return CompareBomParts(s, list, context, a, b) < 0;
  });

  for (int u = 0; u < kBomUserColumns; ++u) {
    std::string& name = s.userAttribute[u];
    if (name == kBomNoAttribute) name.clear();
    BomColumn& c = s.columns[kBomUser1 + u];
    // A width below 1 asks for an automatic one. The result is stored in the settings, and the
    // column is shown only if it has an attribute name.
    if (c.width < 1) c.width = BomUserColumnWidth(list, name);
    c.show = name.empty() ? 0 : 1;
  }

  CMSExcel* book = s.workbook;
  if (!book && list.outputPath.empty()) return 1;
  if (!book && !list.textWindowPath.empty() && !EqualNoCase(list.textWindowPath, list.outputPath)) {
    // The list's window shows an earlier output file: it goes.
    if (hooks.closeTextWindow) hooks.closeTextWindow(list.textWindowPath);
    list.textWindowPath.clear();
  }
  const bool hadWindow = !list.textWindowPath.empty();

  Writer w{context, s, list, book, {}, 1};
  TitleLines(w, s, hooks, std::filesystem::path(list.circuitPath).filename().string());
  // Heading line.
  if (book) {
    // Skips one row, which leaves a blank line between the titles and the headings.
    ++w.row;
    book->SetText(1, w.row, kXlRight, nullptr, std::string("Item"));
    int col = 2;
    // kBomParts is both the index of the Parts column and the number of columns that s.order
    // arranges; Parts itself comes after all of them.
    for (int p = 0; p < kBomParts; ++p)
      if (s.columns[s.order[p]].show) w.Cell(s.order[p], col++, BomColumnTitle(s, s.order[p]));
    if (s.columns[kBomParts].show) w.Cell(kBomParts, col, "Parts");
    ++w.row;
  } else {
    char item[32];
    std::snprintf(item, sizeof item, "%5s%c", "Item", s.delimiter);
    std::string heading = item;
    for (int p = 0; p < kBomParts; ++p)
      if (s.columns[s.order[p]].show) WriteBomTextCell(s, heading, s.order[p], BomColumnTitle(s, s.order[p]));
    if (s.columns[kBomParts].show) WriteBomTextCell(s, heading, kBomParts, "Parts");
    DropLast(heading);
    w.text += "\n" + RightTrimmed(heading) + "\n";
  }

  // Rows.
  if (s.expand)
    parts.erase(std::remove_if(
                    parts.begin(), parts.end(),
                    [](const ComponentItem* p) { return TypeOf(p) == kRowMacro || TypeOf(p) == kRowSubckt; }),
                parts.end());
  // Marks parts already placed in a row. The search for members covers all later parts, not just
  // neighbours, so grouping does not depend on the sort bringing equal parts together.
  std::vector<bool> used(parts.size(), false);
  const int firstItemRow = w.row;
  int itemNumber = 0;
  double totalQty = 0, totalPower = 0, totalCost = 0;
  // Part names are joined with ';' when the delimiter is a comma, so that one Parts cell is not
  // read as several fields.
  const char separator = s.delimiter == ',' ? ';' : ',';
  const int partsWidth = s.columns[kBomParts].width;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<ComponentItem*> members{parts[i]};
    if (s.groupParts)
      for (std::size_t j = i + 1; j < parts.size(); ++j)
        if (!used[j] && BomPartsMatch(s, context, list, parts[i], parts[j])) {
          used[j] = true;
          members.push_back(parts[j]);
        }
    const BomPartRecord& last = RecordOf(list, members.back());
    double power = 0, cost = 0;
    for (const ComponentItem* m : members) {
      power += RecordOf(list, m).unitPower;
      cost += RecordOf(list, m).unitCost;
    }
    const int qty = static_cast<int>(members.size());
    totalQty += qty;
    totalPower += power;
    totalCost += cost;
    ++itemNumber;
    const ComponentItem* first = members.front();
    std::string rowText;
    if (book) {
      book->SetText(1, w.row, kXlRight, nullptr, static_cast<double>(itemNumber));
    } else {
      char item[32];
      std::snprintf(item, sizeof item, "%5d%c", itemNumber, s.delimiter);
      w.text += item;
    }
    int col = 2;
    for (int p = 0; p < kBomParts; ++p) {
      const int c = s.order[p];
      if (!s.columns[c].show) continue;
      switch (c) {
        case kBomType:
          w.Cell(c, col, TypeName(first));
          break;
        case kBomValue:
          w.Cell(c, col, RecordOf(list, first).value);
          break;
        case kBomQty:
          // Written as a number rather than through Cell, which would store text and leave the SUM
          // of this column nothing to add.
          if (book)
            book->SetText(col, w.row, BomExcelAlignment(s, c), nullptr, static_cast<double>(qty));
          else
            w.Cell(c, col, std::to_string(qty));
          break;
        case kBomUnitPower:
          w.Number(c, col, last.unitPower);
          break;
        case kBomTotalPower:
          w.Number(c, col, power);
          break;
        case kBomUnitCost:
          w.Number(c, col, last.unitCost);
          break;
        case kBomTotalCost:
          w.Number(c, col, cost);
          break;
        default: {
          const std::string text = BomAttributeText(first, s.userAttribute[c - kBomUser1]);
          if (s.columns[c].type == kBomNumber)
            w.Number(c, col, Evaluate(context, text));
          else
            w.Cell(c, col, text);
        }
      }
      ++col;
    }
    if (s.columns[kBomParts].show) {
      if (book) {
        std::string names;
        for (std::size_t m = 0; m < members.size(); ++m) {
          if (m) names += separator;
          names += GetScopedPartName(&context, members[m]);
        }
        w.Cell(kBomParts, col, names);
      } else {
        std::string line;
        for (std::size_t m = 0; m < members.size(); ++m) {
          const std::string name = GetScopedPartName(&context, members[m]);
          if (m) {
            if (static_cast<int>(line.size()) + 1 > partsWidth && !line.empty())
              WrapBomPartsCell(s, w.text, line);
            line += separator;
          }
          // In a width of 10, "R1,R2,R3," holds 9 characters and "R4" would make 11, so the line
          // is written out and R4 starts the next one. An empty line is never wrapped, as that
          // would only produce a blank line.
          if (static_cast<int>(line.size() + name.size()) > partsWidth && !line.empty())
            WrapBomPartsCell(s, w.text, line);
          line += name;
        }
        std::string cell;
        WriteBomTextCell(s, cell, kBomParts, line);
        DropLast(cell);
        w.text += RightTrimmed(cell);
      }
    } else if (!book) {
      // Without a Parts column the row still ends in the delimiter of its last cell.
      DropLast(w.text);
    }
    if (!book) w.text += "\n";
    ++w.row;
  }
  // After the last item the row counter is already one further. With items in rows 6 to 8 it
  // stands at 9, the sums cover 6 to 8, and the totals go to row 10 after a blank one.
  const int lastItemRow = w.row - 1;

  // Totals.
  if (book) {
    ++w.row;
    book->SetText(1, w.row, kXlRight, nullptr, std::string("Total"));
    int col = 2;
    for (int p = 0; p < kBomParts; ++p) {
      const int c = s.order[p];
      if (!s.columns[c].show) continue;
      if (c == kBomQty || c == kBomTotalPower || c == kBomTotalCost) {
        // The workbook gets formulas instead of computed totals, so its sums follow later edits of
        // the cells.
        const std::string formula = "=SUM(" + CMSExcel::RangeName(col, firstItemRow, col, lastItemRow) + ")";
        const std::string format = c == kBomQty ? std::string() : WorkbookNumberFormat(s, c);
        book->SetFormula(col, w.row, BomExcelAlignment(s, c), c == kBomQty ? nullptr : format.c_str(),
                         formula);
      }
      ++col;
    }
    for (int c = 1; c <= col; ++c) book->AutoFitExcelColumn(c);
    return 0;
  }
  // "Total" is five characters wide like the item numbers, so the cells after it line up with the
  // columns above.
  char total[32];
  std::snprintf(total, sizeof total, "\nTotal%c", s.delimiter);
  w.text += total;
  for (int p = 0; p < kBomParts; ++p) {
    const int c = s.order[p];
    if (!s.columns[c].show) continue;
    // The quantity is summed as a double; the cast makes it print as "12" rather than "12.000000".
    if (c == kBomQty)
      WriteBomTextCell(s, w.text, c, std::to_string(static_cast<long long>(totalQty)));
    else if (c == kBomTotalPower)
      WriteBomNumberCell(s, w.text, c, totalPower);
    else if (c == kBomTotalCost)
      WriteBomNumberCell(s, w.text, c, totalCost);
    else
      w.text += std::string(static_cast<std::size_t>(std::max(0, s.columns[c].width)), ' ') + s.delimiter;
  }
  DropLast(w.text);
  w.text += "\n";

  CTextFile file;
  file.Init();
  // Readable as a run's numeric output is: the list is meant to be passed on.
  const int code = ReplaceFileWith(
      list.outputPath, file, [&] { return file.WriteText(w.text.c_str()); }, "wtc+", nullptr, true);
  // A failed write is reported and returned here, before the text window is opened or its path
  // recorded.
  if (code) {
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), code, list.outputPath.c_str());
    return code;
  }
  if (hooks.openTextWindow) hooks.openTextWindow(list.outputPath, hadWindow);
  // Remembered so that the next text build can tell whether the open window shows its own output
  // file or an earlier one that has to be closed.
  list.textWindowPath = list.outputPath;
  return 0;
}

}  // namespace orvx
