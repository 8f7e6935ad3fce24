#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// preview.html: a mock-up of the board reader's screens in a document's colours.
namespace tinctora {

// Whether a document has a preview page at all. The window writes none for an
// empty document (an empty file) and leaves its list and view as they were; a
// document of the header line alone has its page, every colour black.
inline bool hasPreviewPage(std::u16string_view documentText)
{
    return !documentText.empty();
}

// The anchors of the page's sections, in page order.
inline constexpr std::array<std::u16string_view, 9> kPreviewAnchors = {
    u"レス本文", u"レスアンカ", u"メニューバー", u"スレ一覧・お気に入りスレ", u"カテゴリーにフォーカス",
    u"板一覧にフォーカス", u"書き込みフォーム", u"メニューウィンドウ", u"カーソル",
};

// The six characters after "#" of the HTML colour for a key, or "" when the
// document gives none. The key is searched anywhere in the text: at the start
// of its item line, inside a comment, or at the front of a longer key; that
// first occurrence decides. A value 0xABGR becomes R0G0B0.
std::u16string PreviewColorOf(std::u16string_view documentText, std::u16string_view key);


// The page as written, with what it was made from: each colour slot (the six
// characters after a "#") by its position and its key, and where each key
// first occurs in the document.
struct PreviewPage {
    struct Key {
        std::u16string name;
        std::size_t found = std::u16string::npos;  // first occurrence in the document
    };
    struct Slot {
        std::size_t position;  // of the first of its six characters in text
        std::size_t key;       // index into keys
    };
    std::u16string text;  // every line ended by CR LF
    std::vector<Key> keys;  // in order of first use on the page
    std::vector<Slot> colourSlots;  // in page order
};

PreviewPage previewPage(std::u16string_view documentText, std::u16string_view baseCaption,
                        std::u16string_view sampleWebAddress);

// The whole page, every line ended by CR LF.
std::u16string previewPageText(std::u16string_view documentText, std::u16string_view baseCaption,
                               std::u16string_view sampleWebAddress);

// A whole line of a document replaced by another: where it stood before and
// where it stands after the change. Line ends are not part of it.
struct ReplacedLine {
    std::size_t oldAt = 0;
    std::size_t oldLength = 0;
    std::size_t newAt = 0;
    std::size_t newLength = 0;
};

// Brings the page up to the document after whole lines were replaced (in
// document order, none holding a CR LF): only the keys whose first occurrence
// the change can move or alter are looked up again, so the cost follows the
// replaced lines, not the document. The result is the page that previewPage
// gives for newDocumentText.
void updatePreviewPage(PreviewPage& page, std::u16string_view newDocumentText,
                       const std::vector<ReplacedLine>& replaced);

}  // namespace tinctora
