// Decode -> encode -> decode. Bytes that decode and that
// firstNonRoundTripOffset passes come back byte for byte; bytes it flags
// agree with their re-encoding up to the flagged offset. Any UTF-16 text that
// encodes decodes back to itself, so a save never changes a character.
#include "fuzzinput.h"
#include "support/testlookups.h"

using namespace tinctora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::bytesOf(data, size);

    if (const auto text = cp932::decode(bytes)) {
        // What the program decoded it can always write again.
        const auto again = cp932::encode(*text);
        FUZZ_CHECK(again.has_value());
        const auto changed = cp932::firstNonRoundTripOffset(bytes, *text);
        if (!changed) {
            FUZZ_CHECK(*again == bytes);
        } else {
            FUZZ_CHECK(*changed < bytes.size() || again->size() != bytes.size());
            FUZZ_CHECK(bytes.substr(0, *changed) == std::string_view(*again).substr(0, *changed));
            FUZZ_CHECK(*again != bytes);
        }
        // The preferred forms are stable: a second trip changes nothing.
        const auto twice = cp932::decode(*again);
        FUZZ_CHECK(twice.has_value() && *twice == *text);
        FUZZ_CHECK(!cp932::firstNonRoundTripOffset(*again, *twice));
    }

    const std::u16string text = fuzz::rawUtf16(bytes);
    std::size_t badIndex = static_cast<std::size_t>(-1);
    if (const auto encoded = cp932::encode(text, &badIndex)) {
        const auto back = cp932::decode(*encoded);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == text);
    } else {
        FUZZ_CHECK(badIndex < text.size());
        FUZZ_CHECK(cp932::encode(std::u16string_view(text).substr(0, badIndex)).has_value());
        FUZZ_CHECK(!cp932::encode(std::u16string_view(text).substr(badIndex, 1)).has_value());
    }
    return 0;
}
