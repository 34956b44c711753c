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
            w.Timer4->stop();
    });
    connect(w.Timer4, &QTimer::timeout, this, [this] { Timer4_Timer(); });
    connect(w.delaimot, &QComboBox::editTextChanged, this, [this] { delaimot_Change(); });
    connect(w.delaimot, &QComboBox::activated, this, [this] { delaimot_Click(); });
    connect(w.motclavier, &QAction::triggered, this, [this] { motclavier_Click(); });
    connect(w.Text17, &QLineEdit::textChanged, this, [this] { Text17_Change(); });
    connect(w.Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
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
    w.List1->hide();
    w.EXO->hide();
    w.Text1->hide();
    w.Text14->hide();
    w.Web->show();
}

void WordLoop::motenboucle_Click()
{
    w.Timer4->setInterval(1);
    w.motenboucle->setChecked(!w.motenboucle->isChecked());
    if (w.motenboucle->isChecked()) {
        w.List1->clear();
        if (w.Check1->isChecked())
            hideForCache();
        w.Timer4->start();
    } else {
        w.Timer4->stop();
        w.List1->show();
    }
}

void WordLoop::Timer4_Timer()
{
    // One word per tick: the end of its sound arms the next.
    w.Timer4->stop();
    ViewWords view(w);
    if (view.count() <= 0) {
        w.dialogs.message(QString::fromUtf8(exercises::kNoWordsMessage));
        return;
    }
    const QString word = exercises::drawWord(w.random, view);
    w.EXO->setText(word);
    w.List1->addItem(word);
    w.List1->setCurrentRow(w.List1->count() - 1);
    if (w.sound) {
        w.sound->prepareSound();
        w.playerDevice->command(QStringLiteral("play"));
        w.sound->playStart();
    }
    w.Timer4->setInterval(std::clamp(readWhole(w.delaimot->currentText()), kMinDelay, kMaxDelay));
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
        w.Timer4->setInterval(kMinDelay);
        return;
    }
    w.Timer4->setInterval(int(value));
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
    const QString word = w.Text14->text();
    if (word.isEmpty()) {
        // No word yet: an empty box is no answer, so the drill starts here.
        Timer4_Timer();
        w.Text17->clear();
    } else if (w.Text17->text() == word) {
        Text17_Change();
    } else {
        w.Text17->setText(word);
    }
}

void WordLoop::motclavier_Click()
{
    w.List1->clear();
    w.List1->show();
    // Their own handling runs and stores them.
    w.Fcorrection->setChecked(false);
    w.debfin->setChecked(false);
    answerWithCurrentWord();
    if (w.Check1->isChecked())
        hideForCache();
}

void WordLoop::Text17_Change()
{
    const QString typed = w.Text17->text();
    // Case-sensitive; an empty box is nothing typed yet.
    if (typed.isEmpty() || typed != w.Text14->text())
        return;
    Timer4_Timer();
    w.Text17->clear(); // runs this handling again, which finds no match
}

void WordLoop::Command12_Click()
{
    answerWithCurrentWord();
}
