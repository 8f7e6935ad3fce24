/*
 * Builds the scheme text that tests put into their input files: a fixed list of item names, and a
 * function that turns such a list, or a slice of it, into black item lines. The text has no header
 * line, so a caller puts one in front. The order of the names matters, because tests take slices
 * by position and expect the tool's warnings in the same order.
 */
#pragma once

#include <QString>
#include <QStringList>

// Schemes that the tool's tests share.
namespace tinctora::test {

// The items the board reader knows besides RES_BG, in the preview page's order.
inline const QStringList kOtherKeys = {
    "RES_NUMBER",
    "RES_NAME_HEAD",
    "RES_NAME_BODY",
    "RES_MAIL",
    "RES_DATE",
    "RES_ID_HEAD",
    "RES_ID_HEAD_2",
    "RES_ID_BODY",
    "RES_LINK",
    "RES_TEXT",
    "RES_BAR_BG",
    "RES_BAR_SLIDER",
    "RES_A_BG",
    "RES_A_NUMBER",
    "RES_A_NAME_HEAD",
    "RES_A_NAME_BODY",
    "RES_A_MAIL",
    "RES_A_DATE",
    "RES_A_ID_HEAD",
    "RES_A_ID_HEAD_2",
    "RES_A_ID_BODY",
    "RES_A_LINK",
    "RES_A_TEXT",
    "RES_A_BAR_BG",
    "RES_A_BAR_SLIDER",
    "MENU_BG",
    "MENU_TEXT",
    "MENU_BATTERY_1",
    "MENU_BATTERY_2",
    "MENU_BATTERY_3",
    "THREAD_SELECT_BG",
    "THREAD_SELECT_NUMBER",
    "THREAD_SELECT_CATEGORY",
    "THREAD_SELECT_TEXT_1",
    "THREAD_SELECT_COUNT_1",
    "THREAD_SELECT_TEXT_2",
    "THREAD_SELECT_COUNT_2",
    "THREAD_BG",
    "THREAD_NUMBER",
    "THREAD_CATEGORY",
    "THREAD_TEXT_1",
    "THREAD_COUNT_1",
    "THREAD_TEXT_2",
    "THREAD_COUNT_2",
    "CATE_ON_S_BG",
    "CATE_ON_S_TEXT",
    "ITA_OFF_S_BG",
    "ITA_OFF_S_TEXT",
    "CATE_ON_BASE",
    "CATE_ON_BG",
    "CATE_ON_TEXT",
    "ITA_OFF_BG",
    "ITA_OFF_TEXT",
    "CATE_OFF_S_BG",
    "CATE_OFF_S_TEXT",
    "ITA_ON_S_BG",
    "ITA_ON_S_TEXT",
    "CATE_OFF_BASE",
    "CATE_OFF_BG",
    "CATE_OFF_TEXT",
    "ITA_ON_BG",
    "ITA_ON_TEXT",
    "FORM_TITLE_BG",
    "FORM_ITA_TEXT",
    "FORM_TITLE_TEXT",
    "MENU_WIN_S_BG",
    "MENU_WIN_S_TEXT",
    "MENU_WIN_BG",
    "MENU_WIN_TEXT",
};

// The lines follow the order of keys and end in "\n", so the result can be appended to other
// scheme text; no keys give an empty text. For example, kOtherKeys.mid(10) starts at RES_BAR_BG.
inline QString itemsOf(const QStringList& keys)
{
    QString lines;
    for (const QString& key : keys)
        lines += key + QStringLiteral(" = 0xF000\n");
    return lines;
}

}  // namespace tinctora::test
