#include "circuit/bom_settings.h"

#include <strings.h>

namespace orvx {
namespace {

struct ColumnRow {
  const char* heading;
  const char* stem;
  const char* name;
  int kind;
  int width;
  int digits;
};

constexpr ColumnRow kColumns[kBomColumnCount] = {
    {"Type", "Type", "TYPE", kBomKindText, 15, 0},
    {"Value", "Value", "VALUE", kBomKindText, 15, 0},
    {"Qty.", "Qnt", "QTY", kBomKindNumber, 10, 0},
    {"Unit Power", "UnitPower", "UNITPOWER", kBomKindNumber, 10, 2},
    {"Total Power", "TotalPower", "TOTALPOWER", kBomKindNumber, 11, 2},
    {"Unit Cost", "UnitCost", "UNITCOST", kBomKindNumber, 10, 4},
    {"Total Cost", "TotalCost", "TOTALCOST", kBomKindNumber, 10, 4},
    {"", "User1", "USER1", kBomKindEither, 30, 0},
    {"", "User2", "USER2", kBomKindEither, 30, 0},
    {"", "User3", "USER3", kBomKindEither, 30, 0},
    {"", "User4", "USER4", kBomKindEither, 30, 0},
    {"Parts", "Parts", nullptr, kBomKindText, 20, 0},
};

bool Valid(int column) { return column >= 0 && column < kBomColumnCount; }

void ColumnDefaults(BomColumn& c, int column) {
  c.alignment = kBomRight;
  c.digits = 0;
  c.width = kColumns[column].width;
  c.digits = kColumns[column].digits;
  if (IsBomUserColumn(column)) c.type = kBomText;
  if (column == kBomParts) c.alignment = kBomLeft;
}

}  // namespace

BomSettings::BomSettings() {
  for (BomColumn& c : columns) InitBomColumn(c);
  SetBomDefaults(*this, -1);
}

void InitBomColumn(BomColumn& column) {
  column.type = kBomText;
  column.alignment = kBomRight;
  column.width = 0;
  column.show = 0;
}

void SetBomDefaults(BomSettings& s, int column) {
  if (column >= 0) {
    if (Valid(column)) ColumnDefaults(s.columns[column], column);
    return;
  }
  for (int i = 0; i < kBomColumnCount; ++i) {
    s.order[i] = i;
    BomColumn& c = s.columns[i];
    c.show = 1;
    if (kColumns[i].kind == kBomKindText) c.type = kBomText;
    if (kColumns[i].kind == kBomKindNumber) c.type = kBomNumber;
    ColumnDefaults(c, i);
  }
  s.sortColumn = kBomSortFirst;
  s.expand = 0;
  s.viewReport = 1;
  s.groupParts = 1;
  s.delimiter = ' ';
}

const char* BomColumnHeading(int column) { return Valid(column) ? kColumns[column].heading : ""; }

std::string BomColumnTitle(const BomSettings& settings, int column) {
  if (IsBomUserColumn(column)) return settings.userAttribute[column - kBomUser1];
  return BomColumnHeading(column);
}

const char* BomColumnKeyStem(int column) { return Valid(column) ? kColumns[column].stem : nullptr; }

const char* BomColumnName(int column) { return Valid(column) ? kColumns[column].name : nullptr; }

int BomColumnByName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kBomColumnCount; ++i)
    if (kColumns[i].name && strcasecmp(kColumns[i].name, name) == 0) return i;
  return -1;
}

int BomColumnKind(int column) { return Valid(column) ? kColumns[column].kind : kBomKindText; }

}  // namespace orvx
