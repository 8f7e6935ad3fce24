#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Code page 932 (Microsoft's Shift_JIS) <-> UTF-16. Every character of the
// code page is a single UTF-16 code unit, so string lengths count characters.
//
// Which bytes form a character is decided here, the same on every system: a
// single byte 0x00-0x7F or 0xA1-0xDF, or a lead byte 0x81-0x9F or 0xE0-0xFC
// followed by a trail byte 0x40-0x7E or 0x80-0xFC. The system's table
// (iconv's CP932, or code page 932 of Windows) then gives the character; a
// pair it has no character for is refused. So 0x80, 0xA0 and 0xFD-0xFF are
// refused everywhere, though Windows' table maps some of them.
namespace tinctora::cp932 {

// Decodes bytes; on a byte sequence that is not CP932, returns nothing and sets
// *badOffset (when given) to the offset of the first offending byte.
std::optional<std::u16string> decode(std::string_view bytes, std::size_t* badOffset = nullptr);

// Encodes text; on a character the code page lacks, returns nothing and sets
// *badIndex (when given) to its index in the text. Each character is written
// in the one byte form that Windows writes it in, and encoded text always
// decodes back to itself.
std::optional<std::string> encode(std::u16string_view text, std::size_t* badIndex = nullptr);

// Several characters have two byte forms in CP932 (the NEC and IBM extension
// rows: 0x8790 and 0x81E0 are both U+2252); encode() writes one of them.
// Returns the offsets in bytes of the characters that encode() would write in
// another form; decoded is decode(bytes). Empty when a save gives the same bytes.
std::vector<std::size_t> otherFormOffsets(std::string_view bytes, std::u16string_view decoded);

}  // namespace tinctora::cp932
