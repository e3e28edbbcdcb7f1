#pragma once
// A shared library opened when a backend first needs it rather than at
// program start, so that a show which never plays media never maps libmpv,
// FluidSynth and the two hundred libraries they bring along.
//
// A library stays loaded for the rest of the process once opened: the media
// libraries start threads and register handlers of their own that would
// outlive an unload. Failures throw media::MediaError naming the library.
#include <string>

namespace lantern::platform {

class SharedLibrary {
 public:
  // Opens `soname` (e.g. "libmpv.so.2") with every symbol bound now.
  explicit SharedLibrary(std::string soname);

  // The address of the function `name`, as the pointer type F.
  template <class F>
  void resolve(F& function, const char* name) const {
    function = reinterpret_cast<F>(symbol(name));
  }
  [[nodiscard]] const std::string& soname() const { return soname_; }

 private:
  [[nodiscard]] void* symbol(const char* name) const;

  std::string soname_;
  void* handle_ = nullptr;
};

}  // namespace lantern::platform
