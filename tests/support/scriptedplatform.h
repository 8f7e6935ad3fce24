#pragma once

#include "gui/platform/platform.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace tinctora::test {

// A platform that answers from a script and records everything it was asked,
// so that a test sees exactly which boxes and dialogs the user would have seen,
// in order. An unscripted question fails the test and is answered as cancelled.
class ScriptedPlatform final : public Platform {
public:
    struct Box {
        QString text;
        int style;
        QString title;       // as shown: the application title when none was given
        bool ownerVisible;   // whether the owner window was already on screen
        QString ownerCaption = {};  // the caption of the owner's window while the box was up
    };
    struct Dialog {
        enum Kind { Open, Save, Input, Colour, List } kind;
        QString title;
        QString filter;
        QString folder;      // open/save: initial folder
        QString text;        // save: initial name; input: prompt
        QString defaultText; // input: default text
        QStringList items = {};  // list: the entries offered (the readability list: its pairs)
        QStringList suggestions = {};  // the readability list: each row's suggestion, or why there is none
        QList<bool> applicable = {};   // the readability list: whether each suggestion can be applied
        QStringList notes = {};        // the readability list: each row's note
        QString footnote = {};         // the readability list: what stands below the rows
        QString jointFix = {};         // the readability list: what its joint fix would change
    };

    // Scripts, consumed front first.
    std::deque<int> boxAnswers;            // for boxes with more than an OK button
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QString> inputAnswers;
    std::deque<std::int32_t> colourAnswers;
    // The readability list takes its answers from readabilityAnswers; while that
    // is empty, from listAnswers: a row's index selects its text item, -1
    // closes the list.
    std::deque<ReadabilityChoice> readabilityAnswers;
    std::deque<int> listAnswers;
    bool externalOpenSucceeds = true;
    // What the last started launcher calls when it ends (true: it failed).
    std::function<void(bool)> launcherEnded;
    std::function<bool(const QString&)> existsOverride;  // else the real file system
    std::function<void()> onPump;

    // Records.
    std::vector<Box> boxes;
    std::vector<Dialog> dialogs;
    QStringList externalOpens;
    QStringList log;  // "box", "open", "save", "input", "colour", "busy", "idle", "pump" in order
    bool busy = false;

    int messageBox(QWidget* owner, const QString& text, int style, const QString& title = {}) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    ReadabilityChoice readabilityList(QWidget* owner, const QString& prompt, const QString& title,
                                      const QList<ReadabilityRow>& rows, const QString& footnote,
                                      const QString& jointFix) override;
    std::int32_t chooseColor(QWidget* owner) override;
    QString openFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& initialDir) override;
    QString saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& initialDir, const QString& initialName) override;
    bool openExternally(const QString& fileOrUrl, bool isLocalFile,
                        std::function<void(bool failed)> launcherEnded) override;
    bool fileExists(const QString& path) override;
    void pumpEvents() override;
    void setBusy(bool busy) override;
};

}  // namespace tinctora::test
