#pragma once
// The cursor's display counter: every show() adds one, every hide() takes one
// away, and the cursor is visible while the counter is 0 or above. Callers
// pair their calls the way they need; the counter only applies the rule.
namespace lantern::platform {

class CursorCounter {
 public:
  virtual ~CursorCounter() = default;

  int show() { return change(+1); }  // answers the new count
  int hide() { return change(-1); }
  [[nodiscard]] int count() const { return count_; }
  [[nodiscard]] bool visible() const { return count_ >= 0; }

 protected:
  // Called when visible() changes.
  virtual void visibilityChanged(bool visible) {}

 private:
  int change(int delta) {
    const bool before = visible();
    count_ += delta;
    if (visible() != before) visibilityChanged(visible());
    return count_;
  }
  int count_ = 0;
};

// The program's cursor: a blank cursor over every window of the application
// while the counter is below 0. Needs a QGuiApplication.
class QtCursorCounter final : public CursorCounter {
 public:
  ~QtCursorCounter() override;

 protected:
  void visibilityChanged(bool visible) override;

 private:
  bool blanked_ = false;
};

}  // namespace lantern::platform
