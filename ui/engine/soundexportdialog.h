#pragma once

#include <QObject>
#include <QString>

#include <functional>

class MainPF;
class QAction;
class QProgressDialog;

// "Fichier → Exporter le son…": the exercise with the settings shown, the
// ticked interference mixed in at its level, in the format of the chosen
// name, with the answer sheet beside it as a .txt. The sound is written in a
// worker thread under a progress dialog that can cancel it.
class SoundExportDialog : public QObject
{
    Q_OBJECT
public:
    explicit SoundExportDialog(MainPF& window);

    void exportSound();

    // The file to write, proposed is a name to start from; empty: cancelled.
    // A French file dialog unless a test answers.
    std::function<QString(const QString& proposed)> chooseTarget;
    // Called once the progress dialog exists, before the export starts.
    std::function<void(QProgressDialog&)> progressShown;

    QAction* action;

private:
    QString askTarget(const QString& proposed);
    // Asks once, naming the sound and its answer sheet, when either exists.
    bool replaceAllowed(const QString& target);

    MainPF& m_window;
};

// The answer sheet's name beside a sound file: its extension becomes .txt.
QString answerSheetFor(const QString& soundFile);
