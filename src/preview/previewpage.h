#pragma once

#include <array>
#include <string>
#include <string_view>

// preview.html: a mock-up of the board reader's screens in a document's colours.
namespace tinctora {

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

// The whole page, every line ended by CR LF.
std::u16string previewPageText(std::u16string_view documentText, std::u16string_view baseCaption,
                               std::u16string_view sampleWebAddress);

}  // namespace tinctora
