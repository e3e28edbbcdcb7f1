/*
 * Watches raw key and button events on the whole X display over an xcb connection of the watch's
 * own. The first setActive(true) builds a Display, which loads the input extension's library,
 * connects, finds the default screen's root, requires extension version 2 or later and caches one
 * keysym per keycode. A QSocketNotifier on the connection's descriptor then calls readEvents,
 * which turns raw events into RawInput with a tracked Alt state and passes them on only while
 * active_. When opening fails, failed_ is set and later setActive(true) calls return false without
 * trying again.
 */
#include "platform/RawInputWatch.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "core/Trace.h"
#include "platform/SharedLibrary.h"

namespace lantern::platform {
namespace {

// The input extension's library is opened when a movie first shows, not
// linked: a saver copied to a desktop without it still runs (keys over a
// movie then reach only the movie's window, as without the extension).
#define LS_XINPUT_SYMBOLS(X)                                                         \
  X(extension, xcb_input_id) X(queryVersion, xcb_input_xi_query_version)             \
  X(queryVersionReply, xcb_input_xi_query_version_reply) X(selectEvents, xcb_input_xi_select_events)

// Function pointers into the extension library, one member per (member, symbol) pair of the list
// above.
struct XInput {
  LS_XINPUT_SYMBOLS(LS_LIBRARY_MEMBER)
};

// Throws when the library or one of its symbols is missing.
const XInput& xinput() {
  // The table lives in a function static, so the library is opened and resolved by the first call
  // that succeeds; a call that throws leaves the next one to try again.
  return libraryFunctions<XInput>(LS_XCB_XINPUT_SONAME, [](const SharedLibrary& library, XInput& f) {
    LS_XINPUT_SYMBOLS(LS_LIBRARY_RESOLVE)
  });
}

// Owns a malloc'd xcb reply or event and frees it on leaving scope, including the early returns in
// open and each continue of the read loop.
template <class T>
struct Freed {
  T* p;
  ~Freed() { std::free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Key presses, key releases and button presses only; button releases and motion are not asked for.
constexpr std::uint32_t kRawMask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                                   XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                                   XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;

}  // namespace

struct RawInputWatch::Display {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  std::uint8_t opcode = 0;  // the input extension's events
  xcb_keycode_t minKeycode = 0;
  std::vector<xcb_keysym_t> keysyms;  // the first level of each key, from minKeycode
  std::unique_ptr<QSocketNotifier> readable;
  bool alt = false;

  ~Display() {
    // The notifier watches the connection's descriptor, so it goes before xcb_disconnect closes
    // that descriptor.
    readable.reset();
    if (c) xcb_disconnect(c);
  }

  // Any false return leaves cleanup to the caller, which drops the Display; its destructor then
  // disconnects c whenever xcb_connect was reached.
  bool open() {
    try {
      (void)xinput();
    } catch (const std::exception& e) {
      Trace(std::string("No raw input: ") + e.what());
      return false;
    }
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen that $DISPLAY names: screen 1 means one step. Running out of roots first
    // means the server lists no such screen.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return false;
    root = it.data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, xinput().extension);
    if (!ext || !ext->present) return false;
    // Generic events of this extension carry this opcode in their extension field; readEvents
    // skips the others by it.
    opcode = ext->major_opcode;
    // 2.2: raw events come whatever client holds a grab (from 2.1 on).
    Freed<xcb_input_xi_query_version_reply_t> version{
        xinput().queryVersionReply(c, xinput().queryVersion(c, 2, 2), nullptr)};
    // No reply, or a major version below 2, means the server has no raw events.
    if (!version || version->major_version < 2) return false;
    readKeymap();
    return true;
  }

  void readKeymap() {
    const xcb_setup_t* setup = xcb_get_setup(c);
    minKeycode = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    keysyms.clear();
    Freed<xcb_get_keyboard_mapping_reply_t> map{xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr)};
    // With no mapping, keysyms stays empty: keysymOf gives 0 for every key and Alt is never seen
    // as held.
    if (!map || map->keysyms_per_keycode == 0) return;
    const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(map.p);
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.p);
    // The reply holds keysyms_per_keycode entries per key and only the first is kept; with 7 per
    // key, key k's is all[7 * k]. The loop also stops at the reply's length.
    for (int k = 0; k < count && k * map->keysyms_per_keycode < length; ++k)
      keysyms.push_back(all[k * map->keysyms_per_keycode]);
  }

