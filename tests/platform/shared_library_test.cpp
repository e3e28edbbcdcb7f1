// Libraries opened at first use: a missing library or function is a clear
// media error naming it, never a crash.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "media/MediaPlayer.h"
#include "platform/SharedLibrary.h"

namespace lantern::platform {
namespace {

std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const media::MediaError& e) {
    return e.what();
  }
  return "";
}

TEST(SharedLibrary, ResolvesFunctionsAndNamesWhatIsMissing) {
  const SharedLibrary libm("libm.so.6");
  double (*cosine)(double) = nullptr;
  libm.resolve(cosine, "cos");
  EXPECT_EQ(cosine(0.0), 1.0);

  EXPECT_NE(errorOf([] { SharedLibrary("libno-such-media.so.9"); }).find("cannot load libno-such-media.so.9"),
            std::string::npos);
  EXPECT_NE(errorOf([&] { libm.resolve(cosine, "mpv_create"); }).find("libm.so.6 has no function mpv_create"),
            std::string::npos);
}

}  // namespace
}  // namespace lantern::platform
