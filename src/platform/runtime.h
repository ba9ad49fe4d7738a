#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/artwork.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/gesture.h"
#include "platform/journal.h"
#include "platform/modal_queue.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "platform/store.h"
#include "platform/tween.h"

namespace platform {

class Runtime;

// One playing sound. Its completion notice comes from the clock after the sound's length, in
// both builds, so that the game's timing is the same everywhere.
class SoundChannel : public std::enable_shared_from_this<SoundChannel> {
 public:
  SoundChannel(Runtime& rt, int id, std::string name) : rt_(rt), id_(id), name_(std::move(name)) {}
  std::function<void()> onComplete;
  void stop();
  bool playing() const { return playing_; }
  const std::string& name() const { return name_; }

 private:
  friend class Sound;
  Runtime& rt_;
  int id_;
  std::string name_;
  bool playing_ = true;
  uint64_t endCall_ = 0;
};

class Sound {
 public:
  explicit Sound(Runtime& rt) : rt_(rt) {}
  // Plays a named sound of the library. An unknown name plays nothing and returns a channel
  // that has already ended (its completion never comes).
  std::shared_ptr<SoundChannel> play(const std::string& name);
  void setVolume(double v);
  double volume() const { return volume_; }

 private:
  friend class SoundChannel;
  Runtime& rt_;
  int nextId_ = 1;
  double volume_ = 1;
};

struct KeyEvent {
  // Android's back key; the web build maps Escape and the browser's Back here.
  static constexpr int backKey = 0x01000061;
  int keyCode = 0;
  bool defaultPrevented = false;
  void preventDefault() { defaultPrevented = true; }
};

// Answers and notices from the device, delivered on the one thread. The game sets the handlers.
struct Notices {
  std::function<void()> activate, deactivate;
  std::function<void(KeyEvent&)> key;
  std::function<void(bool resumedFromNotification)> notification;
  std::function<void(const std::string& notice)> ad;  // dismissed, started, rewarded, closed
  std::function<void(bool online)> connection;        // the connection came back or went
  std::function<void(bool sideways)> turned;          // a phone turned to landscape (true) or back
  // A save the device refused was refused again when retried: progress is not being kept. Once
  // a run.
  std::function<void()> savesFailing;
};

// The runtime of the process: clock, tweens, stage, artwork, random source, sound, store and the
// device backend. Time inside the game is this clock, never the system's.
class Runtime {
 public:
  explicit Runtime(std::unique_ptr<Backend> backend);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Backend& device() { return *backend_; }
  Clock clock;
  Tweens tweens{clock};
  Stage stage;
  ArtworkLibrary library;
  Random random;
  Sound sound{*this};
  Notices notices;
  // Dialogs, messages and pages that must not open over one another (native dialogs always do).
  ModalQueue modals{stage.root.get()};

  double nowMs() const { return clock.nowMs(); }
  // The device's wall clock. Read where the game reads it, it is journaled whenever it has moved
  // otherwise than the virtual clock (the page was hidden, the device's clock was set).
  double wallClockMs();

  // Every input from the device or the page enters the game through these entry points (and
  // tapAt, gestures, dialogAnswered, formAnswered), which write it to the journal first, so that
  // the same calls on the headless runtime play the session again.
  Journal journal;
  void keyDown(KeyEvent& e);  // the back key
  void activated();
  void deactivated();
  void turned(bool sideways);
  void notificationOpened(bool resumed);
  void adNoticed(const std::string& notice);  // dismissed, started, rewarded, closed
  void connectionChanged(bool online);
  void resized(int widthPx, int heightPx);
  void insetsChanged(const Stage::Insets& insets);
  // The first line of a run: how the device starts (its size, wall clock, insets, connection).
  void journalRun();
  // A line of the journal that is no input (a play drawn on the device, a forced value).
  void journalNote(const std::string& line) { journal.record(clock.nowMs(), line); }

  // A named store, opened once and kept for the run. A save the device refuses is tried again
  // after saveRetryMs (as is every later save); refused then too, it is told (savesFailing).
  Store& store(const std::string& name);
  static constexpr double saveRetryMs = 2000;

  // Makes an instance of an artwork class (fatal when the class is missing).
  DisplayObject::Ptr create(const std::string& className) { return library.create(className); }

