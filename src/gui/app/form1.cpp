#include "gui/app/form1.h"

#include "core/app/appinfo.h"
#include "core/app/settingsfile.h"
#include "core/document/itemlist.h"
#include "core/text/textlines.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/app/itemcombo.h"
#include "gui/platform/platform.h"
#include "gui/platform/qtplatform.h"
#include "gui/platform/twips.h"
#include "gui/platform/uifont.h"
#include "gui/preview/previewpane.h"
#include "gui/preview/webview.h"
#include "session/recovery.h"
#include "session/schemedocument.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QGuiApplication>
#include <QListView>
#include <QMoveEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <QShortcut>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>

namespace tinctora {

namespace {

// Window and control geometry, in twips (1/1440 inch) of the client area.
struct Placement {
    int left, top, width, height;
};
constexpr Placement kOpen{0, 0, 855, 375};
constexpr Placement kSave{840, 0, 1335, 375};
constexpr Placement kSaveAs{2160, 0, 2055, 375};
constexpr Placement kColour0{4440, 0, 1335, 375};
constexpr Placement kColour1{5760, 0, 2295, 375};
constexpr Placement kCombo{0, 405, 9495, 300};
constexpr Placement kView{0, 720, kViewWidthTwips, kViewHeightTwips};
constexpr Placement kText{0, 5040, 9495, 2295};
constexpr Placement kHiddenList{9480, 0, 975, 420};
constexpr int kWindowWidth = 9600;
constexpr int kWindowHeight = 8000;
// The client area holds the controls with one pixel to spare on the right and below.
constexpr int kClientWidth = 9495 + 15;
constexpr int kClientHeight = 7335 + 15;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

}  // namespace

Form1::Form1(Platform& platform, const QString& programFolder, QWidget* parent)
    : Form1(platform, programFolder, programFolder, parent)
{
}

Form1::Form1(Platform& platform, const QString& programFolder, const QString& dataFolder, QWidget* parent)
    : QMainWindow(parent),
      m_platform(platform),
      m_appDir(QDir::toNativeSeparators(programFolder)),
      m_dataDir(QDir::toNativeSeparators(dataFolder)),
      m_executableStem(qs(app::kExecutableStem)),
      m_document(new SchemeDocument(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // The program gives the application its icon before the window is made;
    // decoding the pictures again would cost as much as the first time.
    setWindowIcon(QGuiApplication::windowIcon().isNull() ? applicationIcon() : QGuiApplication::windowIcon());
    // The fixed sizes of the controls were drawn for this font.
    setFont(japaneseUiFont());
    buildLayout();
    buildMenus();
    connect(m_document, &SchemeDocument::changed, this, &Form1::updateEditMenu);
    setAcceptDrops(true);
#if QT_CONFIG(sessionmanager)
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (sessionMayEnd([&manager] { return manager.allowsInteraction(); }))
            manager.release();
        else
            manager.cancel();
    });
#endif
}

Form1::~Form1() = default;

void Form1::setRecoveryFolder(const QString& folder)
{
    delete m_recovery;
    m_recovery = new DocumentRecovery(*m_document, folder, this);
}

const QString& Form1::documentPath() const
{
    return m_document->path();
}

const std::u16string& Form1::documentText() const
{
    return m_document->text();
}

const QString& Form1::previewPagePath() const
{
    return m_previewPane->path();
}

int Form1::twipsX(int twips) const
{
    return pixelsAcross(twips, screen() ? screen() : QGuiApplication::primaryScreen());
}

int Form1::twipsY(int twips) const
{
    return pixelsDown(twips, screen() ? screen() : QGuiApplication::primaryScreen());
}

