#include "phones/screen_feed.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace phones {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
using Seconds = std::chrono::duration<double>;

// Changed cells this close together go in one run: a run's own few bytes cost more.
constexpr int runGap = 3;

std::string number(double value, int decimals) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string msOf(Clock::time_point t) {
  return number(Milliseconds(t.time_since_epoch()).count(), 3);
}

bool sameCursor(CursorState a, CursorState b) {
  return a.row == b.row && a.column == b.column && a.visible == b.visible;
}

std::string base64(const ScreenCells& cells, int first, int last) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  for (int i = first; i < last; ++i) {
    std::uint16_t cell = cells[static_cast<std::size_t>(i)];
    bytes += static_cast<char>(cell & 0xFF);
    bytes += static_cast<char>(cell >> 8);
  }
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    for (std::size_t k = 0; k < 4; ++k)
      out += i + k <= bytes.size() ? digits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

std::string run(const ScreenCells& cells, int first, int last) {
  return "[" + std::to_string(first) + ",\"" + base64(cells, first, last) + "\"]";
}

}  // namespace

bool ScreenFeed::show(const ScreenCells& cells, CursorState cursor, bool monochrome, double seconds,
                      Clock::time_point now) {
  const bool same = shown_ && cells == cells_ && sameCursor(cursor, cursor_) &&
                    monochrome == monochrome_ &&
                    std::abs(seconds_ + Seconds(now - at_).count() - seconds) <= blinkDrift;
  if (same) return false;
  shown_ = true;
  cells_ = cells;
  cursor_ = cursor;
  monochrome_ = monochrome;
  seconds_ = seconds;
  at_ = now;
  return true;
}

void ScreenFeed::play(const Note& note) {
  notes_.push_back(note);
  if (notes_.size() > maxKeptNotes) {
    notes_.pop_front();
    ++firstNote_;
  }
}

bool ScreenFeed::clockOff(const ViewerSeen& seen) const {
  return std::abs(seen.seconds + Seconds(at_ - seen.at).count() - seconds_) > blinkDrift;
}

std::vector<std::string> ScreenFeed::catchUp(ViewerSeen& seen, Clock::time_point now) const {
  // The notes first: they are due soonest, while the page may take a while to draw.
  std::vector<std::string> frames;
  std::string notes = notesFrame(seen, now);
  if (!notes.empty()) frames.push_back(std::move(notes));
  if (shown_ && (!seen.screen || seen.cells != cells_ || !sameCursor(seen.cursor, cursor_) ||
                 seen.monochrome != monochrome_ || clockOff(seen))) {
    frames.push_back(screenFrame(seen));
    seen = {true, cells_, cursor_, monochrome_, seconds_, at_, seen.notes};
  }
  return frames;
}

std::string ScreenFeed::screenFrame(const ViewerSeen& seen) const {
  std::string runs;
  if (!seen.screen) {
    runs = run(cells_, 0, screenCellCount);
  } else {
    for (int i = 0; i < screenCellCount;) {
      auto differs = [&](int k) {
        return k < screenCellCount &&
               seen.cells[static_cast<std::size_t>(k)] != cells_[static_cast<std::size_t>(k)];
      };
      if (!differs(i)) {
        ++i;
        continue;
      }
      int last = i + 1;
      for (int k = last; k < screenCellCount && k <= last + runGap; ++k)
        if (differs(k)) last = k + 1;
      runs += (runs.empty() ? "" : ",") + run(cells_, i, last);
      i = last;
    }
  }
  return std::string(R"({"type":"screen","whole":)") + (seen.screen ? "0" : "1") + R"(,"mono":)" +
         (monochrome_ ? "1" : "0") + R"(,"clock":[)" + number(seconds_, 6) + "," + msOf(at_) +
         R"(],"cursor":[)" + std::to_string(cursor_.row) + "," + std::to_string(cursor_.column) +
         "," + (cursor_.visible ? "1" : "0") + R"(],"cells":[)" + runs + "]}";
}

// The notes the viewer has not had that have not ended yet.
std::string ScreenFeed::notesFrame(ViewerSeen& seen, Clock::time_point now) const {
  std::string list;
  for (std::uint64_t n = std::max(seen.notes, firstNote_); n < firstNote_ + notes_.size(); ++n) {
    const Note& note = notes_[n - firstNote_];
    if (note.start + std::chrono::duration_cast<Clock::duration>(Seconds(note.seconds)) < now)
      continue;
    list += (list.empty() ? "[" : ",[") + msOf(note.start) + "," + number(note.hz, 3) + "," +
            number(note.seconds * 1000, 3) + "]";
  }
  seen.notes = firstNote_ + notes_.size();
  if (list.empty()) return {};
  return R"({"type":"notes","notes":[)" + list + "]}";
}

}  // namespace phones
