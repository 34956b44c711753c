/*
 * Writes a marking as plain text. markedText follows the items while a cursor moves through the
 * sent string: what lies between two sent characters is copied from the gap, and the open run
 * decides where brackets begin and end. markingReport puts each part's count and verdict above
 * that text, or gives only the error when the marking was refused.
 */
#include "correction/markingtext.h"

#include <optional>

QString errorCountText(int errors)
{
    // French keeps the singular for 0 as well as for 1.
    return QStringLiteral("%1 %2").arg(errors).arg(errors > 1 ? QStringLiteral("erreurs")
                                                              : QStringLiteral("erreur"));
}

namespace {

// Separators as they were sent, line breaks as LF, other invisible ones as a blank.
QString separators(QStringView gap)
{
    QString out;
    for (qsizetype k = 0; k < gap.size(); ++k) {
        const QChar c = gap[k];
        if (c == u'\r') {
            out += u'\n';
            // The LF of a CR LF is skipped, so the pair gives one line break, as a lone CR does.
            if (k + 1 < gap.size() && gap[k + 1] == u'\n')
                ++k;
        } else if (c == u'\n' || c == u' ' || c == u'\t') {
            out += c;
        } else {
            out += u' ';
        }
    }
    return out;
}

} // namespace

QString markedText(const MarkedPart& part)
{
    using State = MarkedItem::State;
    QString out;
    int cursor = 0;
    std::optional<State> open; // the run whose bracket is still open
    auto close = [&] {
        if (open)
            out += u']';
        open.reset();
    };
    // A bracket opens only when the kind of run changes: two missing characters give [-AB], a
    // missing one then an extra one give [-A][+B].
    auto extend = [&](State run, QStringView start) {
        if (open != run) {
            close();
            out += start;
            open = run;
        }
    };
    for (const MarkedItem& item : part.items) {
        // The run is closed before the gap is written, so separators stay outside the brackets: "A
        // B" wholly missing gives [-A] [-B].
        if (item.sentAt > cursor) {
            close();
            out += separators(QStringView(part.sent).mid(cursor, item.sentAt - cursor));
            cursor = item.sentAt;
        }
        // For an extra item this is a NUL character, which its branch does not use.
        const QString sent = characterText(item.sent);
        switch (item.state) {
        case State::Ok:
            close();
            out += sent;
            break;
        case State::Wrong:
            close();
            out += QStringLiteral("[%1→%2]").arg(sent, characterText(item.copied));
            break;
        case State::Missing:
            extend(State::Missing, u"[-");
            out += sent;
            break;
        case State::Extra:
            extend(State::Extra, u"[+");
            out += characterText(item.copied);
            continue; // an extra takes no place in the sent text
        }
        // Counted in UTF-16 units like sentAt, so a surrogate pair moves the cursor by 2.
        cursor = item.sentAt + int(sent.size());
    }
    close();
    return out;
}

QString markingReport(const Marking& marking)
{
    if (!marking.error.isEmpty())
        return marking.error + u'\n';
    QString out;
    for (qsizetype k = 0; k < marking.parts.size(); ++k) {
        const MarkedPart& part = marking.parts[k];
        out += QStringLiteral("Partie %1 : %2 — %3\n")
                   .arg(k + 1)
                   .arg(errorCountText(part.errors), verdictText(part.admitted));
        out += markedText(part) + QStringLiteral("\n\n");
    }
    // markCopy leaves the rule empty; applyRule fills it in.
    const QString rule = marking.rule.isEmpty()
                             ? QStringLiteral("au plus %1 par partie").arg(errorCountText(marking.errorLimit))
                             : marking.rule;
    out += QStringLiteral("Résultat : %1 (%2)\n").arg(verdictText(marking.admitted), rule);
    out += QStringLiteral("Notation : [X→Y] X envoyé, Y copié ; [-X] X manquant ; [+Y] Y en trop.\n");
    return out;
}
