#pragma once
// Diagnostic progress lines. Nothing is written unless the environment variable
// LANTERNSLIDE_TRACE names a file; then each call appends one line to it and
// flushes.
#include <string_view>

namespace lantern {

void Trace(std::string_view line);

// Re-reads LANTERNSLIDE_TRACE (tests change it between cases).
void resetTraceTarget();

}  // namespace lantern
