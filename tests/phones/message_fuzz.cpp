// The message parser under libFuzzer (clang -fsanitize=fuzzer,address,undefined): see
// tests/phones/CMakeLists.txt for how it is built.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  phones::checkFrame(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
