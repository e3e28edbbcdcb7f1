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

// The functions a backend takes from a library, as a table: a struct of
// function pointers declared from an X-macro list of (member, symbol) pairs,
//
//   #define FUNCTIONS(X) X(create, mpv_create) X(command, mpv_command)
//   struct Mpv { FUNCTIONS(LS_LIBRARY_MEMBER) };
//   const Mpv& table = libraryFunctions<Mpv>("libmpv.so.2",
//       [](const SharedLibrary& library, Mpv& f) { FUNCTIONS(LS_LIBRARY_RESOLVE) });
//
// filled once, at first use, and kept for the process. Throws
// media::MediaError when the library or one of its functions is missing (a
// later call tries again).
#define LS_LIBRARY_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
#define LS_LIBRARY_RESOLVE(member, symbol) library.resolve(f.member, #symbol);

template <class Table, class Fill>
const Table& libraryFunctions(const char* soname, Fill fill) {
  static const Table table = [&] {
    static const SharedLibrary library(soname);
    Table functions;
    fill(library, functions);
    return functions;
  }();
  return table;
}

}  // namespace lantern::platform
