// What the filter designer's files share (not part of its interface):
// controls placed in dialog units and found by their id, texts of the
// string table and numbers written in full.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <string>

#include "core/resources/resource_texts.h"

namespace orvx::filter_designer {

// The control a page keeps under the id, or null.
template <class Map>
typename Map::mapped_type FoundOrNull(const Map& controls, int id) {
  auto it = controls.find(id);
  return it == controls.end() ? nullptr : it->second;
}

inline std::string Res(int id) {
  char text[256];
  LoadResString(text, sizeof text, id);
  return text;
}

inline std::string G16(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

inline int UnitsX(const QWidget* w, int units) {
  return units * QFontMetrics(w->font()).averageCharWidth() / 4;
}
inline int UnitsY(const QWidget* w, int units) { return units * QFontMetrics(w->font()).height() / 8; }

template <class W>
W* Place(QWidget* page, W* w, int id, int x, int y, int width, int height) {
  if (id) w->setObjectName(QString::number(id));
  w->setGeometry(UnitsX(page, x), UnitsY(page, y), UnitsX(page, width), UnitsY(page, height));
  return w;
}

}  // namespace orvx::filter_designer
