#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

namespace tinctora {

// Message box styles: the buttons, icon and default button of a box.
namespace MsgStyle {
inline constexpr int Plain = 0;          // OK, no icon
inline constexpr int Critical = 16;      // OK, error icon
inline constexpr int Exclamation = 48;   // OK, warning icon
inline constexpr int Information = 64;   // OK, information icon
inline constexpr int YesNoQuestion = 292;            // Yes, No; question icon; No is the default
inline constexpr int YesNoCancelExclamation = 307;   // Yes, No, Cancel; warning icon; No is the default
inline constexpr int YesNoCancelExclamationYesDefault = 51;  // the same with Yes as the default
}  // namespace MsgStyle

// Answers of a message box.
namespace MsgResult {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace MsgResult

// One row of the readability list: a pair of a text and its background that
// reads badly, and the colour change that would make it read well.
struct ReadabilityRow {
    QString pair;        // "1.00  レス本文  RES_TEXT #F00000 / RES_BG #F00000"
    QString suggestion;  // "RES_TEXT = 0xF0FF (3.04)", or why there is none
    bool applicable = false;  // whether the suggestion is a change to apply
    QString note;        // "" or why the pair is not what the console shows
};

// What the user did with the readability list.
struct ReadabilityChoice {
    enum class Action {
        Close,
        SelectText,       // the row's text item is to be selected
        ApplySuggestion,  // the row's suggestion is to be applied
        ApplyJointFix,    // the one set of changes for every pair is to be applied (no row)
    };
    Action action = Action::Close;
    int row = -1;
};

// Everything modal or external that the window asks of the desktop. Texts of
// several lines are joined by CR LF, as they are on the file formats' platform.
class Platform {
public:
    virtual ~Platform() = default;

    // Returns one of MsgResult. An empty title shows the application title.
    virtual int messageBox(QWidget* owner, const QString& text, int style, const QString& title = {}) = 0;

    // Returns the text typed, or "" when the user cancels.
    virtual QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    // The modal readability list: the rows under a prompt, and a note below
    // them ("" for none). A row's suggestion is applied with one click or
    // Enter; its text item is selected with the select button or a double click.
    // jointFix says what the one set of changes for every pair would change
    // ("" when it changes nothing); its button applies it.
    virtual ReadabilityChoice readabilityList(QWidget* owner, const QString& prompt, const QString& title,
                                              const QList<ReadabilityRow>& rows, const QString& footnote,
                                              const QString& jointFix) = 0;

    // A modal colour dialog that starts from black with sixteen black custom
    // colours. Returns the colour as 0x00BBGGRR, or -1 when cancelled.
    virtual std::int32_t chooseColor(QWidget* owner) = 0;

    // File dialogs: the full path chosen, or "" when cancelled. The filter holds
    // display name / pattern pairs, each piece ended by a NUL character. The open
    // dialog accepts existing files only; the save dialog asks nothing about
    // overwriting.
    virtual QString openFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                   const QString& initialDir) = 0;
    virtual QString saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                   const QString& initialDir, const QString& initialName) = 0;

    // Hands a local file or a web address to the desktop's default handler.
    // Returns false when that could not be done. Where a launcher starts the
    // handler and may fail after this returns true, launcherEnded is called
    // once it has ended, with true when it failed.
    virtual bool openExternally(const QString& fileOrUrl, bool isLocalFile,
                                std::function<void(bool failed)> launcherEnded) = 0;

    // True when a file or folder exists at path.
    virtual bool fileExists(const QString& path) = 0;

    // Lets pending window events (repaints, the pointer) be processed.
    virtual void pumpEvents() = 0;

    // The program-wide hourglass pointer.
    virtual void setBusy(bool busy) = 0;
};

}  // namespace tinctora
