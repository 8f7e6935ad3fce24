// Writes the codec's whole behaviour as text to the file named by its
// argument: the decoding of every single byte and of every pair of bytes whose
// first byte is not ASCII, and the encoding of every UTF-16 code unit. The
// Windows and the Linux builds must write the same file.
#include "core/text/cp932.h"

#include <cstdio>
#include <string>

namespace {

void hex(std::string& out, std::string_view bytes)
{
    char buf[4];
    for (const char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
        out += buf;
    }
}

void decoded(std::string& out, std::string_view bytes)
{
    hex(out, bytes);
    std::size_t bad = 0;
    const auto text = tinctora::cp932::decode(bytes, &bad);
    char buf[16];
    if (!text) {
        std::snprintf(buf, sizeof buf, " bad@%zu\n", bad);
        out += buf;
        return;
    }
    for (const char16_t unit : *text) {
        std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(unit));
        out += buf;
    }
    out += '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cp932_table OUTPUT\n");
        return 2;
    }
    std::string out;
    for (int first = 0; first < 256; ++first) {
        const char a = static_cast<char>(first);
        decoded(out, std::string_view(&a, 1));
        if (first < 0x80)
            continue;
        for (int second = 0; second < 256; ++second) {
            const char pair[2] = {a, static_cast<char>(second)};
            decoded(out, std::string_view(pair, 2));
        }
    }
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const char16_t c = static_cast<char16_t>(unit);
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X ", unit);
        out += buf;
        if (const auto bytes = tinctora::cp932::encode(std::u16string_view(&c, 1)))
            hex(out, *bytes);
        else
            out += "none";
        out += '\n';
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
