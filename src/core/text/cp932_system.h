#pragma once

// The system's side of the code page: its table of characters, one file per
// operating system (cp932_posix.cpp: iconv's CP932; cp932_windows.cpp: code
// page 932 of Windows). Which bytes form a character is decided in cp932.cpp.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tinctora::cp932::detail {

// The length of the character that starts at bytes[at], or 0 when the bytes
// there do not have the shape of a CP932 character.
std::size_t characterLength(std::string_view bytes, std::size_t at);

// The number of characters before offset.
std::size_t characterIndexAt(std::string_view bytes, std::size_t offset);

// The system's table for well-formed bytes: the text, or nothing with
// *badOffset at the first character the table has no entry for.
std::optional<std::u16string> systemDecode(std::string_view bytes, std::size_t* badOffset);

// The system's table the other way: the bytes, or nothing with *badIndex at
// the first character it cannot write without a substitute.
std::optional<std::string> systemEncode(std::u16string_view text, std::size_t* badIndex);

}  // namespace tinctora::cp932::detail
