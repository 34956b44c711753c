/*
 * Turns a finished marking into three forms: coloured rich text, plain words for a screen reader,
 * and a short verdict to be spoken. The first two walk the same marked items but in different
 * ways: markedHtml() goes through the sent text place by place and looks up the item there, while
 * readableMarking() goes through the items and infers the blanks from the gaps between them. The
 * window keeps no marking of its own; show() rebuilds every text from the one it is given, so one
 * window can serve copy after copy.
 */
#include "ui/correction/markingwindow.h"

#include "ui/correction/windowkeys.h"

#include "correction/markingtext.h"

#include <QLabel>
#include <algorithm>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Both texts go into one arg() call, which fills the markers in a single pass, so a % among the
// characters is not taken for a marker. The escaping keeps characters such as < from being read as
// markup.
QString wrongHtml(const MarkedItem& item)
{
    return QStringLiteral("<span style=\"color:#c00000;font-weight:bold\">%1<sub>%2</sub></span>")
        .arg(escaped(characterText(item.sent)), escaped(characterText(item.copied)));
}

QString missingHtml(const MarkedItem& item)
{
    return QStringLiteral("<span style=\"color:#d07000;text-decoration:line-through\">%1</span>")
        .arg(escaped(characterText(item.sent)));
}

QString extraHtml(const QString& copied)
{
    return QStringLiteral("<span style=\"color:#0050d0\">[%1]</span>").arg(escaped(copied));
}

} // namespace

// Items are first sorted by place, then the sent text is walked once. With "AB" sent, an extra E
// set at 1 and B copied as D, the result is A, then [E] in blue, then B in red with D beneath. The
// table points into part.items, which must stay alive and unchanged during the call.
QString markedHtml(const MarkedPart& part)
{
    // Each sent place gets what the marking says of it; extras go before the
    // place they are set at.
    QHash<int, const MarkedItem*> bySent;
    QMultiMap<int, QString> extras;
    for (const MarkedItem& item : part.items) {
        if (item.state == MarkedItem::State::Extra)
            extras.insert(item.sentAt, characterText(item.copied));
        else
            bySent.insert(item.sentAt, &item);
    }
    QString html;
    auto flushExtras = [&](int at) {
        QString run;
        for (auto it = extras.constFind(at); it != extras.constEnd() && it.key() == at; ++it)
            run += it.value();
        if (!run.isEmpty())
            html += extraHtml(run);
    };
    const QString& sent = part.sent;
    // Places are counted in UTF-16 units, as sentAt is. A character made of a surrogate pair takes
    // two of them, so the step is 2 there; a step of 1 would cut it in half.
    for (int i = 0; i < sent.size();) {
        flushExtras(i);
        const MarkedItem* item = bySent.value(i);
        const int length = (sent[i].isHighSurrogate() && i + 1 < sent.size()) ? 2 : 1;
        // A place without an item, such as a blank, is shown as it was sent. A line feed becomes a
        // break and a carriage return is dropped, so a CR LF pair gives one break and not two.
        if (!item || item->state == MarkedItem::State::Ok) {
            const QString c = sent.mid(i, length);
            html += c == QLatin1String("\n") ? QStringLiteral("<br>")
                    : c == QLatin1String("\r") ? QString()
                                               : escaped(c);
        } else if (item->state == MarkedItem::State::Wrong) {
            html += wrongHtml(*item);
        } else {
            // Only Missing is left at this point, since extras were never put in bySent.
            html += missingHtml(*item);
        }
        i += length;
    }
    // An extra set after the last character has the length of the text as its place, which the
    // loop does not reach.
    flushExtras(int(sent.size()));
    return html;
}

// Right characters gather in run until an error closes it. For "AB CD" with C copied as K: A and B
// give the run "AB", the gap before C adds a blank that endRun() trims, C gives "C copié K", and D
// starts a new run. The result is "AB, C copié K, D".
QString readableMarking(const MarkedPart& part)
{
    using State = MarkedItem::State;
    QStringList said;
    QString run; // characters copied right, with the blanks between them
    int cursor = 0;
    auto endRun = [&] {
        // A run of blanks alone, as between two errors in different groups, is dropped, so no
        // empty entry appears between the commas.
        if (!run.trimmed().isEmpty())
            said << run.trimmed();
        run.clear();
    };
    for (const MarkedItem& item : part.items) {
        // What lies between two characters only separates them.
        if (item.sentAt > cursor)
            run += u' ';
        switch (item.state) {
        case State::Ok:
            run += characterText(item.sent);
            cursor = item.sentAt + int(characterText(item.sent).size());
            break;
        case State::Wrong:
            endRun();
            said << QStringLiteral("%1 copié %2").arg(characterText(item.sent), characterText(item.copied));
            cursor = item.sentAt + int(characterText(item.sent).size());
            break;
        case State::Missing:
            endRun();
            said << QStringLiteral("%1 manquant").arg(characterText(item.sent));
            cursor = item.sentAt + int(characterText(item.sent).size());
            break;
        // The cursor stays where it is, because an extra character takes up no place in the sent
        // text.
        case State::Extra:
            endRun();
            said << QStringLiteral("%1 en trop").arg(characterText(item.copied));
            break;
        }
    }
    endRun();
    return said.join(QStringLiteral(", "));
}

