#pragma once
// How the program was started; fixed for the life of the process.
namespace lantern::app {

enum class SaverMode { Configuration, Saver, Preview };

// True in Saver and Preview.
[[nodiscard]] constexpr bool isSaverActive(SaverMode m) { return m != SaverMode::Configuration; }
[[nodiscard]] constexpr bool isPreview(SaverMode m) { return m == SaverMode::Preview; }

}  // namespace lantern::app
