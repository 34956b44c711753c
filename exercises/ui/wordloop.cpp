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

WordLoop::WordLoop(MainPF& window) : QObject(&window), w(window)
{
    // Qt has already flipped the mark when `triggered` comes; the handler
    // flips it itself, so the mark is put back first.
    connect(w.motenboucle, &QAction::triggered, this, [this](bool checked) {
        {
            const QSignalBlocker blocker(w.motenboucle);
            w.motenboucle->setChecked(!checked);
        }
        motenboucle_Click();
    });
    // However the loop is unticked (the player's stop button too), a word
    // already waiting for its delay is not played.
    connect(w.motenboucle, &QAction::toggled, this, [this](bool on) {
        if (!on)
            w.nextWordTimer->stop();
    });
    connect(w.nextWordTimer, &QTimer::timeout, this, [this] { nextWord(); });
    connect(w.delaimot, &QComboBox::editTextChanged, this, [this] { delaimot_Change(); });
    connect(w.delaimot, &QComboBox::activated, this, [this] { delaimot_Click(); });
    connect(w.motclavier, &QAction::triggered, this, [this] { motclavier_Click(); });
    connect(w.keyboardAnswer, &QLineEdit::textChanged, this, [this] { checkKeyboardAnswer(); });
    connect(w.nextWordButton, &QPushButton::clicked, this, [this] { skipKeyboardWord(); });
    w.delaimot->installEventFilter(this);
    if (w.delaimot->lineEdit())
        w.delaimot->lineEdit()->installEventFilter(this);
}

bool WordLoop::eventFilter(QObject* watched, QEvent* event)
{
    // While the window is being destroyed its controls are no longer whole.
    if (w.metaObject() != &MainPF::staticMetaObject)
        return false;
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the focus going to another control of the window counts, not
        // another window, the box's own list or its line edit.
        const QWidget* now = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            now != w.delaimot && now != w.delaimot->lineEdit())
            delaimot_LostFocus();
    }
    return QObject::eventFilter(watched, event);
}

void WordLoop::hideForCache()
{
    w.playedWords->hide();
    w.EXO->hide();
    w.groupNumbers->hide();
    w.currentWord->hide();
    w.Web->show();
}

void WordLoop::motenboucle_Click()
{
    w.nextWordTimer->setInterval(1);
    w.motenboucle->setChecked(!w.motenboucle->isChecked());
    if (w.motenboucle->isChecked()) {
        w.playedWords->clear();
        if (w.cacheCheck->isChecked())
            hideForCache();
        w.nextWordTimer->start();
    } else {
        w.nextWordTimer->stop();
        w.playedWords->show();
    }
}

void WordLoop::nextWord()
{
    // One word per tick: the end of its sound arms the next.
    w.nextWordTimer->stop();
    ViewWords view(w);
    if (view.count() <= 0) {
        w.dialogs.message(QString::fromUtf8(exercises::kNoWordsMessage));
        return;
    }
    const QString word = exercises::drawWord(w.random, view);
    w.EXO->setText(word);
    w.playedWords->addItem(word);
    w.playedWords->setCurrentRow(w.playedWords->count() - 1);
    if (w.sound) {
        w.sound->prepareSound();
        w.playerDevice->play();
        w.sound->playStart();
    }
    w.nextWordTimer->setInterval(std::clamp(readWhole(w.delaimot->currentText()), kMinDelay, kMaxDelay));
}

void WordLoop::applyDelay(bool clampLow)
{
    const QString text = w.delaimot->currentText();
    const double value = readNumber(text);
    if (value > kMaxDelay || (value < kMinDelay && clampLow)) {
        // Runs this handling again with the kept value, which stores it.
        w.delaimot->setEditText(QString::number(value > kMaxDelay ? kMaxDelay : kMinDelay));
        // Selected, so that the next keystroke replaces the clamped value.
        if (w.delaimot->lineEdit())
            w.delaimot->lineEdit()->selectAll();
        return;
    }
    if (value < kMinDelay) {
        // Still being typed: the timer keeps to the floor, and the text is
        // stored once it is a delay.
        w.nextWordTimer->setInterval(kMinDelay);
        return;
    }
    w.nextWordTimer->setInterval(int(value));
    w.store.save(w.state.currentUser, QStringLiteral("delaimot"), text);
}

void WordLoop::delaimot_Change()
{
    applyDelay(!mayGrow(w.delaimot));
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
    const QString word = w.currentWord->text();
    if (word.isEmpty()) {
        // No word yet: an empty box is no answer, so the drill starts here.
        nextWord();
        w.keyboardAnswer->clear();
    } else if (w.keyboardAnswer->text() == word) {
        checkKeyboardAnswer();
    } else {
        w.keyboardAnswer->setText(word);
    }
}

void WordLoop::motclavier_Click()
{
    w.playedWords->clear();
    w.playedWords->show();
    // Their own handling runs and stores them.
    w.Fcorrection->setChecked(false);
    w.debfin->setChecked(false);
    answerWithCurrentWord();
    if (w.cacheCheck->isChecked())
        hideForCache();
}

void WordLoop::checkKeyboardAnswer()
{
    const QString typed = w.keyboardAnswer->text();
    // Case-sensitive; an empty box is nothing typed yet.
    if (typed.isEmpty() || typed != w.currentWord->text())
        return;
    nextWord();
    w.keyboardAnswer->clear(); // runs this handling again, which finds no match
}

void WordLoop::skipKeyboardWord()
{
    answerWithCurrentWord();
}
