/*
 * Sets an X root window's wallpaper with no desktop program running. paintRootWindow reads the
 * picture, connects, and checks that the root's visual takes 32-bit 0x00RRGGBB pixels.
 * composeRootPicture then lays the picture out per monitor in an RGB32 image of the root's size,
 * which is uploaded in strips to a new pixmap. Under a server grab the code frees an older pixmap
 * published the same way, publishes the new one in both properties, makes it the root's
 * background, and retains the connection's resources so the pixmap survives. A final round trip
 * checks for errors.
 */
#include "platform/RootWindowWallpaper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QImageReader>
#include <QPainter>
#include <xcb/xcb.h>

namespace lantern::platform {
namespace {

// Closes the display on every return, including the failure returns.
struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// xcb replies are malloc'd and must be released with std::free.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// With only_if_exists 0 the server creates the atom when it is not yet known, so NONE comes back
// only when there is no reply.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  ReplyPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
                                      &std::free);
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_pixmap_t pixmapProperty(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
  ReplyPtr<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr), &std::free);
  // Length 4 means exactly one 32-bit item. An unset property or one of another type gives NONE,
  // so no pixmap is freed on its account.
  if (!r || r->type != XCB_ATOM_PIXMAP || r->format != 32 || xcb_get_property_value_length(r.get()) != 4)
    return XCB_NONE;
  return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(r.get()));
}

// True when pixmaps of this depth hold 32-bit 0x00RRGGBB pixels: the root's
// visual is true colour with 8-bit channels in that order.
bool rootTakesRgb32(const xcb_setup_t* setup, const xcb_screen_t* screen) {
  bool bpp32 = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == screen->root_depth) bpp32 = f.data->bits_per_pixel == 32;
  if (!bpp32) return false;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    if (d.data->depth != screen->root_depth) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual)
        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
               v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
  }
  return false;
}

WallpaperSetResult failure(std::string why) { return {false, "root window: " + std::move(why)}; }

}  // namespace

QImage composeRootPicture(const QImage& picture, QSize root, const std::vector<QRect>& monitors,
                          WallpaperLayout layout) {
  QImage out(root, QImage::Format_RGB32);
  // Parts of the root that no monitor covers stay black.
  out.fill(Qt::black);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const std::vector<QRect> areas = monitors.empty() ? std::vector<QRect>{QRect(QPoint(0, 0), root)} : monitors;
  for (const QRect& area : areas) {
    // The clip keeps a centred picture larger than its monitor from spilling onto the neighbouring
    // monitors.
    p.setClipRect(area);
    if (layout == WallpaperLayout::Stretched) {
      p.drawImage(area, picture);
    } else {
      // The offset may be negative: a 2560-wide picture on a 1920-wide monitor at x 0 lands at x
      // -320, cropping 320 pixels each side.
      const QPoint at(area.x() + (area.width() - picture.width()) / 2, area.y() + (area.height() - picture.height()) / 2);
      p.drawImage(at, picture);
    }
  }
  return out;
}

WallpaperSetResult paintRootWindow(const std::filesystem::path& file, WallpaperLayout layout,
                                   const std::vector<QRect>& monitors, const std::string& display) {
  QImageReader reader(QString::fromStdString(file.string()));
  const QImage picture = reader.read();
  if (picture.isNull()) return failure("cannot read " + file.string() + ": " + reader.errorString().toStdString());

  int screenNumber = 0;
  // An empty name passes nullptr, which makes xcb use $DISPLAY.
  Connection conn(xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber));
  xcb_connection_t* c = conn.get();
  if (xcb_connection_has_error(c)) return failure("no X11 display");
  const xcb_setup_t* setup = xcb_get_setup(c);
  auto it = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return failure("no such X11 screen");
  const xcb_screen_t* screen = it.data;
  if (!rootTakesRgb32(setup, screen)) return failure("the root window's colour format is not supported");

  const QSize rootSize(screen->width_in_pixels, screen->height_in_pixels);
  QImage pixels = composeRootPicture(picture, rootSize, monitors, layout);
  // When the server does not take LSB-first images, every 32-bit pixel word is byte-reversed
  // before the upload.
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    for (int y = 0; y < pixels.height(); ++y) {
      auto* row = reinterpret_cast<quint32*>(pixels.scanLine(y));
      for (int x = 0; x < pixels.width(); ++x) row[x] = __builtin_bswap32(row[x]);
    }
  }

  const xcb_window_t root = screen->root;
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  // The checked request reports a pixmap the server refuses right away; the returned error is
  // malloc'd and freed here.
  if (xcb_generic_error_t* e = xcb_request_check(
          c, xcb_create_pixmap_checked(c, screen->root_depth, pixmap, root, rootSize.width(), rootSize.height()))) {
    std::free(e);
    return failure("cannot create a pixmap of the root's size");
  }
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // Rows in strips that fit the server's largest request.
  const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
  const std::size_t rowBytes = std::size_t(pixels.bytesPerLine());
  // At least one row per strip, even when a single row exceeds the limit.
  const int stripRows = int(std::max<std::size_t>(1, maxBytes / rowBytes));
  for (int y = 0; y < pixels.height(); y += stripRows) {
    const int rows = std::min(stripRows, pixels.height() - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, rootSize.width(), rows, 0, y, 0, screen->root_depth,
                  uint32_t(rowBytes * rows), pixels.constScanLine(y));
  }
  xcb_free_gc(c, gc);

  const xcb_atom_t rootAtom = internAtom(c, "_XROOTPMAP_ID");
  const xcb_atom_t esetrootAtom = internAtom(c, "ESETROOT_PMAP_ID");
  if (rootAtom == XCB_ATOM_NONE || esetrootAtom == XCB_ATOM_NONE) return failure("cannot name the root properties");

  // Between the grab and the ungrab no other client can read or replace the properties between the
  // old pixmap's lookup and the new one's publication.
  xcb_grab_server(c);
  // A pixmap published in both properties was left by a setter like this
  // one, retained for good: free it (with its client's other leftovers).
  const xcb_pixmap_t oldRoot = pixmapProperty(c, root, rootAtom);
  const xcb_pixmap_t oldEsetroot = pixmapProperty(c, root, esetrootAtom);
  // Killing the owner of the old pixmap's id frees that pixmap along with its retained resources.
  // A pixmap found in only one property is left alone.
  if (oldRoot != XCB_NONE && oldRoot == oldEsetroot) xcb_kill_client(c, oldRoot);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, rootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, esetrootAtom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
  xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
  // A width and height of 0 clear the whole window, so the root repaints with the new background
  // at once.
  xcb_clear_area(c, 0, root, 0, 0, 0, 0);
  xcb_ungrab_server(c);
  // This keeps the pixmap after Connection disconnects, so a later run can free it with
  // kill_client.
  xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);

  // One round trip, then look for an error of any request above.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  bool failed = xcb_connection_has_error(c) != 0;
  while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
    // Errors of the unchecked requests arrive in the event queue, marked by a response_type of 0.
    if (ev->response_type == 0) failed = true;
    std::free(ev);
  }
  if (failed) return failure("the X server refused the new background");
  return {true, {}};
}

}  // namespace lantern::platform
