#include "platform/cp932.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#endif

namespace tinctora::cp932 {

#ifdef _WIN32

std::optional<std::u16string> decode(std::string_view bytes, std::size_t* badOffset)
{
    if (bytes.empty())
        return std::u16string();
    // MultiByteToWideChar reports an invalid sequence but not where it is, so the
    // input is first tried whole and, on failure, narrowed down character by character.
    const int size = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (needed > 0) {
        std::u16string out(static_cast<std::size_t>(needed), u'\0');
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), size,
                            reinterpret_cast<wchar_t*>(out.data()), needed);
        return out;
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int len = IsDBCSLeadByteEx(932, lead) ? 2 : 1;
        wchar_t wc[2];
        if (i + len > bytes.size()
            || MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data() + i, len, wc, 2) != 1)
            break;
        i += static_cast<std::size_t>(len);
    }
    if (badOffset)
        *badOffset = i;
    return std::nullopt;
}

std::optional<std::string> encode(std::u16string_view text, std::size_t* badIndex)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char buf[4];
        BOOL usedDefault = FALSE;
        const wchar_t wc = static_cast<wchar_t>(text[i]);
        const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wc, 1, buf, sizeof buf, nullptr, &usedDefault);
        if (n <= 0 || usedDefault) {
            if (badIndex)
                *badIndex = i;
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

#else

namespace {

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

}  // namespace

std::optional<std::u16string> decode(std::string_view bytes, std::size_t* badOffset)
{
    Converter cd(utf16Name(), "CP932");
    if (!cd.valid()) {
        if (badOffset)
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
            if (badOffset)
                *badOffset = static_cast<std::size_t>(in - bytes.data());
            return std::nullopt;
        }
    }
    out.resize(out.size() - dstLeft / sizeof(char16_t));
    return out;
}

std::optional<std::string> encode(std::u16string_view text, std::size_t* badIndex)
{
    Converter cd("CP932", utf16Name());
    if (!cd.valid()) {
        if (badIndex)
            *badIndex = 0;
        return std::nullopt;
    }
    std::string out(text.size() * 2, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(char16_t);
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    std::size_t stop = text.size();
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            stop = static_cast<std::size_t>(in - reinterpret_cast<const char*>(text.data())) / sizeof(char16_t);
            break;
        }
    }
    out.resize(out.size() - dstLeft);
    // glibc's table also maps some characters one way only (U+2016 to 0x8161,
    // which reads back as U+2225; U+00A5 to 0x5C): such a character is one the
    // code page lacks, as WC_NO_BEST_FIT_CHARS treats it on Windows. Each
    // character gives one code unit back, so the first difference is its index.
    const std::u16string_view converted = text.substr(0, stop);
    const std::optional<std::u16string> back = decode(out);
    if (!back || *back != converted) {
        if (badIndex) {
            const std::u16string_view again = back ? std::u16string_view(*back) : std::u16string_view();
            *badIndex = static_cast<std::size_t>(
                std::mismatch(converted.begin(), converted.end(), again.begin(), again.end()).first - converted.begin());
        }
        return std::nullopt;
    }
    if (stop < text.size()) {
        if (badIndex)
            *badIndex = stop;
        return std::nullopt;
    }
    return out;
}

#endif

std::optional<std::size_t> firstNonRoundTripOffset(std::string_view bytes, std::u16string_view decoded)
{
    const std::optional<std::string> again = encode(decoded);
    if (!again)
        return 0;
    if (*again == bytes)
        return std::nullopt;
    const auto [mine, theirs] = std::mismatch(bytes.begin(), bytes.end(), again->begin(), again->end());
    return static_cast<std::size_t>(mine - bytes.begin());
}

}  // namespace tinctora::cp932
