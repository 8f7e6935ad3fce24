// Code page 932 as Windows has it: MultiByteToWideChar and WideCharToMultiByte.
#include "core/text/cp932_system.h"

#include <windows.h>

namespace tinctora::cp932::detail {

namespace {

constexpr UINT kCodePage = 932;

bool decodeOne(std::string_view bytes, std::size_t at, std::size_t length)
{
    wchar_t wc[2];
    // 0 means the table refused the bytes, and 2 would break the rule of one code unit per
    // character, so only 1 passes.
    return MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data() + at, static_cast<int>(length), wc, 2)
           == 1;
}

}  // namespace

std::optional<std::u16string> systemDecode(std::string_view bytes, std::size_t* badOffset)
{
    // MultiByteToWideChar() treats a length of 0 as an error, so empty input is answered here.
    if (bytes.empty())
        return std::u16string();
    const int size = static_cast<int>(bytes.size());
    // With no output buffer the call only returns the number of units needed, or 0 when a
    // character is invalid.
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

namespace {

// Appends the bytes of text to *out and returns false if any character has no exact form. After a
// failure *out may already have grown, so its content is of no use then.
bool encodeInto(std::u16string_view text, std::string* out)
{
    if (text.empty())
        return true;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS stops Windows from writing a similar character instead. One that is
    // missing then takes the default character and sets usedDefault, which counts as refusal even
    // though the call itself succeeds.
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

}  // namespace

std::optional<std::string> systemEncode(std::u16string_view text, std::size_t* badIndex)
{
    std::string out;
    if (encodeInto(text, &out))
        return out;
    out.clear();
    std::size_t i = 0;
    // The call on the whole text does not tell where it failed, so each unit is tried alone. If
    // only the third is refused, two succeed and the index is 2.
    while (i < text.size() && encodeInto(text.substr(i, 1), &out))
        ++i;
    *badIndex = i;
    return std::nullopt;
}

}  // namespace tinctora::cp932::detail
