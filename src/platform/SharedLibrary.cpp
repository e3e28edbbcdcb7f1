/*
 * Opens a library with dlopen and looks up its functions with dlsym. Each failure becomes a
 * media::MediaError that names the library and carries dlerror's text.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include "media/MediaPlayer.h"

namespace lantern::platform {
namespace {

std::string lastError() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

}  // namespace

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw media::MediaError("cannot load " + soname_ + ": " + lastError());
}

void* SharedLibrary::symbol(const char* name) const {
  // Clears any earlier error, so the message reported belongs to this lookup.
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) throw media::MediaError(soname_ + " has no function " + name + ": " + lastError());
  return address;
}

}  // namespace lantern::platform
