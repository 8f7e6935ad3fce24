#pragma once

#include "core/preview/vision.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMoveEvent;
class QScreen;
class QSize;
class QComboBox;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;

namespace tinctora {

class DocumentRecovery;
class ItemEntryModel;
class Platform;
class PreviewPane;
class SchemeDocument;
class WebView;
struct ColourSource;
struct ContrastPair;
struct FileError;
struct LineChange;
struct TextFileText;

// How the window says that the preview takes a key's colour from another
// line than the board reader does.
QString strayColourNote(const ColourSource& source);

// The program's one window: its controls, the state of the run, and the event
// handlers that read like the steps of the commands they run.
class Form1 final : public QMainWindow {
    Q_OBJECT
public:
    // programFolder holds the executable and the files that ship beside it.
    Form1(Platform& platform, const QString& programFolder, QWidget* parent = nullptr);
    // An installed program: the user's files (AppDir) in one folder, the
    // read-only color.txt and ReadMe.txt in another.
    Form1(Platform& platform, const QString& programFolder, const QString& dataFolder, QWidget* parent = nullptr);
    ~Form1() override;

    // The executable's name without its extension, after which the settings
    // file is named; the shipped build's name until set.
    void setExecutableStem(const QString& stem) { m_executableStem = stem; }
    // The file that start-up opens instead of the program folder's color.ini
    // (a file named on the command line); empty for that one.
    void setStartFile(const QString& path) { m_startFile = path; }
    // Where the texts of unsaved changes are kept until they are saved or
    // discarded, and offered again after a crash (see DocumentRecovery);
    // empty keeps none. Given before Form_Load.
    void setRecoveryFolder(const QString& folder);

    // The start-up sequence: from a hidden window to a loaded document (or the
    // open dialog when there is none).
    void Form_Load();

    // State of the run.
    const QString& AppDir() const { return m_appDir; }
    const QString& baseCaption() const { return m_baseCaption; }
    SchemeDocument& document() const { return *m_document; }
    const QString& documentPath() const;
    const std::u16string& documentText() const;
    const QString& CurrentAnchor() const { return m_currentAnchor; }
    const std::vector<std::u16string>& itemCatalogue() const { return m_catalogue; }
    QStringList itemEntries() const;
    int listIndex() const;
    // Where the preview page is written: beside the program, or in the user's
    // cache folder when the program folder is read-only.
    const QString& previewPagePath() const;
    WebView* htmlView() const { return WebIE; }
    // How the preview is drawn, and the readability list checked: as a
    // reader with that vision sees the colours. Normal until chosen; never saved.
    Vision previewVision() const { return m_vision; }

    // Event handlers.
    void MENU_FILE_FILE_Click(int index);
    void MENU_FILE_END_Click();
    void MENU_HELP_HELP_Click();
    void MENU_HELP_WWW_Click();
    void MENU_HELP_VERSION_Click();
    void MENU_EDIT_UNDO_Click();
    void MENU_EDIT_REDO_Click();
    void MENU_EDIT_CONTRAST_Click();
    void MENU_EDIT_VISION_Click(Vision vision);
    // The dark variant of a light scheme (dark) or the light variant of a
    // dark one, as unsaved changes of the document.
    void MENU_EDIT_VARIANT_Click(bool dark);
    void cmdCOLOR_Click(int index);
    void cmbCOLOR_Click();

    // Document operations.
    bool LoadColorIni();
    // The text read from the document path as the document, as LoadColorIni
    // takes it: true when the format's reader accepted it; otherwise after
    // the warning.
    bool takeDocument(const TextFileText& read);
    // Writes the document text to the document path; on failure shows a warning
    // naming the path and the reason, and returns false.
    bool SaveColorIni();
    // The same to another file, which becomes the document's once written.
    bool saveColorIniAs(const QString& path);
    void LoadItemCatalog();
    void RefreshItemList();
    void WritePreviewPage();
    std::u16string PreviewColorOf(std::u16string_view key) const;
    void ApplyItemColor(const QString& digits);

    // The selection of cmbCOLOR; setting a different index runs the selection handling.
    void setListIndex(int index);

