// The animation timer of pictures (timer 6754 of the main window, every
// 10 ms): while at least one picture animates, each tick moves the animated
// pictures of the open circuit windows on and redraws the windows whose
// pictures changed. A run that is going and not paused stops the frames.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvx {

inline constexpr int kAnimationTimerId = 6754;
inline constexpr int kAnimationTimerMs = 10;

// Installs the timer's start and stop with the pictures' animation
// (desktop start-up).
void InstallPictureAnimation();
// One tick at the given time (milliseconds), over the circuit windows and
// the analysis documents: the windows redrawn.
int AnimationTick(std::uint32_t now);
// Whether the timer runs now.
bool AnimationTimerRunning();

// Around writing a picture file: the pictures of open circuit windows and
// analysis documents that show the file are released first (true when one was), and afterwards
// every picture without an image is loaded again, its window redrawn.
bool ReleaseOpenPicturesOfFile(const std::string& path);
void ReloadOpenMissingPictures();

}  // namespace orvx
