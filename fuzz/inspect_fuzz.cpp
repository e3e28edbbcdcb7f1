// lanternslide-pack --inspect --verify on a whole saver file: the payload
// read as the tool reads it, its JSON form and its text form, then the
// verification (every entry extracted and opened as the engine would, on a
// small screen to keep runs quick). A damaged saver must end in a
// PayloadError or a normal report; verification never throws for one.
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "Inspect.h"
#include "Verify.h"
#include "payload/PayloadError.h"
#include "payload/PayloadReader.h"

using namespace lantern;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::isolateRuns();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string saver = fuzz::writeInput("saver", data, size);
  try {
    const payload::Payload p = payload::readPayload(saver, payload::ReadMode::Inspect);
    for (const pack::Reserved r : {pack::Reserved::Hidden, pack::Reserved::Shown})
      (void)pack::inspectText(pack::inspectPayload(p, r));
  } catch (const payload::PayloadError&) {
  }
  (void)pack::verifyText(pack::verifySaver(saver, {320, 200}));
  return 0;
}
