// TActionStates: which of the window's commands can run. The window keeps one
// and hands it to every button and shortcut in one place, so a key can never
// do what its disabled button could not.
#pragma once

namespace pixolo {

// Moving in the folder stays within the list: index i of n names. With nothing
// selected (i = -1) "next" selects the first name.
constexpr bool CanMovePrev(int index, int /*count*/) {
  return index > 0;
}
constexpr bool CanMoveNext(int index, int count) {
  return index < count - 1;
}

struct TActionStates {
  bool Save = false;
  bool Prev = false;
  bool Next = false;
  bool GoPause = false;
  // Stepping frame by frame: a held animation.
  bool Step = false;
  // The speed keys: an animation.
  bool Speed = false;
  // The picture's facts and its export: a picture on show.
  bool Info = false;
  // Esc: in full screen only.
  bool LeaveFullScreen = false;

  // Prev and Next after the selection moved or the list changed.
  void SetPosition(int index, int count) {
    Prev = CanMovePrev(index, count);
    Next = CanMoveNext(index, count);
  }

  friend bool operator==(const TActionStates&, const TActionStates&) = default;
};

}  // namespace pixolo
