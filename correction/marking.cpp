/*
 * Turns a sent text and its copy into marked items, part by part. Each part is reduced to its
 * characters that are not separators, with their UTF-16 places; the case-folded characters go to
 * alignEdits, and its edit list is walked to build items that point back into both strings. Both
 * texts are counted before any alignment, so one that is too long is refused with no part marked.
 * markCopy and markParts differ in how they get the parts, then share mark, which gives the
 * verdicts.
 */
#include "correction/marking.h"

#include "correction/alignment.h"
#include "engine/numeric.h"
#include "engine/settingtable.h"

#include <QChar>
#include <QRegularExpression>

#include <optional>

bool isSeparator(char32_t c)
{
    const QChar::Category kind = QChar::category(c);
    return QChar::isSpace(c) || kind == QChar::Other_Control || kind == QChar::Other_Format;
}

QList<MarkChar> markedCharacters(const QString& text)
{
    QList<MarkChar> chars;
    const int size = int(text.size());
    for (int at = 0; at < size;) {
        int length = 1;
        char32_t c = text[at].unicode();
        // A valid surrogate pair counts as one character: in "a😀b" the places are 0, 1 and 3. A
        // lone surrogate is kept as a character of one unit, so the walk still moves on.
        if (text[at].isHighSurrogate() && at + 1 < size && text[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[at], text[at + 1]);
            length = 2;
        }
        if (!isSeparator(c))
            chars.append({c, at, length});
        at += length;
    }
    return chars;
}