void Form1::buildLayout()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    auto button = [&](const char* name) {
        auto* b = new QPushButton(client);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdOPEN = button("cmdOPEN");
    cmdSAVE = button("cmdSAVE");
    cmdSAVEAS = button("cmdSAVEAS");
    cmdCOLOR[0] = button("cmdCOLOR(0)");
    cmdCOLOR[1] = button("cmdCOLOR(1)");
    connect(cmdOPEN, &QPushButton::clicked, this, [this] { MENU_FILE_FILE_Click(0); });
    connect(cmdSAVE, &QPushButton::clicked, this, [this] { MENU_FILE_FILE_Click(1); });
    connect(cmdSAVEAS, &QPushButton::clicked, this, [this] { MENU_FILE_FILE_Click(2); });
    for (int i = 0; i < 2; ++i)
        connect(cmdCOLOR[i], &QPushButton::clicked, this, [this, i] { cmdCOLOR_Click(i); });

    cmbCOLOR = new ItemCombo(client);
    cmbCOLOR->setObjectName(QStringLiteral("cmbCOLOR"));
    m_items = new ItemEntryModel(cmbCOLOR);
    cmbCOLOR->setModel(m_items);
    connect(cmbCOLOR, &QComboBox::activated, this, [this] { cmbCOLOR_Click(); });

    makeWebIE(client);

    txtCOLOR = new QPlainTextEdit(client);
    txtCOLOR->setObjectName(QStringLiteral("txtCOLOR"));
    txtCOLOR->setReadOnly(true);
    txtCOLOR->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtCOLOR->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCOLOR->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCOLOR->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A file dropped on the boxes is the window's to open.
    txtCOLOR->setAcceptDrops(false);

    listCOLOR = new QListView(client);
    listCOLOR->setObjectName(QStringLiteral("listCOLOR"));
    m_catalogueItems = new QStringListModel(listCOLOR);
    listCOLOR->setModel(m_catalogueItems);
    listCOLOR->setUniformItemSizes(true);
    listCOLOR->hide();

    placeControls(0, 0);
}

void Form1::placeControls(int narrower, int shorter)
{
    auto place = [this](QWidget* w, const Placement& p, int lessWidth = 0, int lessHeight = 0, int up = 0) {
        w->setGeometry(twipsX(p.left), twipsY(p.top) - up, twipsX(p.width) - lessWidth, twipsY(p.height) - lessHeight);
    };
    place(cmdOPEN, kOpen);
    place(cmdSAVE, kSave);
    place(cmdSAVEAS, kSaveAs);
    place(cmdCOLOR[0], kColour0);
    place(cmdCOLOR[1], kColour1);
    place(cmbCOLOR, kCombo, narrower);
    // A screen too low for the window takes its pixels from the preview and
    // the text box, each in proportion to its height; the buttons and the
    // list keep theirs.
    const int viewShorter = shorter * kView.height / (kView.height + kText.height);
    place(WebIE, kView, narrower, viewShorter);
    place(txtCOLOR, kText, narrower, shorter - viewShorter, viewShorter);
    place(listCOLOR, kHiddenList);
    centralWidget()->setFixedSize(twipsX(kClientWidth) - narrower, twipsY(kClientHeight) - shorter);
}

void Form1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (!m_fitsFrame && isVisible() && frameGeometry() != geometry()) {
        m_fitsFrame = true;
        fitToScreen();
    }
}

void Form1::fitToScreen()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect available = s->availableGeometry();
    // The size last asked for, with the frame around it: a window system may
    // report the new size only some time after it was asked for.
    const QRect frame = frameGeometry();
    const QSize frameAround = frame.size() - geometry().size();
    const QSize outer = minimumSize() + frameAround;
    const int narrower = std::max(0, outer.width() - available.width());
    const int shorter = std::max(0, outer.height() - available.height());
    if (narrower == 0 && shorter == 0)
        return;
    const QSize client = centralWidget()->size();
    const int alreadyNarrower = twipsX(kClientWidth) - client.width();
    const int alreadyShorter = twipsY(kClientHeight) - client.height();
    placeControls(alreadyNarrower + narrower, alreadyShorter + shorter);
    setFixedSize(sizeHint());
    // The frame's corner on the available area in the direction that was too
    // small, so that the caption and the scroll bars are on the screen.
    move(narrower > 0 ? available.x() : frame.x(), shorter > 0 ? available.y() : frame.y());
}

