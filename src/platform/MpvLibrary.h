#pragma once
// The libmpv functions the media player calls, looked up when the first
// player is made (SharedLibrary.h): the client API and the render API.
#include <mpv/client.h>
#include <mpv/render.h>

#include "platform/SharedLibrary.h"

namespace lantern::platform {

#define LS_MPV_FUNCTIONS(X)                                                                         \
  X(create, mpv_create) X(initialize, mpv_initialize) X(terminateDestroy, mpv_terminate_destroy)    \
  X(setOptionString, mpv_set_option_string) X(setPropertyString, mpv_set_property_string)          \
  X(getProperty, mpv_get_property) X(getPropertyString, mpv_get_property_string) X(free, mpv_free) \
  X(command, mpv_command) X(waitEvent, mpv_wait_event)                                             \
  X(setWakeupCallback, mpv_set_wakeup_callback) X(errorString, mpv_error_string)                   \
  X(renderCreate, mpv_render_context_create) X(renderFree, mpv_render_context_free)                \
  X(renderSetUpdateCallback, mpv_render_context_set_update_callback)                               \
  X(renderUpdate, mpv_render_context_update) X(render, mpv_render_context_render)

struct MpvFunctions {
  LS_MPV_FUNCTIONS(LS_LIBRARY_MEMBER)
};

// Throws MediaError when libmpv or one of its functions is missing.
[[nodiscard]] const MpvFunctions& mpv();

}  // namespace lantern::platform
