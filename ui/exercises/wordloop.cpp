#include "ui/exercises/wordloop.h"

#include "shell/appstate.h"
#include "ui/common/actions.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "ui/common/typing.h"
#include "engine/settingsstore.h"
#include "shell/announcer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTimer>

WordLoop::WordLoop(MainPF& window)
    : QObject(&window), m_window(window), m_view(window),
      m_drills(*this, m_view, window.random, *window.playerDevice, *window.nextWordTimer,
               [&dialogs = window.dialogs](const QString& text) { dialogs.message(text); }, this)
{
    // Qt has already flipped the mark when `triggered` comes; the handler
    // flips it itself, so the mark is put back first.
    connect(m_window.motenboucle, &QAction::triggered, this, [this](bool checked) {
        {
            const QSignalBlocker blocker(m_window.motenboucle);
            m_window.motenboucle->setChecked(!checked);
        }
        motenboucle_Click();
    });
    // However the loop is unticked (the player's stop button too), a word
    // already waiting for its delay is not played.
    connect(m_window.motenboucle, &QAction::toggled, this, [this](bool on) {
        if (!on)
            m_drills.stopLoop();
    });
    connect(m_window.delaimot, &QComboBox::editTextChanged, this, [this] { delaimot_Change(); });
    connect(m_window.delaimot, &QComboBox::activated, this, [this] { delaimot_Click(); });
    connect(m_window.motclavier, &QAction::triggered, this, [this] { motclavier_Click(); });
    // Before the drill moves on, what became of the word, to be said.
    connect(m_window.keyboardAnswer, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (!typed.isEmpty() && typed == m_shownWord)
            m_result = QStringLiteral("Juste : %1").arg(typed);
    });
    connect(m_window.nextWordButton, &QPushButton::clicked, this, [this] {
        if (!m_shownWord.isEmpty())
            m_result = QStringLiteral("Mot passé : %1").arg(m_shownWord);
    });
    connect(m_window.keyboardAnswer, &QLineEdit::textChanged, &m_drills, &WordLoopController::answer);
    connect(m_window.nextWordButton, &QPushButton::clicked, &m_drills, &WordLoopController::skip);
    connect(m_window.delaimot->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { delaimot_LostFocus(); });
}

void WordLoop::hideForCache()
{
    m_window.playedWords->hide();
    m_window.EXO->hide();
    m_window.groupNumbers->hide();
    m_window.currentWord->hide();
    m_window.Web->show();
}

void WordLoop::motenboucle_Click()
{
    m_window.motenboucle->setChecked(!m_window.motenboucle->isChecked());
    if (m_window.motenboucle->isChecked()) {
        m_window.playedWords->clear();
        if (m_window.cacheCheck->isChecked())
            hideForCache();
        m_drills.startLoop();
    } else {
        m_drills.stopLoop();
        m_window.playedWords->show();
    }
}

// --- what the controller reads and asks ------------------------------------------

void WordLoop::showWord(const QString& word)
{
    m_window.EXO->setText(word);
    m_window.playedWords->addItem(word);
    m_window.playedWords->setCurrentRow(m_window.playedWords->count() - 1);
    m_shownWord = word;
}

void WordLoop::prepareSound()
{
    m_window.sound().prepareSound();
}

void WordLoop::playStart()
{
    m_window.sound().playStart();
}

QString WordLoop::delayText() const
{
    return m_window.delaimot->currentText();
}

QString WordLoop::currentWord() const
{
    return m_window.currentWord->text();
}

void WordLoop::clearAnswer()
{
    m_window.keyboardAnswer->clear();
    // The next word is already playing: the result is said after it.
    if (!m_result.isEmpty())
        m_window.announcer->announce(m_result);
    m_result.clear();
}

// --- the delay box ------------------------------------------------------------------

void WordLoop::applyDelay(bool clampLow)
{
    const QString text = m_window.delaimot->currentText();
    const WordLoopController::DelayEntry entry = m_drills.enterDelay(text, clampLow);
    if (entry.clamped) {
        // Runs this handling again with the kept value, which stores it.
        m_window.delaimot->setEditText(QString::number(*entry.clamped));
        // Selected, so that the next keystroke replaces the clamped value.
        if (m_window.delaimot->lineEdit())
            m_window.delaimot->lineEdit()->selectAll();
    } else if (entry.store) {
        m_window.store.save(m_window.state.currentUser, QStringLiteral("delaimot"), text);
    }
}

void WordLoop::delaimot_Change()
{
    applyDelay(!mayGrow(m_window.delaimot));
}

void WordLoop::delaimot_Click()
{
    applyDelay(true);
}

void WordLoop::delaimot_LostFocus()
{
    applyDelay(true);
}

void WordLoop::motclavier_Click()
{
    m_window.playedWords->clear();
    m_window.playedWords->show();
    // Their own handling runs and stores them.
    m_window.Fcorrection->setChecked(false);
    m_window.debfin->setChecked(false);
    m_drills.skip();
    if (m_window.cacheCheck->isChecked())
        hideForCache();
}
