// Sections of work during which message dialogs are held back (a title
// built for the moment, drawing): the main window counts them, and while
// its count is above zero messages go to the error window only and
// expressions compile quietly. The desktop's report host answers
// QuietCounter with this count; without a main window nothing reads it.
#pragma once

namespace orvx {

// The number of open sections of the first (0) or second (1) counter.
int QuietSectionCount(int which);

// One section: the counter is raised for the object's lifetime.
class QuietSection {
 public:
  explicit QuietSection(int which = 0);
  ~QuietSection();
  QuietSection(const QuietSection&) = delete;
  QuietSection& operator=(const QuietSection&) = delete;

 private:
  int which_;
};

}  // namespace orvx
