#include "exercises/ui/wordloop.h"

#include "engine/numeric.h"
#include "shell/ui/actions.h"
#include "engine/settings.h"
#include "engine/wavedevice.h"
#include "exercises/ui/viewwords.h"
#include "exercises/words.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/mainpf.h"
#include "shell/ui/typing.h"
#include "shell/appstate.h"
#include "worddb/boundview.h"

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
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kMinDelay = 50;
constexpr int kMaxDelay = 10000;

} // namespace

WordLoop::WordLoop(MainPF& window) : QObject(&window), m_window(window)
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
            m_window.nextWordTimer->stop();
    });
    connect(m_window.nextWordTimer, &QTimer::timeout, this, [this] { nextWord(); });
    connect(m_window.delaimot, &QComboBox::editTextChanged, this, [this] { delaimot_Change(); });
    connect(m_window.delaimot, &QComboBox::activated, this, [this] { delaimot_Click(); });
    connect(m_window.motclavier, &QAction::triggered, this, [this] { motclavier_Click(); });
    connect(m_window.keyboardAnswer, &QLineEdit::textChanged, this, [this] { checkKeyboardAnswer(); });
    connect(m_window.nextWordButton, &QPushButton::clicked, this, [this] { skipKeyboardWord(); });
    m_window.delaimot->installEventFilter(this);
    if (m_window.delaimot->lineEdit())
        m_window.delaimot->lineEdit()->installEventFilter(this);
}

bool WordLoop::eventFilter(QObject* watched, QEvent* event)
{
    // While the window is being destroyed its controls are no longer whole.
    if (m_window.metaObject() != &MainPF::staticMetaObject)
        return false;
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the focus going to another control of the window counts, not
        // another window, the box's own list or its line edit.
        const QWidget* now = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            now != m_window.delaimot && now != m_window.delaimot->lineEdit())
            delaimot_LostFocus();
    }
    return QObject::eventFilter(watched, event);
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
    if (m_window.state.examRunning)
        return;
    m_window.nextWordTimer->setInterval(1);
    m_window.motenboucle->setChecked(!m_window.motenboucle->isChecked());
    if (m_window.motenboucle->isChecked()) {
        m_window.playedWords->clear();
        if (m_window.cacheCheck->isChecked())
            hideForCache();
        m_window.nextWordTimer->start();
    } else {
        m_window.nextWordTimer->stop();
        m_window.playedWords->show();
    }
}

void WordLoop::nextWord()
{
    // One word per tick: the end of its sound arms the next.
    m_window.nextWordTimer->stop();
    ViewWords view(m_window);
    if (view.count() <= 0) {
        m_window.dialogs.message(QString::fromUtf8(exercises::kNoWordsMessage));
        return;
    }
    const QString word = exercises::drawWord(m_window.random, view);
    m_window.EXO->setText(word);
    m_window.playedWords->addItem(word);
    m_window.playedWords->setCurrentRow(m_window.playedWords->count() - 1);
    if (m_window.sound) {
        m_window.sound->prepareSound();
        m_window.playerDevice->play();
        m_window.sound->playStart();
    }
    m_window.nextWordTimer->setInterval(std::clamp(readWhole(m_window.delaimot->currentText()), kMinDelay, kMaxDelay));
}

void WordLoop::applyDelay(bool clampLow)
{
    const QString text = m_window.delaimot->currentText();
    const double value = readNumber(text);
    if (value > kMaxDelay || (value < kMinDelay && clampLow)) {
        // Runs this handling again with the kept value, which stores it.
        m_window.delaimot->setEditText(QString::number(value > kMaxDelay ? kMaxDelay : kMinDelay));
        // Selected, so that the next keystroke replaces the clamped value.
        if (m_window.delaimot->lineEdit())
            m_window.delaimot->lineEdit()->selectAll();
        return;
    }
    if (value < kMinDelay) {
        // Still being typed: the timer keeps to the floor, and the text is
        // stored once it is a delay.
        m_window.nextWordTimer->setInterval(kMinDelay);
        return;
    }
    m_window.nextWordTimer->setInterval(int(value));
    m_window.store.save(m_window.state.currentUser, QStringLiteral("delaimot"), text);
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

void WordLoop::answerWithCurrentWord()
{
    const QString word = m_window.currentWord->text();
    if (word.isEmpty()) {
        // No word yet: an empty box is no answer, so the drill starts here.
        nextWord();
        m_window.keyboardAnswer->clear();
    } else if (m_window.keyboardAnswer->text() == word) {
        checkKeyboardAnswer();
    } else {
        m_window.keyboardAnswer->setText(word);
    }
}

void WordLoop::motclavier_Click()
{
    if (m_window.state.examRunning)
        return;
    m_window.playedWords->clear();
    m_window.playedWords->show();
    // Their own handling runs and stores them.
    m_window.Fcorrection->setChecked(false);
    m_window.debfin->setChecked(false);
    answerWithCurrentWord();
    if (m_window.cacheCheck->isChecked())
        hideForCache();
}

void WordLoop::checkKeyboardAnswer()
{
    const QString typed = m_window.keyboardAnswer->text();
    // Case-sensitive; an empty box is nothing typed yet.
    if (typed.isEmpty() || typed != m_window.currentWord->text())
        return;
    nextWord();
    m_window.keyboardAnswer->clear(); // runs this handling again, which finds no match
}

void WordLoop::skipKeyboardWord()
{
    answerWithCurrentWord();
}