  [[nodiscard]] std::uint32_t keysymOf(std::uint32_t keycode) const {
    // Testing keycode < minKeycode first keeps the unsigned subtraction from wrapping; 0 matches
    // none of the keysym constants.
    if (keycode < minKeycode || keycode - minKeycode >= keysyms.size()) return 0;
    return keysyms[keycode - minKeycode];
  }

  // The head's mask length of 1 says one 32-bit word of bits follows it, which the struct places
  // right after; mask 0 stops the events. The flush sends the request at once.
  void select(std::uint32_t mask) {
    struct {
      xcb_input_event_mask_t head;
      std::uint32_t bits;
    } m{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xinput().selectEvents(c, root, 1, &m.head);
    xcb_flush(c);
  }
};

RawInputWatch::RawInputWatch(std::function<void(const RawInput&)> onInput) : onInput_(std::move(onInput)) {}

RawInputWatch::~RawInputWatch() = default;

bool RawInputWatch::setActive(bool on) {
  // Asking for the state already in force succeeds without another request.
  if (on == active_) return true;
  if (on && !display_) {
    if (failed_) return false;
    auto d = std::make_unique<Display>();
    if (!d->open()) {
      failed_ = true;
      return false;
    }
    d->readable = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->c), QSocketNotifier::Read);
    QObject::connect(d->readable.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    display_ = std::move(d);
  }
  // Only reached with no Display when turning off a watch that never opened, which counts as
  // success.
  if (!display_) return !on;
  display_->select(on ? kRawMask : 0);
  // Alt releases during an inactive spell are never seen, so each switch starts with Alt up.
  display_->alt = false;
  active_ = on;
  return true;
}

void RawInputWatch::readEvents() {
  Display& d = *display_;
  // Drains every event already received, then falls through to check the connection once the queue
  // is empty.
  while (xcb_generic_event_t* e = xcb_poll_for_event(d.c)) {
    Freed<xcb_generic_event_t> event{e};
    // The top bit only marks an event sent by another client, so it is masked before the type is
    // compared.
    const std::uint8_t type = e->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
      // The keyboard's layout changed: the keycode-to-keysym table is rebuilt so later keys
      // resolve under the new one.
      d.readKeymap();
      continue;
    }
    if (type != XCB_GE_GENERIC) continue;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (ge->extension != d.opcode) continue;
    RawInput in;
    switch (ge->event_type) {
      case XCB_INPUT_RAW_KEY_PRESS:
      case XCB_INPUT_RAW_KEY_RELEASE: {
        const auto* k = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(e);
        const bool press = ge->event_type == XCB_INPUT_RAW_KEY_PRESS;
        in.type = press ? RawInput::Type::KeyPress : RawInput::Type::KeyRelease;
        in.keysym = d.keysymOf(k->detail);
        in.time = k->time;
        // A press of either Alt key sets the state and a release clears it, even while the other
        // Alt is still held. After Left Alt is pressed, a following F1 press reports alt true.
        if (in.keysym == keysym::kAltL || in.keysym == keysym::kAltR) d.alt = press;
        in.alt = d.alt;
        break;
      }
      case XCB_INPUT_RAW_BUTTON_PRESS: {
        const auto* b = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(e);
        in.type = RawInput::Type::ButtonPress;
        in.button = int(b->detail);
        in.time = b->time;
        in.alt = d.alt;
        break;
      }
      default: continue;
    }
    // Events that arrive after setActive(false), before the server stops sending them, are dropped
    // here.
    if (active_ && onInput_) onInput_(in);
  }
  if (xcb_connection_has_error(d.c)) {
    // The display went away: nothing more to read.
    d.readable->setEnabled(false);
    active_ = false;
    failed_ = true;
  }
}

}  // namespace lantern::platform
