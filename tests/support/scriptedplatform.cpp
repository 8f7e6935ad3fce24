/*
 * Stands in for the user's side of the program: the box and dialog methods record what they were
 * asked, add a word to the shared log, and then take an answer from a queue the test filled
 * beforehand. Because recording comes first, a question without a scripted answer is still on
 * record when the test fails. The log puts boxes, dialogs, event pumping and busy changes into one
 * order, which the separate lists cannot show.
 */
#include "support/scriptedplatform.h"

#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

namespace tinctora::test {

namespace {

// T is deduced from both the queue and whenEmpty, so their types must match exactly. ADD_FAILURE
// does not stop the test: the code under test goes on with whenEmpty. With 6 and 7 queued, two
// calls return them in that order and a third fails.
template <typename T>
T takeFront(std::deque<T>& script, T whenEmpty, const char* what)
{
    if (script.empty()) {
        ADD_FAILURE() << "unscripted " << what;
        return whenEmpty;
    }
    T value = script.front();
    script.pop_front();
    return value;
}

}  // namespace

int ScriptedPlatform::messageBox(QWidget* owner, const QString& text, int style, const QString& title)
{
    // Visibility and caption are read now, as both may change once the box is answered. A null
    // owner counts as not visible, with an empty caption.
    boxes.push_back({text, style, title.isEmpty() ? QStringLiteral("Tinctora") : title, owner && owner->isVisible(),
                     owner ? owner->window()->windowTitle() : QString()});
    log << QStringLiteral("box");
    const bool question = style == MsgStyle::YesNoQuestion || style == MsgStyle::YesNoCancelExclamation ||
                          style == MsgStyle::YesNoCancelExclamationYesDefault;
    // A box outside these three styles takes nothing from boxAnswers, so scripts hold answers for
    // questions alone. A new question style has to join the test above, or it is answered Ok
    // without a failure.
    if (!question)
        return MsgResult::Ok;
    return takeFront(boxAnswers, MsgResult::Cancel, "question box");
}

QString ScriptedPlatform::inputBox(QWidget*, const QString& prompt, const QString& title, const QString& defaultText)
{
    dialogs.push_back({Dialog::Input, title, {}, {}, prompt, defaultText});
    log << QStringLiteral("input");
    return takeFront(inputAnswers, QString(), "input box");
}

ReadabilityChoice ScriptedPlatform::readabilityList(QWidget*, const QString& prompt, const QString& title,
                                                   const QList<ReadabilityRow>& rows, const QString& footnote,
                                                   const QString& jointFix)
{
    Dialog dialog{Dialog::List, title, {}, {}, prompt, {}};
    // The four lists stay parallel: index i in each belongs to row i.
    for (const ReadabilityRow& row : rows) {
        dialog.items << row.pair;
        dialog.suggestions << row.suggestion;
        dialog.applicable << row.applicable;
        dialog.notes << row.note;
    }
    dialog.footnote = footnote;
    dialog.jointFix = jointFix;
    dialogs.push_back(dialog);
    log << QStringLiteral("list");
    // No failure is reported here when this queue is empty, since listAnswers may still hold the
    // answer.
    if (!readabilityAnswers.empty()) {
        const ReadabilityChoice choice = readabilityAnswers.front();
        readabilityAnswers.pop_front();
        return choice;
    }
    const int row = takeFront(listAnswers, -1, "list");
    // A 2 selects the text of row 2; -1 gives the default choice.
    return row < 0 ? ReadabilityChoice{} : ReadabilityChoice{ReadabilityChoice::Action::SelectText, row};
}

std::int32_t ScriptedPlatform::chooseColor(QWidget*)
{
    dialogs.push_back({Dialog::Colour, {}, {}, {}, {}, {}});
    log << QStringLiteral("colour");
    return takeFront(colourAnswers, std::int32_t{-1}, "colour dialog");
}

QString ScriptedPlatform::openFileDialog(QWidget*, const QString& title, const QString& filter, const QString& initialDir)
{
    dialogs.push_back({Dialog::Open, title, filter, initialDir, {}, {}});
    log << QStringLiteral("open");
    return takeFront(openAnswers, QString(), "open dialog");
}

QString ScriptedPlatform::saveFileDialog(QWidget*, const QString& title, const QString& filter,
                                         const QString& initialDir, const QString& initialName)
{
    dialogs.push_back({Dialog::Save, title, filter, initialDir, initialName, {}});
    log << QStringLiteral("save");
    return takeFront(saveAnswers, QString(), "save dialog");
}

bool ScriptedPlatform::openExternally(const QString& fileOrUrl, bool, std::function<void(bool)> ended)
{
    externalOpens << fileOrUrl;
    // Kept rather than called, so the test decides when the launcher ends. A second open replaces
    // the first one's callback.
    launcherEnded = std::move(ended);
    log << QStringLiteral("external");
    return externalOpenSucceeds;
}

bool ScriptedPlatform::fileExists(const QString& path)
{
    if (existsOverride)
        return existsOverride(path);
    return !path.isEmpty() && QFileInfo::exists(path);
}

void ScriptedPlatform::pumpEvents()
{
    // Logged before the hook runs, so whatever the hook causes stands after "pump".
    log << QStringLiteral("pump");
    if (onPump)
        onPump();
}

void ScriptedPlatform::setBusy(bool value)
{
    busy = value;
    log << (value ? QStringLiteral("busy") : QStringLiteral("idle"));
}

}  // namespace tinctora::test
