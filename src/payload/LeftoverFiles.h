#pragma once
// The new file a writer fills beside its target (TARGET.partial-XXXXXX, renamed
// over the target when done), and the ones a killed writer left there.
// The writer holds an exclusive lock on its file for as long as it writes,
// so a file of that name whose lock can be taken is no one's any more.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lantern::payload {

// mkostemp's pattern for the new file beside target.
[[nodiscard]] std::string besidePattern(const std::filesystem::path& target);

// Whether `name` is one that pattern makes for a target named `targetName`.
[[nodiscard]] bool isBesideName(std::string_view name, std::string_view targetName);

// Creates the new file beside target (O_EXCL, close-on-exec, mode 0600)
// and locks it; its path replaces `path`. -1 with errno when it cannot.
[[nodiscard]] int createBesideFile(const std::filesystem::path& target, std::string& path);

// Removes the files beside target that the pattern made, that belong to
// this user, were last written at least minAge ago and whose lock no live
// process holds; answers their names. Files it cannot open or lock stay.
std::vector<std::string> removeLeftovers(const std::filesystem::path& target, std::chrono::seconds minAge);

}  // namespace lantern::payload
