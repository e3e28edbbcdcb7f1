#pragma once
// The error of reading or writing payload data: a damaged or foreign file, a
// record that does not fit its field, a section outside the file.
#include <stdexcept>
#include <string>

namespace lantern::payload {

class PayloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The saver's own file could not be opened at all. Kept apart from
// PayloadError because it is not reported as a damaged payload.
class PayloadOpenError : public PayloadError {
 public:
  using PayloadError::PayloadError;
};

}  // namespace lantern::payload
