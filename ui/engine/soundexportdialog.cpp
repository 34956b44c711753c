/*
 * Writes the exercise text as a sound file with a text file of the answers beside it. exportSound
 * first settles what can stop it (target, format, overwriting, timing, interference files), then
 * runs the engine's export in a worker thread while a local event loop keeps the progress dialog
 * alive. The two threads share two atomics, one for progress and one for cancelling, and the
 * result is read once the worker has ended. The answer sheet comes last, so a cancelled or failed
 * export writes none.
 */
#include "ui/engine/soundexportdialog.h"

#include "engine/codetable.h"
#include "engine/encoding.h"
#include "engine/safefile.h"
#include "engine/settings.h"
#include "engine/soundexport.h"
#include "engine/soundformat.h"
#include "engine/soundrequest.h"
#include "engine/timingowner.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// The ticked interference sounds at their device volumes.
std::optional<ExportMix> interferenceMix(const MainPF& w, const Settings& shown, QString* error)
{
    const mix::Gains g = mixGains(shown);
    ExportMix m;
    m.exerciseGain = g.exercise;
    // The order matters: files[i] is played at g.interference[i], so the two lists must stay in
    // step and the gains may not outnumber the files.
    const QString files[] = {w.paths.QrmFile1, w.paths.QrmFile2, w.paths.QrmFile3};
    for (size_t i = 0; i < g.interference.size(); ++i) {
        // A sound with no gain is skipped before its file is read, so a missing file matters only
        // when its interference is switched on.
        if (g.interference[i] <= 0)
            continue;
        std::optional<QByteArray> samples = readInterference(files[i], error);
        // No value means a file could not be read, with the reason in error. A mix without tracks
        // is a normal result: the exercise alone.
        if (!samples)
            return std::nullopt;
        m.tracks.append({std::move(*samples), g.interference[i]});
    }
    return m;
}

bool writeAnswerSheet(const QString& file, const QString& text, QString* error)
{
    SafeFile f(file);
    const QByteArray bytes = textCopyBytes(text);
    // Each step runs only if the one before it succeeded, and commit comes last, after the full
    // content is written. A failure at any of them ends in the same error report.
    if (f.open() && f.write(bytes.constData(), bytes.size()) && f.commit())
        return true;
    *error = f.error();
    return false;
}