void Form1::buildMenus()
{
    MENU_FILE = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    MENU_FILE->setObjectName(QStringLiteral("MENU_FILE"));
    const QString fileCaptions[] = {
        QStringLiteral("color.iniを開く(&O)..."),
        QStringLiteral("color.iniを上書き保存(&S)"),
        QStringLiteral("color.iniに名前を付けて保存(&A)..."),
        QStringLiteral("-"),
        QStringLiteral("ver.0.7.1以前のcolor.iniをver.0.8.0の書式に変換(&C)..."),
    };
    for (int i = 0; i < 5; ++i) {
        // The item captioned "-" is a plain separator: some styles draw a
        // separator's text, so it gets none.
        QAction* item = i == 3 ? MENU_FILE->addSeparator() : MENU_FILE->addAction(fileCaptions[i]);
        item->setObjectName(QStringLiteral("MENU_FILE_FILE(%1)").arg(i));
        connect(item, &QAction::triggered, this, [this, i] { MENU_FILE_FILE_Click(i); });
        MENU_FILE_FILE[i] = item;
    }
    MENU_FILE_FILE[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MENU_FILE_FILE[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SEPA1 = MENU_FILE->addSeparator();
    SEPA1->setObjectName(QStringLiteral("SEPA1"));
    MENU_FILE_END = MENU_FILE->addAction(QStringLiteral("終了(&X)"));
    MENU_FILE_END->setObjectName(QStringLiteral("MENU_FILE_END"));
    connect(MENU_FILE_END, &QAction::triggered, this, &Form1::MENU_FILE_END_Click);

    buildEditMenu();

    MENU_HELP = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    MENU_HELP->setObjectName(QStringLiteral("MENU_HELP"));
    MENU_HELP_HELP = MENU_HELP->addAction(QStringLiteral("ヘルプ ReadMe.txt(&H)..."));
    MENU_HELP_HELP->setObjectName(QStringLiteral("MENU_HELP_HELP"));
    MENU_HELP_HELP->setShortcut(QKeySequence(Qt::Key_F1));
    connect(MENU_HELP_HELP, &QAction::triggered, this, &Form1::MENU_HELP_HELP_Click);
    MENU_HELP_WWW = MENU_HELP->addAction(QStringLiteral("ホームページ(&W)..."));
    MENU_HELP_WWW->setObjectName(QStringLiteral("MENU_HELP_WWW"));
    connect(MENU_HELP_WWW, &QAction::triggered, this, &Form1::MENU_HELP_WWW_Click);
    SEPA2 = MENU_HELP->addSeparator();
    SEPA2->setObjectName(QStringLiteral("SEPA2"));
    MENU_HELP_VERSION = MENU_HELP->addAction(QStringLiteral("バージョン情報(&A)..."));
    MENU_HELP_VERSION->setObjectName(QStringLiteral("MENU_HELP_VERSION"));
    connect(MENU_HELP_VERSION, &QAction::triggered, this, &Form1::MENU_HELP_VERSION_Click);
    menuBar()->installEventFilter(this);
    // F10 gives the menu bar the keyboard as on Windows: an access letter
    // (H) then opens its menu.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setFocus(Qt::MenuBarFocusReason); });
}

void Form1::InitControls()
{
    cmdOPEN->setText(QStringLiteral("開く(&O)..."));
    cmdSAVE->setText(QStringLiteral("上書き保存(&S)"));
    cmdSAVEAS->setText(QStringLiteral("名前を付けて保存(&A)..."));
    cmdCOLOR[0]->setText(QStringLiteral("色を変更(&C)..."));
    cmdCOLOR[1]->setText(QStringLiteral("色を直接入力して変更(&H)..."));
    // Alt+H is also the access key of the Help menu. Two holders of one key
    // only move the focus between them, so the button gives up its own and
    // takes the menu bar's (see eventFilter); Alt, then H, still opens the menu.
    cmdCOLOR[1]->setShortcut(QKeySequence());
    showBlankPage();
}

void Form1::Form_Load()
{
    m_baseCaption = qs(app::baseCaption());
    setWindowTitle(m_baseCaption);

    // A fixed single border without a maximise box: the user cannot resize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The twips of the screen the window is on, which need not be the one it
    // was made on.
    placeControls(0, 0);
    setFixedSize(sizeHint());
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        move(area.x() + area.width() / 2 - twipsX(kWindowWidth) / 2,
             area.y() + area.height() / 2 - twipsY(kWindowHeight) / 2);
    }

    if (!m_appDir.endsWith(QDir::separator()))
        m_appDir += QDir::separator();
    if (!m_dataDir.endsWith(QDir::separator()))
        m_dataDir += QDir::separator();
    m_previewPane->setPath(m_appDir + QStringLiteral("preview.html"));
    InitControls();

    // A settings file that fails to read is read once more, then passed over.
    if (!ReadSettingsFile())
        ReadSettingsFile();

    show();
    // A screen whose free area is smaller than the window (a small screen at
    // a high scale) gets a window of that area rather than one whose caption
    // or foot lies off the screen. The frame counts, and its size is known
    // once the window is on the screen; a window manager may add its own
    // later, which the first move after it brings (moveEvent).
    fitToScreen();
    m_fitsFrame = frameGeometry() != geometry();
    // The window takes the keyboard as it first shows. A window manager gives
    // it to a new window itself; without one, X leaves it where it was.
    activateWindow();
    m_platform.setBusy(true);
    bool loaded = false;
    {
        const InputDiscard discarding(*this);
        const QString cataloguePath = m_dataDir + QStringLiteral("color.txt");
        if (m_platform.fileExists(cataloguePath)) {
            setWindowTitle(QStringLiteral("color.txt読み込み中...") + m_baseCaption);
            LoadItemCatalog();
        }
        setWindowTitle(m_baseCaption);

        // A file named on the command line is read even when it is missing,
        // so that the warning names it; the program folder's color.ini only
        // when it is there.
        const QString startPath = m_startFile.isEmpty() ? m_appDir + QStringLiteral("color.ini") : m_startFile;
        if (!m_startFile.isEmpty() || m_platform.fileExists(startPath)) {
            m_document->beginLoad(startPath);
            if (m_startFile.isEmpty())
                setWindowTitle(QStringLiteral("color.ini読み込み中...") + m_baseCaption);
            else
                showProgressCaption(startPath, QStringLiteral("読み込み中..."));
            if (LoadColorIni()) {
                RefreshItemList();
                showDocumentCaption();
                loaded = true;
            }
        }
    }
    if (loaded) {
        noticeInterruptedSaves();
        offerRecovery();
        m_platform.setBusy(false);
        return;
    }
    m_document->close();
    setWindowTitle(m_baseCaption);
    MENU_FILE_FILE_Click(0);
    if (!m_document->isOpen())
        setWindowTitle(m_baseCaption);
    m_platform.setBusy(false);
}

bool Form1::ReadSettingsFile()
{
    const QString path = m_appDir + m_executableStem + QStringLiteral(".ini");
    const TextFileRead read = readTextLines(path);
    if (read.error)
        return false;
    const SettingsFilePass pass = readSettingsLines(read.lines);
    for (const std::u16string& value : pass.shown)
        m_platform.messageBox(this, qs(value), MsgStyle::Plain);
    return !pass.failed;
}

Form1::InputDiscard::InputDiscard(Form1& form) : m_form(form)
{
    if (m_form.m_inputDiscards++ == 0)
        QCoreApplication::instance()->installEventFilter(&m_form);
}

Form1::InputDiscard::~InputDiscard()
{
    if (m_form.m_inputDiscards == 1) {
        // What came in while the thread was busy is still in Qt's queue: it
        // is delivered now, while the filter still drops it. Qt's queue is
        // emptied itself rather than through the platform's pump, since that
        // queue is the one the filter sits on.
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(&m_form);
    }
    --m_form.m_inputDiscards;
}

bool Form1::isPartOfWindow(const QObject* object) const
{
    for (; object; object = object->parent()) {
        if (object == this)
            return true;
        // A box or dialog over the window is a window of its own, and the
        // user's answer to it must get through. Menus and the list of the
        // drop-down list are popups of this one.
        if (object->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(object);
            if (widget->isWindow() && widget->windowType() != Qt::Popup)
                return false;
        }
    }
    return false;
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (m_inputDiscards > 0 && isUserInput(event->type()) && isPartOfWindow(watched))
        return true;
    if (watched == menuBar() && event->type() == QEvent::Shortcut &&
        static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::ALT | Qt::Key_H)) {
        cmdCOLOR[1]->click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::MENU_FILE_END_Click()
{
    if (commandsBlocked())
        return;
    close();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // While a file is loaded the document path names the new file and the
    // text is still the old one's: there is nothing the question could save,
    // so the window stays.
    // The session's end closes the window after its own question: the
    // answer given there stands, as long as the text is still what it was.
    const bool answered = m_textAnsweredAtSessionEnd && *m_textAnsweredAtSessionEnd == m_document->text();
    if (commandsBlocked() || (!answered && !askToSaveChanges())) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool Form1::hasUnsavedChanges() const
{
    return m_document->isModified();
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() &&
        urls.front().toLocalFile().endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    const QString path = urls.front().toLocalFile();
    if (!path.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        return;
    event->acceptProposedAction();
    if (commandsBlocked() || !askToSaveChanges())
        return;
    openFile(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

bool Form1::askToSaveChanges()
{
    if (!hasUnsavedChanges())
        return true;
    // Enter keeps the work: はい is the default.
    const int answer = m_platform.messageBox(this, QStringLiteral("変更を保存しますか？"),
                                             MsgStyle::YesNoCancelExclamationYesDefault);
    if (answer == MsgResult::Yes)
        return saveCommand();
    if (answer != MsgResult::No)
        return false;
    if (m_recovery)
        m_recovery->discard();
    return true;
}

bool Form1::sessionMayEnd(const std::function<bool()>& interactionAllowed)
{
    if (!hasUnsavedChanges() || commandsBlocked() || !interactionAllowed())
        return true;
    if (!askToSaveChanges())
        return false;
    m_textAnsweredAtSessionEnd = m_document->text();
    return true;
}

QStringList Form1::itemEntries() const
{
    return m_items->stringList();
}

int Form1::listIndex() const
{
    return cmbCOLOR->currentIndex();
}

void Form1::setListIndex(int index)
{
    if (index == cmbCOLOR->currentIndex())
        return;
    {
        const QSignalBlocker quiet(cmbCOLOR);
        cmbCOLOR->setCurrentIndex(index);
    }
    cmbCOLOR_Click();
}

void Form1::showDocumentText()
{
    m_itemsFromText = false;
    // The box breaks lines at CR LF as it does at LF, so it is given the text as
    // it is: replacing the line ends first costs a copy, and Qt replaces in runs
    // of matches that each move the rest of the text, quadratic in a long text.
    const QString shown = qs(m_document->text());
    // QPlainTextEdit::setPlainText also gives all the new text its cursor's
    // character format, a second pass over every line, which changes nothing
    // here: the box never has a format of its own. The document takes the text
    // alone, and the cursor goes to its start, where setPlainText leaves it.
    QTextDocument* box = txtCOLOR->document();
    box->setPlainText(shown);
    box->setModified(false);
    txtCOLOR->setTextCursor(QTextCursor(box));
    std::size_t lineEnds = 0;
    const std::u16string_view document(m_document->text());
    for (std::size_t at = document.find(kCrLf); at != std::u16string_view::npos; at = document.find(kCrLf, at + 2))
        ++lineEnds;
    m_textBoxMirrors = txtCOLOR->document()->characterCount() == shown.size() - static_cast<qsizetype>(lineEnds) + 1;
}

void Form1::showDocumentCaption()
{
    setWindowTitle(m_document->path() + QStringLiteral(" - ") + m_baseCaption);
}

void Form1::showProgressCaption(const QString& path, const QString& progress)
{
    const QString name = path.mid(path.lastIndexOf(QDir::separator()) + 1);
    setWindowTitle(name + progress + m_baseCaption);
}

void Form1::warnFileError(const FileError& error)
{
    m_platform.messageBox(this, fileErrorMessage(error), MsgStyle::Exclamation);
}

void Form1::noticeInterruptedSaves()
{
    // The copies are left where they are: only the user can tell which bytes
    // are the ones to keep.
    const QString& path = m_document->path();
    const QStringList copies = interruptedSaveCopies(path);
    if (!copies.isEmpty())
        m_platform.messageBox(this, interruptedSaveNotice(path, copies), MsgStyle::Exclamation);
}

}  // namespace tinctora
