#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Code page 932 (Microsoft's Shift_JIS) <-> UTF-16. Every character of the
// code page is a single UTF-16 code unit, so string lengths count characters.
namespace tinctora::cp932 {

// Decodes bytes; on a byte sequence that is not CP932, returns nothing and sets
// *badOffset (when given) to the offset of the first offending byte.
std::optional<std::u16string> decode(std::string_view bytes, std::size_t* badOffset = nullptr);

// Encodes text; on a character the code page lacks, returns nothing and sets
// *badIndex (when given) to its index in the text.
std::optional<std::string> encode(std::u16string_view text, std::size_t* badIndex = nullptr);

// Several characters have two byte forms in CP932 (the NEC and IBM extension
// rows); decoding and encoding again yields the preferred one. Returns the offset
// of the first byte that would not survive decode + encode, or nothing when the
// bytes come back identical (or do not decode at all: see decode()).
std::optional<std::size_t> firstNonRoundTripOffset(std::string_view bytes, std::u16string_view decoded);

}  // namespace tinctora::cp932
