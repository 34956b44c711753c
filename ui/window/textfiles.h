#pragma once

#include <QObject>
#include <QString>

class MainPF;
class QListWidgetItem;

// Exercise texts taken from text files: the file list of the text folder
// and the open-file dialog.
class TextFiles : public QObject
{
    Q_OBJECT
public:
    explicit TextFiles(MainPF& window);

    void openListedFile(const QString& fileName);
    void ouvrir_Click();

    // The open-file dialog's proposed file, kept from one use to the next.
    QString proposedFile() const { return m_proposed; }
    void setProposedFile(const QString& file) { m_proposed = file; }

private:
    void prepareText();
    QString dialogStart() const;
    void load(const QString& path);

    MainPF& m_window;
    QString m_proposed;
};
