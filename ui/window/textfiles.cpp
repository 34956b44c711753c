#include "ui/window/textfiles.h"

#include "ui/common/actions.h"
#include "engine/settingsstore.h"
#include "engine/settingtable.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "shell/textload.h"
#include "ui/window/views.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>

TextFiles::TextFiles(MainPF& window) : QObject(&window), m_window(window)
{
    connect(m_window.fileList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openListedFile(item->text()); });
    connect(m_window.ouvrir, &QAction::triggered, this, [this] { ouvrir_Click(); });
}

void TextFiles::prepareText()
{
    if (!m_window.ajout->isChecked())
        m_window.EXO->setText(QString());
    else
        m_window.EXO->append(QStringLiteral(" "));
}

// A file that cannot be read leaves the text as prepareText left it and
// says why.
void TextFiles::load(const QString& path)
{
    const LoadedText loaded = loadTextFile(path);
    if (!loaded.error.isEmpty()) {
        m_window.dialogs.message(loaded.error);
        return;
    }
    m_window.EXO->append(loaded.text);
}

void TextFiles::openListedFile(const QString& fileName)
{
    prepareText();
    load(m_window.paths.textFolder() + '/' + fileName);
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(settings::kLastFile.key), fileName);
    m_window.fileList->hide();
    m_window.groupNumbers->show();
    m_window.EXO->show();
    m_window.sound().prepareSound();
}

// The dialog starts in the text folder, unless the last file chosen through
// it lies in another folder that still exists.
QString TextFiles::dialogStart() const
{
    const QFileInfo last(m_proposed);
    if (last.isAbsolute() && last.dir().exists())
        return m_proposed;
    return m_window.paths.textFolder() + '/' + last.fileName();
}

void TextFiles::ouvrir_Click()
{
    m_window.views().fillFileList();
    m_window.fileList->show();
    // A cancelled dialog leaves the text as it was.
    const auto chosen = m_window.dialogs.openFile(QStringLiteral("Texte (*.txt)"), dialogStart());
    if (!chosen)
        return;
    m_proposed = *chosen;
    prepareText();
    load(m_proposed);
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(settings::kLastFile.key), m_proposed);
    m_window.dialogs.message(m_window.paths.AppFolder);
}
