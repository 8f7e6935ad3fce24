#include "platform/cp932.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <bit>
#include <iconv.h>
#endif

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

// The number of characters before offset.
std::size_t characterIndexAt(std::string_view bytes, std::size_t offset)
{
    std::size_t index = 0;
    for (std::size_t at = 0; at < offset && at < bytes.size(); at = nextCharacter(bytes, at))
        ++index;
    return index;
}

// The system's table for well-formed bytes: the text, or nothing with
// *badOffset at the first character the table has no entry for.
std::optional<std::u16string> systemDecode(std::string_view bytes, std::size_t* badOffset);

// The system's table the other way: the bytes, or nothing with *badIndex at
// the first character it cannot write without a substitute.
std::optional<std::string> systemEncode(std::u16string_view text, std::size_t* badIndex);

#ifdef _WIN32

constexpr UINT kCodePage = 932;

bool decodeOne(std::string_view bytes, std::size_t at, std::size_t length)
{
    wchar_t wc[2];
    return MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data() + at, static_cast<int>(length), wc, 2)
           == 1;
}

std::optional<std::u16string> systemDecode(std::string_view bytes, std::size_t* badOffset)
{
    if (bytes.empty())
        return std::u16string();
    const int size = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (needed > 0) {
        std::u16string out(static_cast<std::size_t>(needed), u'\0');
        MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                            reinterpret_cast<wchar_t*>(out.data()), needed);
        // Each character is one code unit; anything else is looked at closer.
        if (out.size() == characterIndexAt(bytes, bytes.size()))
            return out;
    }
    // The call says that something is wrong, not where: one character at a time.
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = characterLength(bytes, at);
        if (!decodeOne(bytes, at, n))
            break;
        at += n;
    }
    *badOffset = at;
    return std::nullopt;
}

bool encodeInto(std::u16string_view text, std::string* out)
{
    if (text.empty())
        return true;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    const int needed = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, nullptr,
                                           &usedDefault);
    if (needed <= 0 || usedDefault)
        return false;
    const std::size_t start = out->size();
    out->resize(start + static_cast<std::size_t>(needed));
    return WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, size, out->data() + start, needed, nullptr,
                               &usedDefault)
               == needed
           && !usedDefault;
}

std::optional<std::string> systemEncode(std::u16string_view text, std::size_t* badIndex)
{
    std::string out;
    if (encodeInto(text, &out))
        return out;
    out.clear();
    std::size_t i = 0;
    while (i < text.size() && encodeInto(text.substr(i, 1), &out))
        ++i;
    *badIndex = i;
    return std::nullopt;
}

#else

const char* utf16Name()
{
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

std::optional<std::u16string> systemDecode(std::string_view bytes, std::size_t* badOffset)
{
    Converter cd(utf16Name(), "CP932");
    if (!cd.valid()) {
        *badOffset = 0;
        return std::nullopt;
    }
    // One input byte never gives more than one UTF-16 unit.
    std::u16string out(bytes.size(), u'\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = reinterpret_cast<char*>(out.data());
    std::size_t dstLeft = out.size() * sizeof(char16_t);
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            *badOffset = static_cast<std::size_t>(in - bytes.data());
            return std::nullopt;
        }
    }
    out.resize(out.size() - dstLeft / sizeof(char16_t));
    return out;
}

std::optional<std::string> systemEncode(std::u16string_view text, std::size_t* badIndex)
{
    Converter cd("CP932", utf16Name());
    if (!cd.valid()) {
        *badIndex = 0;
        return std::nullopt;
    }
    std::string out(text.size() * 2, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(char16_t);
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            *badIndex = static_cast<std::size_t>(in - reinterpret_cast<const char*>(text.data())) / sizeof(char16_t);
            return std::nullopt;
        }
    }
    out.resize(out.size() - dstLeft);
    return out;
}

#endif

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

std::optional<std::size_t> firstNonRoundTripOffset(std::string_view bytes, std::u16string_view decoded)
{
    const std::vector<std::size_t> offsets = otherFormOffsets(bytes, decoded);
    if (offsets.empty())
        return std::nullopt;
    return offsets.front();
}

}  // namespace tinctora::cp932
