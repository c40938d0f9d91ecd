// What the attribute dialog's files share (attribute_dlg.cpp and the
// attribute_dlg_*.cpp files beside it): the text conversion, where a SPICE
// source's waveform tabs sit and the stimulus text of a stimulus part.
#pragma once

#include <QString>
#include <string>

namespace orvx::attribute_dlg {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// A source's waveform tabs (dialog units), where other parts show their
// model area, and the height the dialog then needs.
inline constexpr int kTabsLeft = 7, kTabsTop = 166, kTabsWidth = 356, kTabsHeight = 104;
inline constexpr int kSourceDialogHeight = 291;

// A stimulus text as one COMMAND: a leading ".define NAME" dropped, its
// continuation lines ("+...") joined, comment lines left out.
std::string StimulusBody(const std::string& text);

}  // namespace orvx::attribute_dlg
