#pragma once

#include "platform/platform.h"

#include <QTemporaryDir>

#include <memory>

namespace tinctora {

// The desktop as Qt provides it.
class QtPlatform final : public Platform {
public:
    explicit QtPlatform(QString applicationTitle);

    int messageBox(QWidget* owner, const QString& text, int style, const QString& title = {}) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    int chooseFromList(QWidget* owner, const QString& prompt, const QString& title,
                       const QStringList& items) override;
    std::int32_t chooseColor(QWidget* owner) override;
    QString openFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& initialDir) override;
    QString saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& initialDir, const QString& initialName) override;
    bool openExternally(const QString& fileOrUrl, bool isLocalFile) override;
    bool fileExists(const QString& path) override;
    void pumpEvents() override;
    void setBusy(bool busy) override;

private:
    QString m_title;
    bool m_busy = false;
    // Qt's colour dialog stores its custom colours in the settings that every Qt
    // program of the user shares (its file dialogs their history); ours are
    // private and thrown away. The folder is made when a dialog first needs it.
    void usePrivateSettings();
    std::unique_ptr<QTemporaryDir> m_privateSettings;
};

// Qt's name filter for a dialog filter of NUL-ended display name / pattern pairs.
QString qtNameFilters(const QString& filter, QString* first = nullptr);

}  // namespace tinctora