    // Whether the document text differs from the text as last loaded or saved.
    bool hasUnsavedChanges() const;
    // The session manager asks before the user's session ends. Returns false
    // when the end is to be cancelled. interactionAllowed is asked only when
    // there is something to ask about, since the session manager may keep the
    // program waiting for its turn to show a box; without its leave nothing is
    // asked and the session goes on.
    bool sessionMayEnd(const std::function<bool()>& interactionAllowed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A .ini file dropped on the window is opened as the open command opens one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void InitControls();
    void buildLayout();
    // The controls where their twips say, the preview and the text box
    // narrower and shorter by so many pixels.
    void placeControls(int narrower, int shorter);
    // The window within the screen's free area: the preview and the text box
    // give up what does not fit.
    void fitToScreen();
    void buildMenus();
    void buildEditMenu();
    // The edit menu's commands that make a dark or light variant.
    void buildVariantMenu();
    bool ReadSettingsFile();
    int twipsX(int twips) const;
    int twipsY(int twips) const;

    // The text box from the document's text.
    void showDocumentText();
    void showDocumentCaption();
    void showProgressCaption(const QString& path, const QString& progress);
    void warnFileError(const FileError& error);
    // Before the document is set aside (the program closed, another file
    // opened or converted): asks whether changes not saved are to be saved,
    // and saves them. True when the caller may go on: nothing to save, saved,
    // or the user chose not to; false when the user cancelled or the save
    // did not happen.
    bool askToSaveChanges();
    // After a load: tells of copies of old bytes that interrupted saves of the
    // document left beside it.
    void noticeInterruptedSaves();
    // After a load: a recovery file newer than the file is offered, to take its
    // text as unsaved changes or to discard it.
    void offerRecovery();
    // What the user answers to a finished save, or the warning of a failed one.
    bool reportSave(const std::optional<FileError>& error);

    // While a file is being loaded (or converted) the document path already
    // names the new file and the text is still the old one; the event pumps of
    // that time must not run a command on that half-switched document. The
    // user's commands return at once while one of these lives.
    class LoadInProgress {
    public:
        explicit LoadInProgress(Form1& form) : m_form(form) { ++m_form.m_loadsInProgress; }
        ~LoadInProgress() { --m_form.m_loadsInProgress; }
        LoadInProgress(const LoadInProgress&) = delete;
        LoadInProgress& operator=(const LoadInProgress&) = delete;

    private:
        Form1& m_form;
    };
    bool commandsBlocked() const { return m_loadsInProgress > 0; }

    // The user's input to this window (keys, shortcuts, mouse buttons, the
    // wheel, context menus) is thrown away while one of these lives, and so is what is still
    // queued when the last one ends: a key pressed while the program was busy
    // with a file would otherwise run its command once the file is loaded.
    // The window's event filter does it, installed on the application.
    class InputDiscard {
    public:
        explicit InputDiscard(Form1& form);
        ~InputDiscard();
        InputDiscard(const InputDiscard&) = delete;
        InputDiscard& operator=(const InputDiscard&) = delete;

    private:
        Form1& m_form;
    };
    // Whether the object is part of this window: one of its widgets, a menu
    // or list that drops from them, or an action or shortcut of these.
    bool isPartOfWindow(const QObject* object) const;

    // File commands (gui/filecmds/form1_filecmds.cpp); their helpers are declared here too.
    void openCommand();
    // The open command's load of path, the dialog answered.
    void openFile(const QString& path);
    // True when the document was written.
    bool saveCommand();
    void saveAsCommand();
    void convertCommand();
    std::optional<QString> promptSavePath(const QString& title, const QString& startPath);
    // Refuses (with a box) a destination that is the preview page, which the
    // next rebuild of the item list would overwrite.
    bool refusePreviewPageDestination(const QString& path);
    // Writes the document to path (its own, or another for a save as) and
    // confirms; false (after the warning) when the write failed.
    bool writeDocument(const QString& path);
    // Whether the document's file may be written over: true unless another
    // program wrote it since it was read here and the user says no.
    bool mayReplaceChangedFile();

    // Colour commands (gui/editing/form1_editing.cpp); their helpers are declared here too.
    void pickColorCommand();
    void directInputCommand();
    // The text box after a colour change: each replaced line where it stands;
    // false, with nothing touched, where the box's places are not the
    // document's before the change.
    bool replaceChangedLines(const LineChange& change);
    // The list and the page from the document text (RefreshItemList). A change
    // names the item lines that are new since they were last built, and only
    // those are built again; without one, everything is.
    void rebuildFromDocument(const LineChange* change);
    // The entries of the changed lines; false, with nothing touched, when the
    // list has no entry for one of them.
    bool rebuildChangedEntries(const LineChange& change);
    void showItemLine(const LineChange& change, int index, int scrollX, int scrollY);
    // A line of the document selected in the text box, its front in view.
    // at is where it starts in the document text.
    void selectDocumentLine(std::size_t at, std::size_t lineNumber, std::size_t length);
    // The selection handling's two steps: the view sent to the section of
    // entry `index`, and the entry's item line shown in the text box.
    void followEntryAnchor(int index);
    // The preview section that entry `index` names, if it names one.
    std::optional<QString> entryAnchor(int index) const;
    void showEntryLine(int index);
    // The document after a colour change, an undo or a redo: the text box, the
    // list and the page rebuilt, entry `index` selected and its line in view.
    void applyLineChange(LineChange change, int index);
    // The document as text, a change of several lines made as one step that
    // the edit menu calls name, shown as any colour change is.
    void applyDocumentLines(const std::u16string& text, std::u16string_view name);
    // Undoes (back) or redoes the next edit of the history.
    void stepColourHistory(bool back);
    void updateEditMenu();
    // A pair of the readability list chosen: its text item selected, or a box
    // when the document has no line of it.
    void selectTextItemOf(const ContrastPair& pair, const QString& title);
    void showPreviewPage();
    // The view outlines the places of the selected entry's item.
    void outlineSelectedItem();
    // The HTML view, made in parent (gui/preview/form1_preview.cpp, beside
    // the rest of the view's glue).
    QWidget* makeWebIE(QWidget* parent);
    void showBlankPage();
    // A click on the preview: the item drawn there is picked as in the list.
    void pickPreviewItem(const QString& key);
    // What the preview's tooltip says of an item: its line, its description,
    // and where the preview takes its colour from when that is another line.
    QString previewItemToolTip(const QString& key) const;

    Platform& m_platform;
    QString m_appDir;
    QString m_dataDir;
    QString m_executableStem;
    QString m_baseCaption;
    QString m_startFile;
    SchemeDocument* m_document = nullptr;
    DocumentRecovery* m_recovery = nullptr;
    // The text the user chose not to save when the session was to end.
    std::optional<std::u16string> m_textAnsweredAtSessionEnd;
    std::vector<std::u16string> m_catalogue;
    QString m_currentAnchor;
    int m_loadsInProgress = 0;
    int m_inputDiscards = 0;
    // Whether the window was fitted to the screen with its frame: a window
    // manager frames the window only some time after it is shown.
    bool m_fitsFrame = false;
    std::unique_ptr<PreviewPane> m_previewPane;
    // Whether the list and the page were built from the document text as it
    // stands; showDocumentText makes it false.
    bool m_itemsFromText = false;
    // Whether each position of the text box is that of the document with each
    // CR LF taken as one line break, so that a line can be replaced where it stands.
    bool m_textBoxMirrors = false;
    Vision m_vision = Vision::Normal;

    QPushButton* cmdOPEN = nullptr;
    QPushButton* cmdSAVE = nullptr;
    QPushButton* cmdSAVEAS = nullptr;
    std::array<QPushButton*, 2> cmdCOLOR{};
    QComboBox* cmbCOLOR = nullptr;
    ItemEntryModel* m_items = nullptr;
    WebView* WebIE = nullptr;
    QPlainTextEdit* txtCOLOR = nullptr;
    // The item catalogue, one row per line; never shown. A view over a string
    // list takes a long catalogue in one go, where a list widget makes an item per line.
    QListView* listCOLOR = nullptr;
    QStringListModel* m_catalogueItems = nullptr;

    QMenu* MENU_FILE = nullptr;
    std::array<QAction*, 5> MENU_FILE_FILE{};
    QAction* SEPA1 = nullptr;
    QAction* MENU_FILE_END = nullptr;
    QMenu* MENU_EDIT = nullptr;
    QAction* MENU_EDIT_UNDO = nullptr;
    QAction* MENU_EDIT_REDO = nullptr;
    QAction* MENU_EDIT_SEPA = nullptr;
    QAction* MENU_EDIT_CONTRAST = nullptr;
    QMenu* MENU_EDIT_VISION = nullptr;
    // Normal, protanopia, deuteranopia, tritanopia: one of them checked.
    std::array<QAction*, 4> MENU_EDIT_VISIONS{};
    QAction* MENU_EDIT_DARK = nullptr;
    QAction* MENU_EDIT_LIGHT = nullptr;
    QMenu* MENU_HELP = nullptr;
    QAction* MENU_HELP_HELP = nullptr;
    QAction* MENU_HELP_WWW = nullptr;
    QAction* SEPA2 = nullptr;
    QAction* MENU_HELP_VERSION = nullptr;
};

}  // namespace tinctora
