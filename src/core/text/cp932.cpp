#include "core/text/cp932.h"
#include "core/text/cp932_system.h"

#include <algorithm>

namespace tinctora::cp932 {

namespace {

bool isSingle(unsigned char b)
{
    return b < 0x80 || (b >= 0xA1 && b <= 0xDF);
}

bool isLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrail(unsigned char b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

}  // namespace

namespace detail {

// The length of the character that starts at bytes[at], or 0 when the bytes
// there do not have the shape of a CP932 character.
std::size_t characterLength(std::string_view bytes, std::size_t at)
{
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (isSingle(b))
        return 1;
    if (isLead(b) && at + 1 < bytes.size() && isTrail(static_cast<unsigned char>(bytes[at + 1])))
        return 2;
    return 0;
}

// The number of characters before offset.
std::size_t characterIndexAt(std::string_view bytes, std::size_t offset)
{
    std::size_t index = 0;
    // A byte that starts no character counts as one.
    for (std::size_t at = 0; at < offset && at < bytes.size(); at += std::max<std::size_t>(1, characterLength(bytes, at)))
        ++index;
    return index;
}

}  // namespace detail

namespace {

using detail::characterIndexAt;
using detail::characterLength;
using detail::systemDecode;
using detail::systemEncode;

// The offset of the first byte that starts no CP932 character, or the size.
std::size_t wellFormedLength(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = characterLength(bytes, at);
        if (n == 0)
            break;
        at += n;
    }
    return at;
}

// Steps over one character; a byte that starts none counts as one.
std::size_t nextCharacter(std::string_view bytes, std::size_t at)
{
    return at + std::max<std::size_t>(1, characterLength(bytes, at));
}

// The offset of character number index.
std::size_t offsetOfCharacter(std::string_view bytes, std::size_t index)
{
    std::size_t at = 0;
    for (; index > 0 && at < bytes.size(); --index)
        at = nextCharacter(bytes, at);
    return at;
}


// Most of a scheme is ASCII, which the system's table maps to itself: only the
// other characters go through the table, all in one call, and are put back in
// their places. The ASCII bytes go through it too, ahead of them, to check that
// it does map them to themselves. Nothing when the bytes are not well formed
// or the table refuses any of them; decode() then finds out where.
std::optional<std::u16string> decodeMostlyAscii(std::string_view bytes)
{
    std::string others;
    for (int b = 0; b < 0x80; ++b)
        others += static_cast<char>(b);
    std::u16string text(bytes.size(), u'\0');
    std::size_t length = 0;
    std::size_t placed = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        if (b < 0x80) {
            text[length++] = b;
            ++at;
            continue;
        }
        const std::size_t n = characterLength(bytes, at);
        if (n == 0)
            return std::nullopt;
        others.append(bytes.substr(at, n));
        // A mark: no ASCII byte gives a unit this large.
        text[length++] = 0x80;
        ++placed;
        at += n;
    }
    text.resize(length);
    std::size_t bad = 0;
    const std::optional<std::u16string> decoded = systemDecode(others, &bad);
    if (!decoded || decoded->size() != 0x80 + placed)
        return std::nullopt;
    for (char16_t b = 0; b < 0x80; ++b) {
        if ((*decoded)[b] != b)
            return std::nullopt;
    }
    std::size_t next = 0x80;
    for (char16_t& c : text) {
        if (c >= 0x80)
            c = (*decoded)[next++];
    }
    return text;
}

}  // namespace

std::optional<std::u16string> decode(std::string_view bytes, std::size_t* badOffset)
{
    if (std::optional<std::u16string> text = decodeMostlyAscii(bytes))
        return text;
    const std::size_t wellFormed = wellFormedLength(bytes);
    std::size_t bad = wellFormed;
    std::optional<std::u16string> text = systemDecode(bytes.substr(0, wellFormed), &bad);
    if (text && wellFormed == bytes.size())
        return text;
    if (badOffset)
        *badOffset = bad;
    return std::nullopt;
}

std::optional<std::string> encode(std::u16string_view text, std::size_t* badIndex)
{
    std::size_t bad = text.size();
    std::optional<std::string> bytes = systemEncode(text, &bad);
    // A table may also write some characters one way only: glibc writes U+2016
    // as 0x8161, which reads back as U+2225, and U+00A5 as 0x5C; Windows writes
    // U+0080 as the byte 0x80, which is no character here. Such a character is
    // one the code page lacks, so only text that reads back as itself is written.
    const std::u16string_view written = text.substr(0, bad);
    std::string_view writtenBytes;
    if (bytes)
        writtenBytes = *bytes;
    std::size_t badByte = 0;
    const std::optional<std::u16string> back = bytes ? decode(writtenBytes, &badByte) : std::nullopt;
    if (bytes && back && *back == written)
        return bytes;
    if (badIndex) {
        if (!bytes) {
            // The characters before the refused one: checked on their own.
            std::size_t before = bad;
            if (!encode(written, &before))
                bad = before;
        } else if (!back) {
            bad = characterIndexAt(writtenBytes, badByte);
        } else {
            bad = static_cast<std::size_t>(
                std::mismatch(written.begin(), written.end(), back->begin(), back->end()).first - written.begin());
        }
        *badIndex = bad;
    }
    return std::nullopt;
}

std::vector<std::size_t> otherFormOffsets(std::string_view bytes, std::u16string_view decoded)
{
    std::size_t badIndex = 0;
    const std::optional<std::string> again = encode(decoded, &badIndex);
    if (!again)
        return {offsetOfCharacter(bytes, badIndex)};
    std::vector<std::size_t> offsets;
    if (*again == bytes)
        return offsets;
    // Both hold the same characters, one per code unit of decoded.
    std::size_t mine = 0;
    std::size_t theirs = 0;
    while (mine < bytes.size() && theirs < again->size()) {
        const std::size_t mineEnd = nextCharacter(bytes, mine);
        const std::size_t theirsEnd = nextCharacter(*again, theirs);
        if (bytes.substr(mine, mineEnd - mine) != std::string_view(*again).substr(theirs, theirsEnd - theirs))
            offsets.push_back(mine);
        mine = mineEnd;
        theirs = theirsEnd;
    }
    return offsets;
}

}  // namespace tinctora::cp932
