// Form1's colour commands: the colour dialog and the direct input of three digits.
#include "gui/app/form1.h"

#include "core/app/appinfo.h"
#include "core/editing/colourchange.h"
#include "core/preview/contrast.h"
#include "core/preview/coloursources.h"
#include "core/preview/jointfix.h"
#include "core/preview/previewpage.h"
#include "core/preview/suggestion.h"
#include "core/preview/variant.h"
#include "files/qtext.h"
#include "gui/editing/pickcolor.h"
#include "gui/platform/platform.h"
#include "gui/preview/webview.h"
#include "session/schemedocument.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextCursor>

namespace tinctora {

namespace {

// The choices of the menu 色覚の見え方: each vision with its caption.
struct VisionChoice {
    Vision vision;
    const char* caption;  // UTF-8
    const char* objectName;
};
constexpr std::array<VisionChoice, 4> kVisionChoices = {{
    {Vision::Normal, "通常の色覚(&N)", "MENU_EDIT_VISION_NORMAL"},
    {Vision::Protanopia, "1型2色覚 protanopia(&P)", "MENU_EDIT_VISION_PROTANOPIA"},
    {Vision::Deuteranopia, "2型2色覚 deuteranopia(&D)", "MENU_EDIT_VISION_DEUTERANOPIA"},
    {Vision::Tritanopia, "3型2色覚 tritanopia(&T)", "MENU_EDIT_VISION_TRITANOPIA"},
}};

// What the readability list says of the vision it was checked for; "" for normal vision.
QString visionNote(Vision vision)
{
    for (const VisionChoice& choice : kVisionChoices) {
        if (choice.vision == vision && vision != Vision::Normal) {
            const QString name = QString::fromUtf8(choice.caption).chopped(4);
            return QStringLiteral("(%1の見え方で確かめています。)").arg(name);
        }
    }
    return {};
}

// The selected entry of the item list: "description　item line".
std::u16string selectedEntry(const QComboBox& list)
{
    return list.itemText(list.currentIndex()).toStdU16String();
}

}  // namespace

void Form1::cmdCOLOR_Click(int index)
{
    // Without a document, or with one that has no item lines, there is no item to change.
    if (commandsBlocked() || !m_document->isOpen() || cmbCOLOR->currentIndex() < 0)
        return;
    switch (index) {
    case 0:
        pickColorCommand();
        break;
    case 1:
        directInputCommand();
        break;
    default:
        break;
    }
}

void Form1::pickColorCommand()
{
    const std::int32_t colour = PickColor(m_platform, this);
    if (colour == -1) {
        cmbCOLOR->setFocus();
        return;
    }
    ApplyItemColor(qs(colorDigitsOf(static_cast<std::uint32_t>(colour))));
}

void Form1::directInputCommand()
{
    const QString title = QStringLiteral("色を直接入力して変更 - ") + qs(app::kApplicationTitle);
    const auto line = itemLineAt(m_document->text(), static_cast<std::size_t>(cmbCOLOR->currentIndex()));
    if (!line)
        return;
    const std::u16string itemLine(*line);
    QString entry = qs(currentSetting(itemLine));
    for (;;) {
        const std::u16string item = selectedEntry(*cmbCOLOR);
        const QString prompt = qs(directInputPrompt(entryDescriptionFor(item, itemLine), currentSetting(itemLine)));
        entry = m_platform.inputBox(this, prompt, title, entry);
        if (entry.isEmpty())
            return;
        if (isColorDigitsEntry(entry.toStdU16String())) {
            ApplyItemColor(entry);
            return;
        }
        // Shown again with the refused entry, so the user can correct it.
        m_platform.messageBox(this, qs(badEntryMessage(entry.toStdU16String())), MsgStyle::Critical);
    }
}

void Form1::ApplyItemColor(const QString& digits)
{
    const int index = cmbCOLOR->currentIndex();
    if (index < 0)
        return;
    auto change = m_document->applyColour(static_cast<std::size_t>(index), digits.toStdU16String());
    if (!change)
        return;
    applyLineChange(std::move(*change), index);
    updateEditMenu();
}

void Form1::applyLineChange(LineChange change, int index)
{
    const int scrollX = txtCOLOR->horizontalScrollBar()->value();
    const int scrollY = txtCOLOR->verticalScrollBar()->value();
    if (replaceChangedLines(change)) {
        rebuildFromDocument(&change);
    } else {
        showDocumentText();
        RefreshItemList();
    }
    // The list keeps one entry per item line in document order, so the index
    // still names the same item after the rebuild.
    setListIndex(index);
    cmbCOLOR->setFocus();
    showItemLine(change, index, scrollX, scrollY);
}

void Form1::buildEditMenu()
{
    MENU_EDIT = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    MENU_EDIT->setObjectName(QStringLiteral("MENU_EDIT"));
    MENU_EDIT_UNDO = MENU_EDIT->addAction(QString());
    MENU_EDIT_UNDO->setObjectName(QStringLiteral("MENU_EDIT_UNDO"));
    MENU_EDIT_UNDO->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(MENU_EDIT_UNDO, &QAction::triggered, this, &Form1::MENU_EDIT_UNDO_Click);
    MENU_EDIT_REDO = MENU_EDIT->addAction(QString());
    MENU_EDIT_REDO->setObjectName(QStringLiteral("MENU_EDIT_REDO"));
    MENU_EDIT_REDO->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(MENU_EDIT_REDO, &QAction::triggered, this, &Form1::MENU_EDIT_REDO_Click);
    MENU_EDIT_SEPA = MENU_EDIT->addSeparator();
    MENU_EDIT_CONTRAST = MENU_EDIT->addAction(QStringLiteral("読みやすさの確認(&K)..."));
    MENU_EDIT_CONTRAST->setObjectName(QStringLiteral("MENU_EDIT_CONTRAST"));
    connect(MENU_EDIT_CONTRAST, &QAction::triggered, this, &Form1::MENU_EDIT_CONTRAST_Click);
    // How the preview is drawn: for a reader who lacks one kind of cone, as
    // the pictures of tinctora-cli render --vision are. The readability list follows.
    MENU_EDIT_VISION = MENU_EDIT->addMenu(QStringLiteral("色覚の見え方(&V)"));
    MENU_EDIT_VISION->setObjectName(QStringLiteral("MENU_EDIT_VISION"));
    auto* visions = new QActionGroup(MENU_EDIT_VISION);
    for (std::size_t i = 0; i < kVisionChoices.size(); ++i) {
        const VisionChoice& choice = kVisionChoices[i];
        QAction* action = MENU_EDIT_VISION->addAction(QString::fromUtf8(choice.caption));
        action->setObjectName(QString::fromUtf8(choice.objectName));
        action->setCheckable(true);
        action->setChecked(choice.vision == m_vision);
        visions->addAction(action);
        connect(action, &QAction::triggered, this, [this, vision = choice.vision] { MENU_EDIT_VISION_Click(vision); });
        MENU_EDIT_VISIONS[i] = action;
    }
    buildVariantMenu();
    updateEditMenu();
}

void Form1::buildVariantMenu()
{
    MENU_EDIT_DARK = MENU_EDIT->addAction(QStringLiteral("暗い配色を作る(&D)"));
    MENU_EDIT_DARK->setObjectName(QStringLiteral("MENU_EDIT_DARK"));
    connect(MENU_EDIT_DARK, &QAction::triggered, this, [this] { MENU_EDIT_VARIANT_Click(true); });
    MENU_EDIT_LIGHT = MENU_EDIT->addAction(QStringLiteral("明るい配色を作る(&L)"));
    MENU_EDIT_LIGHT->setObjectName(QStringLiteral("MENU_EDIT_LIGHT"));
    connect(MENU_EDIT_LIGHT, &QAction::triggered, this, [this] { MENU_EDIT_VARIANT_Click(false); });
}

void Form1::MENU_EDIT_VISION_Click(Vision vision)
{
    m_vision = vision;
    for (std::size_t i = 0; i < kVisionChoices.size(); ++i)
        MENU_EDIT_VISIONS[i]->setChecked(kVisionChoices[i].vision == vision);
    WebIE->setVision(vision);
}

void Form1::updateEditMenu()
{
    const bool open = m_document->isOpen();
    const ColourEdit* undo = open ? m_document->history().nextUndo() : nullptr;
    const ColourEdit* redo = open ? m_document->history().nextRedo() : nullptr;
    MENU_EDIT_UNDO->setText(qs(undoCaption(undo)));
    MENU_EDIT_UNDO->setEnabled(undo != nullptr);
    MENU_EDIT_REDO->setText(qs(redoCaption(redo)));
    MENU_EDIT_REDO->setEnabled(redo != nullptr);
    MENU_EDIT_CONTRAST->setEnabled(open);
    MENU_EDIT_DARK->setEnabled(open);
    MENU_EDIT_LIGHT->setEnabled(open);
}

namespace {

// The readability list of the document as it stands: the rows of the pairs
// below the minimum, and the items the scheme gives no colour.
struct ReadabilityList {
    std::vector<ContrastPair> pairs;
    std::vector<std::optional<ColourSuggestion>> suggestions;
    QList<ReadabilityRow> rows;
    std::vector<std::u16string> missing;  // in the page's order
    // One set of changes for every pair of the page at once, as
    // `check --contrast --fix` gives it, and how many of the listed pairs
    // stay below the minimum with it.
    JointFix fix;
    std::size_t listedBelowAfterFix = 0;
};

ReadabilityList readabilityList(const std::u16string& documentText, const PreviewPage& page, double minimum,
                                Vision vision)
{
    ReadabilityList list;
    // The ratios are the board reader's, from the item lines. Each row's
    // suggestion is one colour, applied alone: the nearest that mends its pair.
    const std::vector<ContrastPair> pairs = contrastPairs(page, documentText, vision);
    list.fix = jointFix(pairs, minimum);
    auto lacks = [&](const std::u16string& key) { return tinctora::PreviewColorOf(documentText, key).empty(); };
    for (const std::size_t i : pairIndicesBelow(pairs, minimum)) {
        const ContrastPair& pair = pairs[i];
        // A pair of two items the scheme lacks is black on black: the items
        // are named once below the list instead.
        if (lacks(pair.textKey) && lacks(pair.backgroundKey)) {
            for (const std::u16string* key : {&pair.textKey, &pair.backgroundKey}) {
                if (std::find(list.missing.begin(), list.missing.end(), *key) == list.missing.end())
                    list.missing.push_back(*key);
            }
            continue;
        }
        // Only an item with a line of its own can take a colour the console reads.
        const bool textMayChange = pair.textValue.has_value();
        const bool backgroundMayChange = pair.backgroundValue.has_value();
        auto suggestion = suggestColour(pair, minimum, vision, textMayChange, backgroundMayChange);
        ReadabilityRow row{qs(pairLine(pair)), {}, suggestion.has_value(), {}};
        if (suggestion) {
            row.suggestion = qs(suggestion->key) + QStringLiteral(" = ") +
                             qs(colourNotation(valueWithDigits(documentText, suggestion->key, suggestion->digits),
                                               suggestion->colour)) +
                             QStringLiteral(" (") + qs(ratioText(suggestion->ratio)) + u')';
        } else if (textMayChange || backgroundMayChange) {
            row.suggestion = QStringLiteral("届く色はありません");
        } else {
            row.suggestion = QStringLiteral("変えられる項目がありません");
        }
        QStringList notes;
        for (const std::u16string& note : pairSourceNotes(pair))
            notes << qs(note);
        row.note = notes.join(QStringLiteral("\r\n"));
        list.rows << row;
        list.pairs.push_back(pair);
        list.suggestions.push_back(std::move(suggestion));
    }
    for (const std::size_t i : list.fix.pairsBelowMinimum())
        list.listedBelowAfterFix += !(lacks(pairs[i].textKey) && lacks(pairs[i].backgroundKey));
    // The page's order of the keys, not the order in which pairs came up.
    std::stable_sort(list.missing.begin(), list.missing.end(), [&](const std::u16string& a, const std::u16string& b) {
        auto rank = [&](const std::u16string& key) {
            return std::find_if(page.keys.begin(), page.keys.end(), [&](const PreviewPage::Key& k) { return k.name == key; }) -
                   page.keys.begin();
        };
        return rank(a) < rank(b);
    });
    return list;
}

QString missingLine(const std::vector<std::u16string>& missing)
{
    QStringList keys;
    for (const std::u16string& key : missing)
        keys << qs(key);
    return QStringLiteral("色が指定されていない項目 %1件(プレビューでは黒): ").arg(QString::number(missing.size())) +
           keys.join(QStringLiteral(", "));
}

// What the joint fix changes, for the line above the list's buttons: the
// items with their values now and then, the sum of the differences, and
// the listed pairs that no colour brings to the minimum. "" when it changes nothing.
QString jointFixText(const std::u16string& documentText, const ReadabilityList& list, double minimum)
{
    const JointFix& fix = list.fix;
    if (fix.changes.empty())
        return {};
    QStringList changes;
    for (const ItemChange& change : fix.changes) {
        const std::u16string to = valueWithDigits(documentText, change.key, change.digits);
        changes << QStringLiteral("%1 = %2 → %3")
                       .arg(qs(change.key), qs(colourNotation(change.value, change.fromColour)),
                            qs(colourNotation(to, change.colour)));
    }
    QString text = QStringLiteral("まとめて修正(変える項目 %1件、CIEDE2000の合計 %2): ")
                       .arg(fix.changes.size())
                       .arg(QString::number(fix.totalDifference, 'f', 2)) +
                   changes.join(QStringLiteral(", "));
    if (list.listedBelowAfterFix > 0) {
        text += QStringLiteral("\r\n修正してもコントラスト比 %1 に届かない組み合わせ %2件")
                    .arg(qs(ratioText(minimum)))
                    .arg(list.listedBelowAfterFix);
    }
    return text;
}

}  // namespace

void Form1::MENU_EDIT_CONTRAST_Click()
{
    if (commandsBlocked() || !m_document->isOpen())
        return;
    const QString title = QStringLiteral("読みやすさの確認 - ") + qs(app::kApplicationTitle);
    const QString minimum = qs(ratioText(kDefaultMinimumContrast));
    // Shown again after each suggestion applied, until the user closes it.
    for (;;) {
        const ReadabilityList list = readabilityList(
            m_document->text(), previewPage(m_document->text(), m_baseCaption.toStdU16String(), app::kSampleWebAddress),
            kDefaultMinimumContrast, m_vision);
        const QString vision = visionNote(m_vision);
        if (list.rows.isEmpty()) {
            if (list.missing.empty()) {
                m_platform.messageBox(this,
                                      QStringLiteral("プレビューのすべての文字と背景の組み合わせが、コントラスト比 ") + minimum +
                                          QStringLiteral(" 以上です。") + (vision.isEmpty() ? QString() : QStringLiteral("\r\n") + vision),
                                      MsgStyle::Information, title);
            } else {
                m_platform.messageBox(this,
                                      QStringLiteral("色が指定されている文字と背景の組み合わせは、すべてコントラスト比 ") +
                                          minimum + QStringLiteral(" 以上です。") +
                                          (vision.isEmpty() ? QString() : QStringLiteral("\r\n") + vision) +
                                          QStringLiteral("\r\n\r\n") + missingLine(list.missing),
                                      MsgStyle::Information, title);
            }
            return;
        }
        QString prompt = QStringLiteral("コントラスト比が ") + minimum +
                         QStringLiteral(" に満たない文字と背景の組み合わせ(悪い順):\r\n選ぶと文字の項目を選択します。\r\n"
                                        "提案(コントラスト比に届く色のうち、元の色にCIEDE2000で最も近い色)は"
                                        "クリックかEnterで適用します。");
        if (std::any_of(list.rows.begin(), list.rows.end(), [](const ReadabilityRow& r) { return !r.note.isEmpty(); }))
            prompt += QStringLiteral("\r\n※ プレビューが項目の行とは別の行の色で表示している組み合わせです。");
        if (!vision.isEmpty())
            prompt += QStringLiteral("\r\n") + vision;
        const ReadabilityChoice choice =
            m_platform.readabilityList(this, prompt, title, list.rows, list.missing.empty() ? QString() : missingLine(list.missing),
                                       jointFixText(m_document->text(), list, kDefaultMinimumContrast));
        if (choice.action == ReadabilityChoice::Action::ApplyJointFix) {
            // Every change in one step: one undo gives the text back.
            applyDocumentLines(documentWithChanges(m_document->text(), list.fix.changes), u"読みやすさの一括修正");
            continue;
        }
        if (choice.row < 0 || choice.row >= list.rows.size() || choice.action == ReadabilityChoice::Action::Close)
            return;
        const auto row = static_cast<std::size_t>(choice.row);
        if (choice.action == ReadabilityChoice::Action::SelectText) {
            selectTextItemOf(list.pairs[row], title);
            return;
        }
        const auto& suggestion = list.suggestions[row];
        const auto index = suggestion ? itemIndexOfKey(m_document->text(), suggestion->key) : std::nullopt;
        if (!index)
            return;
        // An ordinary colour change of that item, undone as any other.
        setListIndex(static_cast<int>(*index));
        ApplyItemColor(qs(suggestion->digits));
    }
}

void Form1::MENU_EDIT_VARIANT_Click(bool dark)
{
    if (commandsBlocked() || !m_document->isOpen())
        return;
    const QString title = (dark ? QStringLiteral("暗い配色を作る - ") : QStringLiteral("明るい配色を作る - ")) +
                          qs(app::kApplicationTitle);
    const SchemeVariant variant =
        schemeVariant(m_document->text(), dark ? Lightness::Dark : Lightness::Light, kDefaultMinimumContrast);
    if (variant.alreadyWas) {
        m_platform.messageBox(this,
                              dark ? QStringLiteral("既に暗い配色のため、色を変えませんでした。")
                                   : QStringLiteral("既に明るい配色のため、色を変えませんでした。"),
                              MsgStyle::Information, title);
        return;
    }
    if (variant.text == m_document->text()) {
        m_platform.messageBox(this, QStringLiteral("色を変えられる項目がありません。"), MsgStyle::Information, title);
        return;
    }
    // Unsaved changes of this document, like any colour change: nothing is
    // written until the user saves, and one undo gives the scheme back.
    applyDocumentLines(variant.text, dark ? u"暗い配色" : u"明るい配色");
    if (const std::size_t below = variant.fix.pairsBelowMinimum().size(); below > 0) {
        m_platform.messageBox(this,
                              QStringLiteral("元のコントラスト比か %1 に届かない組み合わせが %2件あります。\r\n"
                                             "「読みやすさの確認」で確かめてください。")
                                  .arg(qs(ratioText(kDefaultMinimumContrast)))
                                  .arg(below),
                              MsgStyle::Information, title);
    }
}

void Form1::applyDocumentLines(const std::u16string& text, std::u16string_view name)
{
    const int index = std::max(cmbCOLOR->currentIndex(), 0);
    auto change = m_document->applyLines(text, name, static_cast<std::size_t>(index));
    if (!change)
        return;
    applyLineChange(std::move(*change), index);
    updateEditMenu();
}

void Form1::selectTextItemOf(const ContrastPair& pair, const QString& title)
{
    // The first item line of the text item; a key the document does not
    // name has no entry to select.
    if (const auto index = itemIndexOfKey(m_document->text(), pair.textKey)) {
        setListIndex(static_cast<int>(*index));
        cmbCOLOR->setFocus();
        return;
    }
    m_platform.messageBox(this, qs(pair.textKey) + QStringLiteral(" はこのcolor.iniにないため、黒として表示しています。"),
                          MsgStyle::Information, title);
}

void Form1::MENU_EDIT_UNDO_Click()
{
    stepColourHistory(true);
}

void Form1::MENU_EDIT_REDO_Click()
{
    stepColourHistory(false);
}

void Form1::stepColourHistory(bool back)
{
    if (commandsBlocked())
        return;
    auto step = back ? m_document->undo() : m_document->redo();
    if (step)
        applyLineChange(std::move(step->change), static_cast<int>(step->itemIndex));
    // A history that no longer fits the text was cleared.
    updateEditMenu();
}

bool Form1::replaceChangedLines(const LineChange& change)
{
    if (!m_textBoxMirrors || change.lines.empty())
        return false;
    // Each line where it stands, from the last so that the places of the
    // earlier ones stay as they are.
    const std::u16string_view text(m_document->text());
    QTextDocument* box = txtCOLOR->document();
    box->setUndoRedoEnabled(false);
    QTextCursor cursor(box);
    cursor.beginEditBlock();
    for (auto it = change.lines.rbegin(); it != change.lines.rend(); ++it) {
        const auto at = static_cast<int>(it->oldAt - it->lineNumber);
        cursor.setPosition(at);
        cursor.setPosition(at + static_cast<int>(it->oldLength), QTextCursor::KeepAnchor);
        cursor.insertText(qs(text.substr(it->newAt, it->newLength)));
    }
    cursor.endEditBlock();
    return true;
}

void Form1::showItemLine(const LineChange& change, int index, int scrollX, int scrollY)
{
    // The text box stays where the user left it, unless the line is out of view.
    txtCOLOR->horizontalScrollBar()->setValue(scrollX);
    txtCOLOR->verticalScrollBar()->setValue(scrollY);
    const auto line = std::find_if(change.lines.begin(), change.lines.end(), [index](const LineChange::Line& l) {
        return l.itemIndex == static_cast<std::size_t>(index);
    });
    if (line == change.lines.end())
        return;
    selectDocumentLine(line->newAt, line->lineNumber, line->newLength);
}

void Form1::selectDocumentLine(std::size_t at, std::size_t lineNumber, std::size_t length)
{
    const int from = m_textBoxMirrors
                         ? static_cast<int>(at - lineNumber)
                         : txtCOLOR->document()->findBlockByNumber(static_cast<int>(lineNumber)).position();
    // The cursor at the front of the line, so that its key is what comes into view.
    QTextCursor cursor(txtCOLOR->document());
    cursor.setPosition(from + static_cast<int>(length));
    cursor.setPosition(from, QTextCursor::KeepAnchor);
    txtCOLOR->setTextCursor(cursor);
    txtCOLOR->ensureCursorVisible();
}

}  // namespace tinctora