// The parts are joined by full stops so that speech pauses between them; the overall verdict comes
// first, for a listener who stops there.
QString spokenVerdict(const Marking& marking)
{
    QStringList said{verdictText(marking.admitted)};
    for (int i = 0; i < marking.parts.size(); ++i)
        said << QStringLiteral("Partie %1 : %2, %3")
                    .arg(i + 1)
                    .arg(errorCountText(marking.parts[i].errors), verdictText(marking.parts[i].admitted));
    return said.join(QStringLiteral(". "));
}

MarkingWindow::MarkingWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("markingWindow"));
    verdictLabel = new QLabel;
    QFont big = verdictLabel->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    verdictLabel->setFont(big);
    summaryLabel = new QLabel;
    summaryLabel->setWordWrap(true);
    textView = new QTextBrowser;
    QFont mono(QStringLiteral("Courier New"), 12);
    mono.setStyleHint(QFont::Monospace);
    textView->setFont(mono);
    auto* legend = new QLabel(QStringLiteral(
        "<span style=\"color:#c00000\">Rouge</span> : caractère faux (ce qui a été copié en "
        "dessous) ; <span style=\"color:#d07000\">orange barré</span> : caractère manquant ; "
        "<span style=\"color:#0050d0\">[bleu]</span> : caractère en trop."));
    legend->setWordWrap(true);
    // The widgets above are made without a parent; adding them to this layout gives them to the
    // window, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(verdictLabel);
    layout->addWidget(summaryLabel);
    layout->addWidget(textView, 1);
    layout->addWidget(legend);
    auto* readableLabel = new QLabel(QStringLiteral("Copie notée en &texte :"));
    readableView = new QPlainTextEdit;
    readableView->setObjectName(QStringLiteral("markedText"));
    readableView->setReadOnly(true);
    // Read-only, it still takes the focus and the caret, for a screen reader.
    readableView->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Tab moves on to the next widget, so keyboard users are not held in the text.
    readableView->setTabChangesFocus(true);
    readableView->setAccessibleName(QStringLiteral("Copie notée en texte"));
    readableView->setAccessibleDescription(
        QStringLiteral("Chaque partie, ses erreurs dans l'ordre : copié, manquant ou en trop"));
    readableView->setMaximumHeight(120);
    // The buddy makes the label's mnemonic lead to this view.
    readableLabel->setBuddy(readableView);
    layout->addWidget(readableLabel);
    layout->addWidget(readableView);
    resize(640, 480);
    closesOnEscape(this);
}

// Hides QWidget::show(), which takes no arguments, so the call below must name its class.
void MarkingWindow::show(const Marking& marking, const QString& title)
{
    setWindowTitle(title);
    verdictLabel->setText(verdictText(marking.admitted));
    verdictLabel->setStyleSheet(marking.admitted ? QStringLiteral("color:#007000")
                                                 : QStringLiteral("color:#c00000"));
    QStringList summary;
    QStringList parts;
    QStringList readable;
    for (int i = 0; i < marking.parts.size(); ++i) {
        const MarkedPart& part = marking.parts[i];
        summary << QStringLiteral("Partie %1 : %2 — %3")
                       .arg(i + 1)
                       .arg(errorCountText(part.errors), verdictText(part.admitted));
        // The order of the two arg() calls matters: the number goes in first and the HTML last, so
        // a % in the sent or copied text is never searched for a marker.
        parts << QStringLiteral("<p><b>Partie %1</b><br>%2</p>").arg(i + 1).arg(markedHtml(part));
        readable << QStringLiteral("Partie %1 : %2, %3.\n%4")
                        .arg(i + 1)
                        .arg(errorCountText(part.errors), verdictText(part.admitted), readableMarking(part));
    }
    summary << QStringLiteral("Au plus %1 par partie.").arg(errorCountText(marking.errorLimit));
    summaryLabel->setText(summary.join('\n'));
    textView->setHtml(parts.join(QString()));
    // Set as plain text, so readableMarking() has no need to escape its characters, unlike the
    // HTML above.
    readableView->setPlainText(verdictText(marking.admitted) + QStringLiteral(".\n") +
                               readable.join(QStringLiteral("\n")));
    QWidget::show();
    raise();
}
