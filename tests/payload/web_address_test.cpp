// Addresses without a scheme are web addresses, wherever they are opened.
#include <gtest/gtest.h>

#include "payload/WebAddress.h"

namespace lantern::payload {
namespace {

TEST(WebAddress, HttpOnlyWithoutAScheme) {
  const std::pair<const char*, const char*> cases[] = {
      {"www.example.org", "http://www.example.org"},
      {"example.org:8080/a", "http://example.org:8080/a"},
      {"http://example.org", "http://example.org"},
      {"HTTP://Example.org", "HTTP://Example.org"},
      {"hTtPs://example.org", "hTtPs://example.org"},
      {"ftp://files.example.org", "ftp://files.example.org"},
      {"MailTo:me@example.org", "MailTo:me@example.org"},
      {"://example.org", "http://://example.org"},
      {"1http://example.org", "http://1http://example.org"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(completedAddress(in), out) << in;
    // namesScheme holds exactly when completion changed nothing and the address is not empty, so
    // "" and "://example.org" name no scheme.
    EXPECT_EQ(namesScheme(in), std::string_view(in) == out && *in) << in;
  }
}

}  // namespace
}  // namespace lantern::payload
