#pragma once
// SHA-256 digests of files, as 64 lower-case hexadecimal digits.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veldar {

// Nothing when the file cannot be read.
std::optional<std::string> sha256_file_hex(const std::filesystem::path& file);
std::string sha256_hex(std::string_view bytes);

}  // namespace veldar
