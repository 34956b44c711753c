/*
 * Loads a text file into the exercise box, picked either in the window's list or in the open-file
 * dialog. Both ways run prepareText before load, then store the name as the user's last file.
 */
#include "shell/ui/textfiles.h"

#include "shell/ui/actions.h"
#include "engine/settings.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/mainpf.h"
#include "shell/textload.h"
#include "shell/ui/views.h"

#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>

TextFiles::TextFiles(MainPF& window) : QObject(&window), w(window)
{
    connect(w.fileList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openListedFile(item->text()); });
    connect(w.ouvrir, &QAction::triggered, this, &TextFiles::ouvrir_Click);
}

// Must run before load, which only appends: without ajout the old text would otherwise stay, and
// with it the blank keeps the old last word apart from the new first one.
void TextFiles::prepareText()
{
    if (!w.ajout->isChecked())
        w.EXO->setText(QString());
    else
        w.EXO->append(QStringLiteral(" "));
}

// A file that cannot be read leaves the text as prepareText left it and
// says why.
void TextFiles::load(const QString& path)
{
    const LoadedText loaded = loadTextFile(path);
    if (!loaded.error.isEmpty()) {
        w.dialogs.message(loaded.error);
        return;
    }
    w.EXO->append(loaded.text);
}

void TextFiles::openListedFile(const QString& fileName)
{
    prepareText();
    load(w.paths.textFolder() + '/' + fileName);
    // Stored as a bare name within the text folder, whereas ouvrir_Click stores what the dialog
    // returned.
    w.store.save(w.state.currentUser, QString::fromLatin1(settings::kLastFile.key), fileName);
    w.fileList->hide();
    w.groupNumbers->show();
    w.EXO->show();
    if (w.sound)
        w.sound->prepareSound();
}

void TextFiles::ouvrir_Click()
{
    if (w.views)
        w.views->fillFileList();
    w.fileList->show();
    prepareText();
    // A cancelled dialog keeps its file name, so that file is taken again.
    if (const auto chosen =
            w.dialogs.openFile(QStringLiteral("Texte (*.txt)"), m_proposed))
        m_proposed = *chosen;
    // Empty until a first file has been chosen; cancelling then ends here, with prepareText
    // already applied.
    if (m_proposed.isEmpty())
        return;
    load(m_proposed);
    w.store.save(w.state.currentUser, QString::fromLatin1(settings::kLastFile.key), m_proposed);
    w.dialogs.message(w.paths.AppFolder);
}
