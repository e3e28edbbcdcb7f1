#include "platform/X11SharedPixels.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdlib>
#include <limits>
#include <string_view>

#include <xcb/shm.h>

#include "platform/XcbConnection.h"

namespace lantern::platform {
namespace {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> own(Reply* r) {
  return ReplyPtr<Reply>(r, &std::free);
}

// Whether pixels of this visual are 0x00RRGGBB words in our byte order.
bool visualIsRgb32(const xcb_setup_t* setup, xcb_visualid_t visual) {
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool depth24Is32Bits = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) depth24Is32Bits = f.data->bits_per_pixel == 32;
  if (!depth24Is32Bits) return false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == visual)
          return d.data->depth == 24 && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                 v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
  return false;
}

// Whether a and b are connections to the same server: the same maker, release
// and screens (a display name that Qt read from elsewhere than DISPLAY would
// otherwise send our pictures to another server's windows).
bool sameServer(xcb_connection_t* a, xcb_connection_t* b) {
  const xcb_setup_t* sa = xcb_get_setup(a);
  const xcb_setup_t* sb = xcb_get_setup(b);
  if (sa->release_number != sb->release_number || sa->roots_len != sb->roots_len) return false;
  const std::string_view va(xcb_setup_vendor(sa), std::size_t(xcb_setup_vendor_length(sa)));
  const std::string_view vb(xcb_setup_vendor(sb), std::size_t(xcb_setup_vendor_length(sb)));
  if (va != vb) return false;
  for (auto ra = xcb_setup_roots_iterator(sa), rb = xcb_setup_roots_iterator(sb); ra.rem && rb.rem;
       xcb_screen_next(&ra), xcb_screen_next(&rb))
    if (ra.data->root != rb.data->root || ra.data->width_in_pixels != rb.data->width_in_pixels ||
        ra.data->height_in_pixels != rb.data->height_in_pixels)
      return false;
  return true;
}

}  // namespace

std::unique_ptr<X11SharedPixels> X11SharedPixels::open() {
  xcb_connection_t* qt = qtXcbConnection();
  if (!qt) return nullptr;
  // A connection of our own: the replies that tell a frame was read then wake
  // only the thread that waits for them, not Qt's event reader as well.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) || !sameServer(c, qt)) {
    xcb_disconnect(c);
    return nullptr;
  }
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (!ext || !ext->present || !own(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr))) {
    xcb_disconnect(c);
    return nullptr;
  }
  return std::unique_ptr<X11SharedPixels>(new X11SharedPixels(c));
}

X11SharedPixels::~X11SharedPixels() {
  // Detached only once the server has read them.
  awaitRead();
  for (const auto& [pixels, segment] : segments_) {
    xcb_shm_detach(c_, segment.xid);
    shmdt(pixels);
  }
  for (const auto& [id, window] : windows_)
    if (window.gc) xcb_free_gc(c_, window.gc);
  // Closing waits for nothing: the server drops what the connection held.
  xcb_flush(c_);
  xcb_disconnect(c_);
}

Pixel* X11SharedPixels::allocate(std::size_t pixels) noexcept {
  if (pixels == 0 || pixels > std::numeric_limits<std::size_t>::max() / sizeof(Pixel)) return nullptr;
  const int shmid = shmget(IPC_PRIVATE, pixels * sizeof(Pixel), IPC_CREAT | 0600);
  if (shmid < 0) return nullptr;
  void* address = shmat(shmid, nullptr, 0);
  const bool attached = address != reinterpret_cast<void*>(-1);
  Segment segment{0, shmid};
  bool shared = false;
  if (attached) {
    // The server only reads from it.
    segment.xid = xcb_generate_id(c_);
    const xcb_void_cookie_t attach = xcb_shm_attach_checked(c_, segment.xid, std::uint32_t(shmid), 1);
    xcb_flush(c_);
    // While the server attaches it, its pages are made present in one call:
    // touched one by one, each would cost a fault of its own (on a virtual
    // machine, most of the cost of a new screen picture). A hint: without
    // it (older systems) the first touch faults them in.
    madvise(address, pixels * sizeof(Pixel), MADV_POPULATE_WRITE);
    xcb_generic_error_t* error = xcb_request_check(c_, attach);
    shared = error == nullptr;  // a server on another machine cannot attach it
    std::free(error);
  }
  // Marked for removal at once: it goes when both sides have let go, also
  // when this process dies.
  shmctl(shmid, IPC_RMID, nullptr);
  if (!shared) {
    if (attached) shmdt(address);
    return nullptr;
  }
  auto* p = static_cast<Pixel*>(address);
  std::lock_guard lock(mutex_);
  segments_[p] = segment;
  return p;
}

