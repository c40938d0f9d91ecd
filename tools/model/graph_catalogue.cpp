// The graph catalogue: the graphs of every standard part type in order,
// with their axes, styles, fitted parameters, sign multipliers, default
// ranges and measurement-condition defaults.
#include "tools/model/mdl_document.h"

namespace orvx {
namespace {

// clang-format off
// name, log, x from y, style, columns, fitted, conditions, signs, ranges
// (x min, y min, x max, y max), x / y / z texts, fitted parameters.
const MdlGraphTemplate kDiodeGraphs[] = {
    {"If vs. Vf", 1, 1, 0, 2, 3, {"", "", ""}, {1, 1, 1, 1}, {0, 1e-6, 1, 0.1}, "Vf", "If", "", {"IS", "N", "RS"}},
    {"Cj vs. Vr", 3, 0, 0, 2, 3, {"", "", ""}, {1, 1, 1, 1}, {0.1, 1e-13, 10, 1e-10}, "Vr", "Cj", "",
     {"CJO", "M", "VJ", "FC", "EG", "XTI"}},
    {"Id vs. Vrev", 1, 0, 0, 2, 1, {"", "", ""}, {1, 1, 1, 1}, {5, 1e-9, 55, 1e-6}, "Vrev", "Id ", "",
     {"RL", "BV"}},
    {"Trr vs. Ir/If", 3, 0, 0, 2, 1, {"", "", ""}, {1, 1, 1, 1}, {0.1, 1e-6, 10, 1e-4}, "Ir/If", "Trr", "",
     {"TT"}},
};

const MdlGraphTemplate kBipolarGraphs[] = {
    {"Vbe vs. Ic", 2, 0, 0, 2, 3, {"", "", ""}, {1, 1, 1, 1}, {1e-5, 0, 1, 0.5}, "Ic", "Vbe", "", {"RE", "NF", "IS"}},
    {"hoe vs. Ic", 3, 0, 0, 2, 1, {"Vce", "", ""}, {1, 1, 1, 1}, {1e-5, 1e-6, 1, 1e-5}, "Ic", "hoe", "", {"VAF"}},
    {"Beta vs. Ic", 3, 0, 0, 2, 5, {"Vce", "", ""}, {1, 1, 1, 1}, {1e-5, 1, 1, 300}, "Ic", "Beta", "",
     {"NE", "ISE", "BF", "IKF", "NK"}},
    {"Vce vs. Ic", 2, 0, 0, 2, 5, {"Ic/Ib", "", ""}, {1, 1, 1, 1}, {1e-5, 0, 10, 0.5}, "Ic", "Vce", "",
     {"RC", "BR", "NC", "ISC", "IKR"}},
    {"Cob vs. Vcb", 3, 0, 0, 2, 4, {"", "", ""}, {1, 1, 1, 1}, {0.1, 1e-13, 10, 1e-11}, "Vcb", "Cob", "",
     {"CJC", "MJC", "VJC", "FC"}},
    {"Cib vs. Veb", 3, 0, 0, 2, 3, {"", "", ""}, {1, 1, 1, 1}, {0.1, 1e-13, 10, 1e-11}, "Veb", "Cib", "",
     {"CJE", "MJE", "VJE"}},
    {"TS vs. Ic", 3, 0, 0, 2, 1, {"Ic/Ib", "", ""}, {1, 1, 1, 1}, {0.001, 1e-10, 0.1, 1e-7}, "Ic", "TS", "", {"TR"}},
    {"FT vs. Ic", 3, 0, 0, 2, 4, {"Vce", "", ""}, {1, 1, 1, 1}, {0.001, 5e7, 0.1, 5e8}, "Ic", "FT", "",
     {"TF", "ITF", "XTF", "VTF"}},
};

const MdlGraphTemplate kMosfetGraphs[] = {
    {"Gfs vs. Ids", 0, 0, 0, 2, 2, {"", "", ""}, {1, 1, -1, 1}, {0, 0, 50, 20}, "Ids", "Gfs", "",
     {"W", "RS", "KP", "L", "VTO"}},
    {"Ron vs. Id", 0, 0, 0, 2, 1, {"Vgs", "", ""}, {1, 1, -1, 1}, {0, 0, 10, 5}, "Id", "Ron", "", {"RD"}},
    {"Ids vs. Vds", 0, 0, 0, 3, 5, {"", "", ""}, {1, 1, -1, -1}, {0, 0, 10, 10}, "Vds", "Ids", "Vgs",
     {"W", "VTO", "LAMBDA", "RS", "RD", "KP", "L"}},
    {"Idss vs. Vds", 0, 0, 0, 2, 1, {"", "", ""}, {1, 1, -1, -1}, {0, 1, 10, 10}, "Vds", "Idss", "", {"RDS"}},
    {"Cds vs. Vds", 2, 0, 1, 3, 1, {"Vds", "", ""}, {1, 1, 1, 1}, {1, 0, 100, 1e-8}, "Ciss", "Coss", "Crss",
     {"CBD", "PB", "MJ", "FC"}},
    {"Vgs vs. Qg", 0, 1, 2, 2, 2, {"Vds", "Id ", ""}, {1, 1, 1, 1}, {0, 0, 1e-7, 20}, "Q1", "Q2", "",
     {"CGSO", "CGDO"}},
    {"No Graph", 0, 1, 3, 1, 1, {"Vdd", "Id ", ""}, {1, 1, 1, 1}, {0, 1, 10, 10}, "Tf", "", "", {"RG"}},
};

const MdlGraphTemplate kJfetGraphs[] = {
    {"Id vs. Vgs", 0, 1, 0, 2, 3, {"Vds", "", ""}, {-1, 1, 1, -1}, {0, 0, 5, 0.1}, "Vgs", "Id", "",
     {"BETA", "VTO", "RS"}},
    {"Gos vs. Id", 3, 0, 0, 2, 1, {"", "", ""}, {1, 1, -1, 1}, {1e-4, 1e-7, 0.01, 1e-5}, "Id", "Gos", "",
     {"LAMBDA"}},
    {"Crss vs. Vgs", 1, 0, 0, 2, 2, {"Vds", "", ""}, {-1, 1, 1, 1}, {0, 1e-12, 10, 1e-11}, "Vgs", "Crss", "",
     {"CGD", "PB", "FC"}},
    {"Ciss vs. Vgs", 1, 0, 0, 2, 1, {"Vds", "", ""}, {-1, 1, 1, 1}, {0, 1e-12, 10, 1e-11}, "Vgs", "Ciss", "",
     {"CGS"}},
    {"En vs. Freq", 3, 0, 0, 2, 2, {"Ids", "", ""}, {1, 1, 1, 1}, {0.01, 1e-9, 100, 1e-7}, "Frequency", "En", "",
     {"KF", "AF"}},
};

const MdlGraphTemplate kOpampGraphs[] = {
    {"No Graph", 0, 0, 2, 0, 7, {"", "", ""}, {1, 1, 1, 1}, {0, 0, 0, 0}, "", "", "",
     {"LEVEL", "TYPE", "C", "A", "ROUTAC", "ROUTDC", "VOFF"}},
    {"No Graph", 0, 0, 2, 0, 7, {"", "", ""}, {1, 1, 1, 1}, {0, 0, 0, 0}, "", "", "",
     {"IOFF", "SRP", "SRN", "IBIAS", "VEE", "VCC", "VPS"}},
    {"No Graph", 0, 0, 2, 0, 6, {"", "", ""}, {1, 1, 1, 1}, {0, 0, 0, 0}, "", "", "",
     {"VNS", "CMRR", "GBW", "PM", "PD", "IOSC"}},
};

const MdlGraphTemplate kCoreGraphs[] = {
    {"B vs. H", 0, 0, 0, 3, 4, {"", "", ""}, {1, 1, 1, 1}, {-5, -5000, 5, 5000}, "H", "B", "Region",
     {"MS", "A", "C", "K", "AREA", "PATH", "GAP"}},
};

// Condition defaults by part type * 10 + graph: the first two values.
struct ConditionDefault {
  int key;
  double first, second;
};
constexpr ConditionDefault kConditionDefaults[] = {
    {11, 10, 0}, {12, 5, 0},   {13, 10, 0},  {14, 0, 0},  {15, 0, 0},  {16, 10, 0},  {17, 10, 0},
    {21, 10, 0}, {22, 10, 10}, {24, 25, 0},  {25, 50, 20}, {26, 200, 10}, {30, 15, 0}, {33, 15, 0},
};
// clang-format on

}  // namespace

const MdlGraphTemplate* GraphCatalogue(int partType, int* count) {
  const MdlGraphTemplate* table = nullptr;
  int n = 0;
  switch (partType) {
    case kMdlDiode:
      table = kDiodeGraphs, n = 4;
      break;
    case kMdlBipolar:
      table = kBipolarGraphs, n = 8;
      break;
    case kMdlMosfet:
      table = kMosfetGraphs, n = 7;
      break;
    case kMdlJfet:
      table = kJfetGraphs, n = 5;
      break;
    case kMdlOpamp:
      table = kOpampGraphs, n = 3;
      break;
    case kMdlCore:
      table = kCoreGraphs, n = 1;
      break;
    default:
      break;
  }
  if (count) *count = n;
  return table;
}

int CatalogueGraphCount(int partType) {
  int n = 0;
  GraphCatalogue(partType, &n);
  return n;
}

double DefaultConditionValue(int partType, int graph, int which) {
  const int key = partType * 10 + graph;
  for (const ConditionDefault& d : kConditionDefaults)
    if (d.key == key) return which == 0 ? d.first : d.second;
  return 0;
}

}  // namespace orvx