// A message shown alone starts with a capital (the engine's reasons are
// written to follow a colon on the command line).
QString sentence(QString text)
{
    // The test protects text[0], which needs at least one character.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString answerSheetFor(const QString& soundFile)
{
    const QFileInfo info(soundFile);
    // completeBaseName drops only the last extension, so "lecon.1.wav" gives "lecon.1.txt" in the
    // same folder. Two sounds that differ only by their extension share one sheet.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".txt"));
}

SoundExportDialog::SoundExportDialog(MainPF& window) : QObject(&window), m_window(window)
{
    chooseTarget = [this](const QString& proposed) { return askTarget(proposed); };
    action = new QAction(QStringLiteral("&Exporter le son…"), this);
    action->setObjectName(QStringLiteral("exportson"));
    m_window.fichier->insertAction(m_window.quitter, action);
    connect(action, &QAction::triggered, this, &SoundExportDialog::exportSound);
}

QString SoundExportDialog::askTarget(const QString& proposed)
{
    QFileDialog dialog(&m_window, QStringLiteral("Exporter le son"), proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = soundFileFilters();
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    // The export asks itself, naming the answer sheet too.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The position of the chosen filter is used as an index into soundFormats(), so
    // soundFileFilters() must give one filter per format in the same order.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
        dialog.setDefaultSuffix(QString::fromLatin1(soundFormats()[filters.indexOf(f)].extension));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Returns true without asking when neither file exists. In the texts %1 is the sound and %2 the
// sheet, whatever their order in the sentence.
bool SoundExportDialog::replaceAllowed(const QString& target)
{
    const QString sound = QDir::toNativeSeparators(target);
    const QString sheet = QDir::toNativeSeparators(answerSheetFor(target));
    const bool soundExists = QFileInfo::exists(target);
    const bool sheetExists = QFileInfo::exists(answerSheetFor(target));
    QString text;
    if (soundExists && sheetExists)
        text = QStringLiteral("Les fichiers «\u00A0%1\u00A0» et «\u00A0%2\u00A0» existent déjà. "
                              "Les remplacer par le son exporté et sa feuille de réponses\u00A0?");
    else if (soundExists)
        text = QStringLiteral("Le son «\u00A0%1\u00A0» existe déjà. Le remplacer, et écrire sa "
                              "feuille de réponses «\u00A0%2\u00A0»\u00A0?");
    else if (sheetExists)
        text = QStringLiteral("Le fichier «\u00A0%2\u00A0» existe déjà. Le remplacer par la feuille "
                              "de réponses du son «\u00A0%1\u00A0»\u00A0?");
    else
        return true;
    // Both names go in through one arg call, which replaces the markers in a single pass; with
    // chained calls, a "%2" inside a file name would be taken for a marker.
    return m_window.dialogs.question(text.arg(sound, sheet), QStringLiteral("Exporter le son"));
}

void SoundExportDialog::exportSound()
{
    const QString target = chooseTarget(QDir::home().filePath(QStringLiteral("exercice.wav")));
    if (target.isEmpty())
        return;
    QString error;
    // With no format given, it has to come from the target's name. This is settled before the
    // overwrite question, so nobody is asked about a file that cannot be written.
    const std::optional<SoundFormat> format = soundFormatFor(target, std::nullopt, &error);
    if (!format) {
        m_window.dialogs.message(sentence(error));
        return;
    }
    if (!replaceAllowed(target))
        return;
    // Static, so the reference below stays valid whichever table it is bound to.
    static const CodeTable noCodes;
    const CodeTable& table = m_window.codeTable ? *m_window.codeTable : noCodes;
    const Settings shown = m_window.shownSettings();
    // The timing in force, as the exercise sound has; none yet: the reason of the last refusal.
    if (!m_window.timing->hasTiming()) {
        m_window.dialogs.message(sentence(m_window.timing->report().error));
        return;
    }
    const std::optional<ExportMix> mix = interferenceMix(m_window, shown, &error);
    if (!mix) {
        m_window.dialogs.message(sentence(error));
        return;
    }
    // Taken once, before the progress dialog opens. The sound and the answer sheet both use this
    // copy and the selection held in request, so they cover the same passage.
    const QString text = m_window.EXO->text();
    SoundRequest request =
        soundRequest(shown, m_window.timing->timing(), text, m_window.EXO->selStart(), m_window.EXO->selLength());
    request.soundFile = target;

    QProgressDialog progress(QStringLiteral("Export du son dans %1…").arg(target),
                             QStringLiteral("Annuler"), 0, 1000, &m_window);
    progress.setWindowTitle(QStringLiteral("Exporter le son"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // With auto reset on, the dialog would reset itself on reaching 1000, possibly before the
    // worker has finished.
    progress.setAutoReset(false);
    std::atomic<bool> cancelled = false;
    std::atomic<int> done = 0;
    connect(&progress, &QProgressDialog::canceled, &progress, [&cancelled] { cancelled = true; });
    if (progressShown)
        progressShown(progress);

    engine::ExportResult result;
    // The lambda captures by reference, which holds because wait() below runs before any of these
    // locals goes away. The leading :: picks the engine's function, not this method.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = ::exportSound(request, table, *format, [&](double part) {
            // Runs in the worker, so it touches only the atomics, never the dialog. A part of 0.25
            // becomes 250 on the 0 to 1000 scale, and returning false asks the export to stop.
            done = int(part * 1000);
            return !cancelled;
        }, *mix);
    }));
    QEventLoop loop;
    QTimer tick;
    // Progress is polled every 50 ms in the dialog's own thread, since widgets may not be used
    // from the worker.
    connect(&tick, &QTimer::timeout, &progress, [&] {
        if (progress.wasCanceled())
            cancelled = true;
        else
            progress.setValue(done);
    });
    // Connected before the start, so even a very short export ends the loop: the quit is queued to
    // this thread and delivered once the loop runs.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    tick.start(50);
    worker->start();
    loop.exec();
    // finished is emitted just before the thread really ends; waiting makes result complete and
    // lets the QThread be destroyed.
    worker->wait();
    progress.close();

    if (result.cancelled)
        return;
    if (!result.sound.ok) {
        m_window.dialogs.message(sentence(result.sound.error));
        return;
    }
    // The sheet holds what was sounded, without the start and end signals.
    const QString sheet =
        sourceText(text, request.selStart, request.selLength, false, QString(), QString()).source;
    if (!writeAnswerSheet(answerSheetFor(target), sheet, &error)) {
        m_window.dialogs.message(sentence(error));
        return;
    }
    m_window.dialogs.message(
        QStringLiteral("Le son est exporté dans «\u00A0%1\u00A0» et sa feuille de réponses dans "
                       "«\u00A0%2\u00A0».")
            .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(answerSheetFor(target))),
        QStringLiteral("Exporter le son"));
}
