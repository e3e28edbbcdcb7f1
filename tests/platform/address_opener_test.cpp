/*
 * Checks isOpenableAddress against a table: http, https, ftp and mailto addresses with something
 * after the scheme open, while bare hosts, files, paths, other schemes, option-like text,
 * scheme-only text and embedded newlines do not.
 */
#include <gtest/gtest.h>

#include "platform/AddressOpener.h"

namespace lantern::platform {
namespace {

TEST(AddressOpener, OnlyWebAndMailAddressesOpen) {
  struct Case { const char* address; bool opens; };
  const Case cases[] = {
      {"http://example.org/", true},       {"HTTPS://example.org/thanks", true},
      {"ftp://ftp.example.org/pub", true}, {"mailto:author@example.org", true},
      {"", false},                         {"example.org", false},
      {"file:///etc/passwd", false},       {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},      {"--help", false},
      {"-http://x", false},                {"http:", false},
      {"http:x", false},                   {"mailto:", false},
      {"http://a\nb", false},              {"smb://server/share", false},
  };
  // Each failing address is printed beside its check.
  for (const Case& c : cases) EXPECT_EQ(isOpenableAddress(c.address), c.opens) << c.address;
}

}  // namespace
}  // namespace lantern::platform
