#pragma once

// What the fuzz targets share: turning raw bytes into the texts the pure
// functions take, cutting an input into several texts, and a check that stops
// the run loudly when an invariant breaks.

#include "core/text/cp932.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tinctora::fuzz {

[[noreturn]] inline void fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

// An assert that stays on in every build type.
#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::tinctora::fuzz::fail(#condition, __FILE__, __LINE__))

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

// The bytes as UTF-16 code units in the machine's order, unpaired surrogates
// and all; an odd last byte is dropped.
inline std::u16string rawUtf16(std::string_view bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    return text;
}

// Text for a function that takes text: the bytes as a CP932 file when they are
// one, so that the inputs the program really meets are found quickly; any other
// bytes as raw UTF-16, so that the functions also meet text no file gives.
inline std::u16string textOf(std::string_view bytes)
{
    if (auto decoded = cp932::decode(bytes))
        return std::move(*decoded);
    return rawUtf16(bytes);
}

// Four bytes that neither CP932 (0xFF is no character there) nor sensible
// UTF-16 (two U+FFFF) contains: where an input holds several texts, this
// separates them. The corpus files stay readable that way.
inline constexpr std::string_view kSeparator("\xFF\xFF\xFF\xFF", 4);

// Up to count parts; the last one takes the rest, missing ones are empty.
inline std::vector<std::string_view> splitInput(std::string_view bytes, std::size_t count)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const std::size_t at = bytes.find(kSeparator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(bytes.substr(0, at));
        bytes.remove_prefix(at + kSeparator.size());
    }
    parts.push_back(bytes);
    parts.resize(count);
    return parts;
}

inline std::size_t countOf(std::u16string_view text, std::u16string_view part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

inline bool endsWith(std::u16string_view text, std::u16string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The lines of a text whose lines end in CR LF, and what follows the last one
// (empty when the text ends with CR LF).
struct CrLfLines {
    std::vector<std::u16string_view> lines;
    std::u16string_view tail;
};

inline CrLfLines crLfLines(std::u16string_view text)
{
    CrLfLines result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(u"\r\n", start)) != std::u16string_view::npos; start = end + 2)
        result.lines.push_back(text.substr(start, end - start));
    result.tail = text.substr(start);
    return result;
}

}  // namespace tinctora::fuzz
