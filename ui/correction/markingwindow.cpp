#include "ui/correction/markingwindow.h"

#include "ui/correction/windowkeys.h"

#include "correction/markingtext.h"

#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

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
    for (int i = 0; i < sent.size();) {
        flushExtras(i);
        const MarkedItem* item = bySent.value(i);
        const int length = (sent[i].isHighSurrogate() && i + 1 < sent.size()) ? 2 : 1;
        if (!item || item->state == MarkedItem::State::Ok) {
            const QString c = sent.mid(i, length);
            html += c == QLatin1String("\n") ? QStringLiteral("<br>")
                    : c == QLatin1String("\r") ? QString()
                                               : escaped(c);
        } else if (item->state == MarkedItem::State::Wrong) {
            html += wrongHtml(*item);
        } else {
            html += missingHtml(*item);
        }
        i += length;
    }
    flushExtras(int(sent.size()));
    return html;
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(verdictLabel);
    layout->addWidget(summaryLabel);
    layout->addWidget(textView, 1);
    layout->addWidget(legend);
    resize(640, 480);
    closesOnEscape(this);
}

void MarkingWindow::show(const Marking& marking, const QString& title)
{
    setWindowTitle(title);
    verdictLabel->setText(verdictText(marking.admitted));
    verdictLabel->setStyleSheet(marking.admitted ? QStringLiteral("color:#007000")
                                                 : QStringLiteral("color:#c00000"));
    QStringList summary;
    QStringList parts;
    for (int i = 0; i < marking.parts.size(); ++i) {
        const MarkedPart& part = marking.parts[i];
        summary << QStringLiteral("Partie %1 : %2 — %3")
                       .arg(i + 1)
                       .arg(errorCountText(part.errors), verdictText(part.admitted));
        parts << QStringLiteral("<p><b>Partie %1</b><br>%2</p>").arg(i + 1).arg(markedHtml(part));
    }
    summary << QStringLiteral("Au plus %1 par partie.").arg(errorCountText(marking.errorLimit));
    summaryLabel->setText(summary.join('\n'));
    textView->setHtml(parts.join(QString()));
    QWidget::show();
    raise();
}