  // One frame: timers that came due (each at its own time), tweens, playing clips, per-frame
  // callbacks, drawing.
  void frame(double dtMs) { frameUntil(clock.nowMs() + dtMs); }
  void frameUntil(double targetMs);
  // Runs whole frames (the last one shorter) until ms have passed.
  void advance(double ms);
  // Paused, the game's time stands still: frames only draw, and advance runs nothing. The wall
  // clock goes on.
  void setPaused(bool paused) { paused_ = paused; }
  // The player asked for less motion: clips rest on their frame (the lights, the glows and their
  // flashing) and the screens start no endless decoration; tweens, the reels among them, still run.
  bool reducedMotion = false;
  bool paused() const { return paused_; }
  // Until when running frames would change nothing on the stage, so that a page may stop asking
  // for them: nothing while a frame would (a playing clip on the stage, a frame listener, a moving
  // tween), otherwise the next timer due or tween start (+inf when none is).
  std::optional<double> stillUntilMs() const;
  static constexpr double frameMs = 1000.0 / 60.0;

  // A tap at a point of the design area. Returns the element hit (or null) and whether a handler
  // took it.
  struct TapResult {
    // Held: the tap's handler may remove the element hit (a close button closing its page).
    std::shared_ptr<DisplayObject> hit;
    bool handled = false;
  };
  TapResult tapAt(Point design);
  // The tap of a gesture's release, already journaled as the release.
  TapResult gestureTap(Point design);
  // Presses, drags and releases of the pointer, made into taps, long presses and swipes.
  Gestures gestures{*this};

  // Says a line to assistive technology (a polite live region in the page): what a player sees
  // change without a tap of theirs.
  void announce(const std::string& text) { backend_->announce(text); }

  // Native dialogs: the callback gets the label of the button chosen ("" when dismissed). A dialog
  // asked for while another modal is shown opens when its turn comes in `modals`.
  bool showDialog(const DialogRequest& request, std::function<void(const std::string&)> answered);
  void dialogAnswered(int id, const std::string& label);
  bool dialogOpen() const { return !dialogs_.empty(); }
  int openDialogId() const { return dialogs_.empty() ? 0 : dialogs_.begin()->first; }

  // A form post; `answered` is called once the server answered (true) or the post failed, with
  // the answer's body where it can be read.
  using FormAnswered = std::function<void(bool delivered, const std::string& body)>;
  // How an answer is journaled: the line for it, "" for the default `answer ID ok|failed` (the
  // line must never hold a secret the answer carries, nor values the server keeps). Called with
  // every answer, before `answered`, whether or not the journal is written.
  using JournalAnswer = std::function<std::string(int id, bool delivered, const std::string& body)>;
  // Returns the post's id.
  int postForm(const std::string& url, const FormFields& fields, FormAnswered answered,
               const FormFields& headers = {}, JournalAnswer journalAs = nullptr);
  void formAnswered(int id, bool delivered, const std::string& body = "");

 private:
  // Frames may be counted off without running them until the time returned (the next timer, or
  // a tween's start or end): no frame listener, backend that draws each frame, playing clip under
  // another playing clip, nor a tween doing more than moving plain numbers with the time. Nothing
  // when every frame must run. The playing clips present are left in quietClips_, to be stepped
  // through the frames counted off.
  std::optional<double> quietUntilMs();
  std::vector<DisplayObject*> quietClips_;
  bool onStage(const DisplayObject* node) const;      // present on every frame up to the stage
  bool seenOnStage(const DisplayObject* node) const;  // and shown there (visible, not transparent)
  void stepClips(double dtMs);

  std::unique_ptr<Backend> backend_;
  bool paused_ = false;
  std::vector<std::pair<int, DisplayObject*>> stepping_;  // (depth, clip), kept between frames
  void saveRefused(Store& store);
  std::map<std::string, std::unique_ptr<Store>> stores_;
  bool saveRetryDue_ = false, toldSavesFailing_ = false;
  struct OpenDialog {
    std::function<void(const std::string&)> answered;
    uint64_t ticket = 0;  // its turn in `modals`
  };
  std::map<int, OpenDialog> dialogs_;
  int nextDialog_ = 1;
  struct Post {
    FormAnswered answered;
    JournalAnswer journalAs;
  };
  std::map<int, Post> posts_;
  double journaledWallOffset_ = 0;  // wall clock less virtual time, as the journal last had it
  bool wallJournaled_ = false;
  int nextPost_ = 1;
};

// The runtime of this thread (one game a thread), set by whoever starts the game (the driver, the
// web entry, a test).
Runtime& runtime();
void setRuntime(Runtime* rt);

}  // namespace platform
