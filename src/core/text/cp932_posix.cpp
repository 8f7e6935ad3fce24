// Code page 932 through iconv, whose CP932 is Microsoft's table (SHIFT_JIS
// is another one and is never used).
#include "core/text/cp932_system.h"

#include <bit>
#include <iconv.h>

namespace tinctora::cp932::detail {

namespace {

// The byte order is named so that iconv reads and writes char16_t memory as it is. Under plain
// "UTF-16" it may write a byte order mark, for which systemDecode() leaves no room.
const char* utf16Name()
{
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// Owns one iconv descriptor for the length of a call. Copying is deleted because two owners would
// close the same descriptor twice.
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
    // iconv_open() reports failure as -1 cast to iconv_t, not as null.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

}  // namespace

std::optional<std::u16string> systemDecode(std::string_view bytes, std::size_t* badOffset)
{
    Converter cd(utf16Name(), "CP932");
    if (!cd.valid()) {
        *badOffset = 0;
        return std::nullopt;
    }
    // One input byte never gives more than one UTF-16 unit.
    std::u16string out(bytes.size(), u'\0');
    // iconv() takes a non-const pointer but does not write to the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = reinterpret_cast<char*>(out.data());
    std::size_t dstLeft = out.size() * sizeof(char16_t);
    while (inLeft > 0) {
        // iconv() moves both pointers and lowers both counts as it converts. On failure the input
        // pointer rests on the refused sequence, so its distance from the start is the offset.
        if (iconv(cd.get(), &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            *badOffset = static_cast<std::size_t>(in - bytes.data());
            return std::nullopt;
        }
    }
    // dstLeft counts bytes. One ASCII byte and one pair get room for 3 units, or 6 bytes; 2 bytes
    // stay free, so the size becomes 2.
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
    // No character takes more than two bytes in CP932.
    std::string out(text.size() * 2, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(char16_t);
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (inLeft > 0) {
        // The distance is in bytes and the index in units: a refused third character lies 4 bytes
        // in, which gives 2.
        if (iconv(cd.get(), &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            *badIndex = static_cast<std::size_t>(in - reinterpret_cast<const char*>(text.data())) / sizeof(char16_t);
            return std::nullopt;
        }
    }
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace tinctora::cp932::detail