QString characterText(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

QString verdictText(bool admitted)
{
    return admitted ? QStringLiteral("Admis") : QStringLiteral("Ajourné");
}

QList<TextPart> splitParts(const QString& text)
{
    // A line break, then one or more lines holding at most blanks, each ended;
    // the CR of a CR LF is never a break of its own.
    static const QRegularExpression emptyLines(
        QStringLiteral("(?:\\r\\n|\\r(?!\\n)|\\n)(?:[^\\S\\r\\n]*(?:\\r\\n|\\r(?!\\n)|\\n))+"));
    QList<TextPart> parts;
    int from = 0;
    for (auto it = emptyLines.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The part stops before the break that opens the match, and the next starts after the last
        // empty line: "A\n\nB" gives "A" at 0 and "B" at 3. A text that starts with two line
        // breaks gives an empty first part.
        parts.append({text.mid(from, match.capturedStart() - from), from});
        from = int(match.capturedEnd());
    }
    // Added even when nothing is left, so the list holds at least one part. markCopy needs this to
    // index the last sent part.
    parts.append({text.mid(from), from});
    return parts;
}

namespace {

// Gives one code point for each character, so an index in the result is also an index in `chars`;
// markPart relies on that.
std::vector<char32_t> folded(const QList<MarkChar>& chars)
{
    std::vector<char32_t> out;
    out.reserve(std::size_t(chars.size()));
    for (const MarkChar& c : chars)
        out.push_back(QChar::toCaseFolded(c.c));
    return out;
}

struct PartText
{
    TextPart part;
    QList<MarkChar> chars;
};

// Each part with its characters; a part too long to align refuses the whole text.
std::optional<QList<PartText>> charactersOf(const QList<TextPart>& parts, const QString& name,
                                            QString* error)
{
    QList<PartText> out;
    // The bound is on the whole text: the alignments together cost at most
    // the product of the two texts' counts, whatever the number of parts.
    qsizetype total = 0;
    for (const TextPart& p : parts) {
        QList<MarkChar> chars = markedCharacters(p.text);
        total += chars.size();
        if (total > kMaxMarkedCharacters) {
            *error = QStringLiteral("%1 compte plus de %2 caractères, toutes parties ensemble : "
                                    "au-delà, il n'est pas noté.")
                         .arg(name)
                         .arg(kMaxMarkedCharacters);
            return std::nullopt;
        }
        out.append({p, std::move(chars)});
    }
    return out;
}

MarkedPart markPart(const PartText& sent, const PartText& copy, int copyOffset)
{
    MarkedPart part;
    part.sent = sent.part.text;
    part.copy = copy.part.text;
    part.sentOffset = sent.part.offset;
    part.copyOffset = copyOffset;
    const QList<MarkChar>& s = sent.chars;
    const QList<MarkChar>& c = copy.chars;
    part.sentCount = int(s.size());
    const std::vector<Edit> edits = alignEdits(folded(s), folded(c));
    part.items.reserve(qsizetype(edits.size()));
    qsizetype i = 0;
    // The two indexes walk the sent and copied characters: Same and Wrong move both, Missing only
    // `i`, Extra only `j`. The edits must use up both lists exactly, or the indexing would leave
    // their bounds.
    qsizetype j = 0;
    for (Edit e : edits) {
        MarkedItem item;
        switch (e) {
        case Edit::Same:
        case Edit::Wrong:
            // The characters are stored as written, not folded: an Ok item can hold `A` sent and
            // `a` copied.
            item = {e == Edit::Same ? MarkedItem::State::Ok : MarkedItem::State::Wrong,
                    s[i].c, c[j].c, s[i].at, c[j].at};
            ++i;
            ++j;
            break;
        case Edit::Missing:
            item = {MarkedItem::State::Missing, s[i].c, 0, s[i].at, -1};
            ++i;
            break;
        case Edit::Extra:
            // For "A B" copied as "AXB", the extra X gets sentAt 1, right after the A and before
            // the blank.
            item = {MarkedItem::State::Extra, 0, c[j].c, i > 0 ? s[i - 1].at + s[i - 1].length : 0,
                    c[j].at};
            ++j;
            break;
        }
        if (item.state != MarkedItem::State::Ok)
            ++part.errors;
        part.items.append(item);
    }
    return part;
}

Marking mark(const QList<TextPart>& sent, const QList<TextPart>& copies, int errorLimit)
{
    Marking marking;
    marking.errorLimit = errorLimit;
    const auto s = charactersOf(sent, QStringLiteral("Le texte envoyé"), &marking.error);
    // The copy is counted only when the sent text was accepted, so an empty `c` stands for either
    // refusal and the error names the text that caused it.
    const auto c = s ? charactersOf(copies, QStringLiteral("La copie"), &marking.error) : std::nullopt;
    if (!c) {
        marking.admitted = false;
        return marking;
    }
    // The sent parts set the count. One with no copy is aligned with nothing, so its characters
    // all come out Missing.
    for (qsizetype k = 0; k < s->size(); ++k) {
        const bool copied = k < c->size();
        MarkedPart part = markPart((*s)[k], copied ? (*c)[k] : PartText{},
                                   copied ? (*c)[k].part.offset : -1);
        // The limit is inclusive: at 5, five errors pass and six do not. One refused part refuses
        // the whole.
        part.admitted = part.errors <= errorLimit;
        marking.admitted = marking.admitted && part.admitted;
        marking.parts.append(std::move(part));
    }
    return marking;
}

bool blank(const TextPart& p)
{
    return markedCharacters(p.text).isEmpty();
}

} // namespace

namespace {

// The error limit's row of the settings table, by its stored key.
const settings::Field& errorLimitRow()
{
    return *settings::find(u"limiteerreurs");
}

} // namespace

int defaultErrorLimit()
{
    return readWhole(QString::fromLatin1(errorLimitRow().defaultValue));
}

int highestErrorLimit()
{
    return int(errorLimitRow().high);
}

Marking markCopy(const QString& sent, const QString& copy, int errorLimit)
{
    const QList<TextPart> sentParts = splitParts(sent);
    QList<TextPart> copies = splitParts(copy);
    // Only blank parts beyond the sent count go. With two parts sent, "A\n\nB\n\n" splits into
    // "A", "B" and an empty part, and that last one is dropped.
    while (copies.size() > sentParts.size() && blank(copies.last()))
        copies.removeLast();
    // Parts beyond the sent ones belong to the last: it runs to the copy's end.
    if (copies.size() > sentParts.size()) {
        TextPart& last = copies[sentParts.size() - 1];
        const TextPart& end = copies.last();
        // Taken from the copy in one piece, so places in it still count from last.offset. For one
        // sent part and the copy "A\n\nB", the length is 3 + 1 - 0 = 4, the whole copy.
        last.text = copy.mid(last.offset, end.offset + end.text.size() - last.offset);
        // Must follow the cut above, since `end` refers to an element removed here.
        copies.resize(sentParts.size());
    }
    return mark(sentParts, copies, errorLimit);
}

// Each text is a string of its own, so its offset is 0, and an empty line inside it does not start
// a new part.
Marking markParts(const QStringList& sent, const QStringList& copies, int errorLimit)
{
    QList<TextPart> s;
    for (const QString& text : sent)
        s.append({text, 0});
    QList<TextPart> c;
    for (const QString& text : copies)
        c.append({text, 0});
    return mark(s, c, errorLimit);
}