void X11SharedPixels::release(Pixel* pixels) noexcept {
  // The server may still be reading from it.
  awaitRead();
  std::lock_guard lock(mutex_);
  const auto it = segments_.find(pixels);
  if (it == segments_.end()) return;
  xcb_shm_detach(c_, it->second.xid);
  shmdt(pixels);
  segments_.erase(it);
}

X11SharedPixels::Window& X11SharedPixels::windowOf(X11WindowId id) {
  const auto found = windows_.find(id);
  if (found != windows_.end()) return found->second;
  Window& w = windows_[id];
  const auto geometry = own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, id), nullptr));
  const auto attributes = own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id), nullptr));
  w.suits = geometry && attributes && geometry->depth == 24 && visualIsRgb32(xcb_get_setup(c_), attributes->visual);
  if (w.suits) {
    w.gc = xcb_generate_id(c_);
    const std::uint32_t values[] = {0 /* foreground: black */, 0 /* no graphics exposures */};
    xcb_create_gc(c_, w.gc, id, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
  }
  return w;
}

bool X11SharedPixels::suits(X11WindowId window) {
  std::lock_guard lock(mutex_);
  return windowOf(window).suits;
}

bool X11SharedPixels::putLocked(X11WindowId window, const Bitmap32& picture, Rect r) {
  const auto segment = segments_.find(picture.bits());
  if (segment == segments_.end() || picture.width() > 0xFFFF || picture.height() > 0xFFFF) return false;
  const Window& w = windowOf(window);
  if (!w.suits) return false;
  r = r.clippedTo(picture.size());
  if (r.isEmpty()) return true;
  xcb_shm_put_image(c_, window, w.gc, std::uint16_t(picture.width()), std::uint16_t(picture.height()),
                    std::uint16_t(r.left), std::uint16_t(r.top), std::uint16_t(r.width()),
                    std::uint16_t(r.height()), std::int16_t(r.left), std::int16_t(r.top), 24,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment->second.xid, 0);
  unread_ = true;
  return true;
}

bool X11SharedPixels::put(X11WindowId window, const Bitmap32& picture, Rect r) {
  std::lock_guard lock(mutex_);
  return putLocked(window, picture, r);
}

bool X11SharedPixels::show(const Bitmap32& picture, std::span<const Rect> rects) {
  const X11WindowId window = window_.load();
  if (window == 0) return false;
  std::lock_guard lock(mutex_);
  bool shown = true;
  for (const Rect& r : rects) shown = putLocked(window, picture, r) && shown;
  if (unread_) {
    // The reply to a request sent after the puts comes once they are handled.
    fence_ = xcb_get_input_focus(c_).sequence;
    unread_ = false;
  }
  xcb_flush(c_);
  return shown;
}

void X11SharedPixels::awaitRead() {
  std::lock_guard lock(mutex_);
  if (unread_) {
    fence_ = xcb_get_input_focus(c_).sequence;
    unread_ = false;
  }
  if (!fence_) return;
  // A broken connection answers null at once: nothing is read any more.
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus_cookie_t{*fence_}, nullptr));
  fence_.reset();
  // Nothing else comes on this connection but errors (a put to a window that
  // has just gone): they were read with the reply, and are dropped.
  while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_)) std::free(e);
}

void X11SharedPixels::fillBlack(X11WindowId window, Rect r) {
  std::lock_guard lock(mutex_);
  const Window& w = windowOf(window);
  if (!w.suits || r.isEmpty()) return;
  const xcb_rectangle_t box{std::int16_t(r.left), std::int16_t(r.top), std::uint16_t(r.width()),
                            std::uint16_t(r.height())};
  xcb_poly_fill_rectangle(c_, window, w.gc, 1, &box);
}

void X11SharedPixels::flush() { xcb_flush(c_); }

}  // namespace lantern::platform
