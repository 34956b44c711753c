/*
 * Gives an SQLite connection its own word order, "like" patterns and "len", and offers the same
 * comparisons to C++ code. Text in UTF-8 or UTF-16 is decoded into code points and case folded,
 * then either compared in two passes, without accents and then with them, or matched against a
 * compiled Pattern. install registers the callbacks per connection, and likeFunction keeps its
 * compiled pattern between rows. Two further functions read the last "order by" key of a statement
 * and add an exact-spelling key after it.
 */
#include "worddb/jet.h"

#include <QChar>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace jet {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

inline char32_t fold(char32_t c)
{
    // ASCII is folded by arithmetic ('A' 65 becomes 'a' 97) to spare the Unicode lookup. Folding
    // gives one character for one, so lengths in characters do not change.
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Decodes one UTF-8 character at p (before end); advances p. Malformed bytes
// read as U+FFFD, one byte each.
inline char32_t nextUtf8(const unsigned char*& p, const unsigned char* end)
{
    // Reads without a bounds check: callers must make sure that p is before end.
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra;
    char32_t c;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        return kReplacement;
    }
    // Only the lead byte has been consumed here, so the bytes after it are decoded afresh. E2 82
    // at the end of a text gives two U+FFFD, one for each byte.
    if (end - p < extra)
        return kReplacement;
    // p stays in place until each continuation byte has been checked; a bad one therefore also
    // costs the lead byte alone. C3 A9 gives (3 << 6) | 0x29 = 0xE9, "é".
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

// Decodes one UTF-16 character at i; advances i.
inline char32_t nextUtf16(QStringView s, qsizetype& i)
{
    // A surrogate without its partner is returned as it is and counts as one character.
    const char16_t u = s[i++].unicode();
    if (QChar::isHighSurrogate(u) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(u, s[i++].unicode());
    return u;
}

// Folded characters of a text, in a buffer that only allocates for long texts.
class FoldedText
{
public:
    void push(char32_t c) { pushFolded(fold(c)); }
    void pushFolded(char32_t c)
    {
        // The first 256 characters stay in buf_. The 257th copies them to heap_ and is appended
        // there, and later ones follow it.
        if (n_ < kInline) {
            buf_[n_] = c;
        } else {
            if (heap_.empty())
                heap_.assign(buf_, buf_ + kInline);
            heap_.push_back(c);
        }
        ++n_;
    }
    // Must agree with pushFolded: at exactly 256 characters the text is still in buf_, and heap_
    // is empty. The pointer holds until the next push.
    const char32_t* data() const { return n_ > kInline ? heap_.data() : buf_; }
    std::size_t size() const { return n_; }

private:
    static constexpr std::size_t kInline = 256;
    char32_t buf_[kInline];
    std::vector<char32_t> heap_;
    std::size_t n_ = 0;
};

// --- SQL functions -----------------------------------------------------------

void destroyPattern(void* p)
{
    delete static_cast<Pattern*>(p);
}

void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // SQLite turns "x like y" into like(y, x), so argv[0] is the pattern and argv[1] the text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL result
    auto* pattern = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        // The text is asked for before its size, because the call may convert the value, and the
        // size must be that of the converted form.
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int bytes = sqlite3_value_bytes(argv[0]);
        auto compiled = Pattern::compileUtf8(text, bytes);
        if (!compiled) {
            const QByteArray msg = QStringLiteral("Modèle incorrect dans like : « %1 »")
                                       .arg(QString::fromUtf8(text, bytes))
                                       .toUtf8();
            // An error result ends the whole statement, so a bad pattern is reported instead of
            // matching nothing.
            sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
            return;
        }
        pattern = new Pattern(std::move(*compiled));
        // SQLite keeps it for the next rows while the pattern stays constant;
        // it may also destroy it at once, so take it back before using it.
        sqlite3_set_auxdata(ctx, 0, pattern, destroyPattern);
        pattern = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
        // SQLite did not keep the pattern and has already destroyed it. The same text compiled a
        // moment ago, so the second compilation gives a value; it serves this row and is then
        // dropped.
        if (!pattern) {
            auto again = Pattern::compileUtf8(text, bytes);
            const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            sqlite3_result_int(ctx, again->matchesUtf8(s, sqlite3_value_bytes(argv[1])));
            return;
        }
    }
    const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(ctx, pattern->matchesUtf8(s, sqlite3_value_bytes(argv[1])));
}

void lenFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // Counts characters, not bytes: "été" takes five bytes and gives 3. A malformed byte counts as
    // one character, and NULL stays NULL.
    const auto* p = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    const auto* end = p + bytes;
    sqlite3_int64 count = 0;
    while (p < end) {
        nextUtf8(p, end);
        ++count;
    }
    sqlite3_result_int64(ctx, count);
}

// Letter without its accent, case folded, for the first level of the order.
// Accented Latin letters are looked up in a table built once.
char32_t baseLetter(char32_t folded)
{
    static const auto table = [] {
        std::vector<char32_t> t(0x250);
        for (char32_t c = 0; c < t.size(); ++c) {
            char32_t b = c;
            for (;;) {
                const QChar q{char16_t(b)};
                // Only canonical decompositions are followed, so "ø", which has none, and "ª",
                // which has another kind, remain themselves. The loop goes on until the bare
                // letter: U+01D5, a U with two marks, ends at "U" and is stored as "u".
                if (q.decompositionTag() != QChar::Canonical)
                    break;
                b = q.decomposition().at(0).unicode();
            }
            t[c] = fold(b);
        }
        return t;
    }();
    // Letters from U+0250 on are outside the table and keep their accents even at the first level.
    return folded < table.size() ? table[folded] : folded;
}

// Two-level order: letters without accents first, then accents; letter case
// never counts, so that equal words compare 0 whatever their case.
template <typename NextA, typename NextB> int compareLevels(NextA nextA, NextB nextB, bool accents)
{
    for (;;) {
        const auto ca = nextA();
        const auto cb = nextB();
        // The text that ends first sorts first, so "art" comes before "arts"; both ending together
        // means equal at this level.
        if (!ca || !cb)
            return ca ? 1 : (cb ? -1 : 0);
        char32_t a = fold(*ca), b = fold(*cb);
        if (!accents) {
            a = baseLetter(a);
            b = baseLetter(b);
        }
        if (a != b)
            return a < b ? -1 : 1;
    }
}

int compareUtf8(const unsigned char* a, int na, const unsigned char* b, int nb, bool accents)
{
    const unsigned char* ea = a + na;
    const unsigned char* eb = b + nb;
    return compareLevels(
        [&]() -> std::optional<char32_t> {
            if (a >= ea)
                return std::nullopt;
            return nextUtf8(a, ea);
        },
        [&]() -> std::optional<char32_t> {
            if (b >= eb)
                return std::nullopt;
            return nextUtf8(b, eb);
        },
        accents);
}

int noCaseCollation(void*, int na, const void* a, int nb, const void* b)
{
    // Indexes on columns with this collation are stored in the order it gives. Changing the
    // comparison would make existing ones wrong until they are rebuilt. Lengths are in bytes, and
    // the texts need not end with a zero.
    return compareNoCaseUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

QString engineText(sqlite3* handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

} // namespace

// --- registration ------------------------------------------------------------

bool install(sqlite3* handle, QString* error)
{
    if (!handle) {
        if (error)
            *error = QStringLiteral("connexion à la base de données fermée");
        return false;
    }
    // Functions and collations belong to one connection, so each new connection needs this call
    // before it queries a word table. The deterministic flag lets SQLite reuse a result for equal
    // arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Replacing the two-argument "like" changes the LIKE operator itself on this connection; the
    // form with ESCAPE takes three arguments and keeps the built-in rules.
    int rc = sqlite3_create_function_v2(handle, "like", 2, flags, nullptr, likeFunction, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "len", 1, flags, nullptr, lenFunction, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(handle, kNoCase, SQLITE_UTF8, nullptr, noCaseCollation,
                                         nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = engineText(handle);
        return false;
    }
    return true;
}

sqlite3* nativeHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Another driver would hold a different kind of handle, so the type name is checked before the
    // cast.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, hence the extra dereference. The handle still belongs
    // to Qt's connection and must not be closed by the caller.
    return *static_cast<sqlite3* const*>(v.constData());
}

bool install(const QSqlDatabase& db, QString* error)
{
    return install(nativeHandle(db), error);
}

int compareNoCase(QStringView a, QStringView b)
{
    // The UTF-16 counterpart of compareNoCaseUtf8, giving the same order for well-formed text. The
    // positions restart for each pass, and accents are weighed only when the first pass finds no
    // difference.
    for (bool accents : {false, true}) {
        qsizetype i = 0, j = 0;
        const int r = compareLevels(
            [&]() -> std::optional<char32_t> {
                if (i >= a.size())
                    return std::nullopt;
                return nextUtf16(a, i);
            },
            [&]() -> std::optional<char32_t> {
                if (j >= b.size())
                    return std::nullopt;
                return nextUtf16(b, j);
            },
            accents);
        if (r != 0)
            return r;
    }
    return 0;
}

namespace {

// `order by` then a last key that is a plain column name, perhaps quoted,
// perhaps with a direction, at the very end of the statement.
QRegularExpressionMatch matchOrderTail(const QString& sql)
{
    // Group 1 is the last key with its quotes, group 2 its direction with the space before it:
    // "order by a, b desc" gives "b" and " desc". An expression such as len(mot), or a "limit"
    // clause after the key, prevents a match.
    static const QRegularExpression tail(
        QStringLiteral(R"(\border\s+by\s+(?:[^;]*,\s*)?)"
                       R"((\[[^\]]+\]|"(?:[^"]|"")+"|`[^`]+`|[A-Za-z_][A-Za-z0-9_]*))"
                       R"((\s+(?:asc|desc))?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    auto m = tail.match(sql);
    if (m.hasMatch()) {
        // A bare keyword caught as the key is not a column, and an empty match is returned. A
        // column really named "desc" must be quoted; its quotes are part of the capture, so it
        // passes.
        const QString key = m.captured(1);
        for (const char* word : {"asc", "desc", "by"})
            if (key.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return {};
    }
    return m;
}

} // namespace

bool equalNoCaseUtf8(const char* a, int na, const char* b, int nb)
{
    // Plain ASCII is settled here; the first other character hands over.
    int i = 0;
    for (; i < na && i < nb; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // One test for both bytes: the high bit of either marks a character beyond ASCII.
        // Everything before i was ASCII, so i is on a character boundary in both texts.
        if ((ca | cb) & 0x80)
            break;
        if (ca != cb && fold(ca) != fold(cb))
            return false;
    }
    // The loop ran out of bytes in at least one text with no difference, so they are equal exactly
    // when both ended.
    if (i == na || i == nb)
        return na == nb;
    const auto* pa = reinterpret_cast<const unsigned char*>(a) + i;
    const auto* pb = reinterpret_cast<const unsigned char*>(b) + i;
    // The pass with accents is enough for equality, since letters equal with their accents are
    // also equal without them. The answer agrees with compareNoCaseUtf8 giving 0.
    return compareUtf8(pa, na - i, pb, nb - i, true) == 0;
}

int compareNoCaseUtf8(const char* a, int na, const char* b, int nb)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    // "côte" comes before "coter" because the first pass sees "cote" and "coter". "cote" and
    // "côte" tie there, and the second pass puts "cote" first.
    const int base = compareUtf8(pa, na, pb, nb, false);
    return base != 0 ? base : compareUtf8(pa, na, pb, nb, true);
}

std::optional<OrderKey> finalOrderKey(const QString& sql)
{
    const auto m = matchOrderTail(sql);
    if (!m.hasMatch())
        return std::nullopt;
    OrderKey key;
    QString name = m.captured(1);
    // The name is returned without its quotes. Inside double quotes a doubled quote stands for
    // one, so "a""b" names a"b; brackets and backquotes are just removed.
    if (name.startsWith(QLatin1Char('"'))) {
        name = name.mid(1, name.size() - 2);
        name.replace(QLatin1String("\"\""), QLatin1String("\""));
    } else if (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char('`'))) {
        name = name.mid(1, name.size() - 2);
    }
    key.column = name;
    key.descending =
        m.captured(2).trimmed().compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    return key;
}

QString withExactTieBreak(const QString& sql)
{
    const auto m = matchOrderTail(sql);
    if (!m.hasMatch())
        return sql;
    const QString key = m.captured(1);
    // The insertion point is after the direction if there is one, which keeps a closing semicolon
    // at the end.
    const qsizetype endPos = m.captured(2).isEmpty() ? m.capturedEnd(1) : m.capturedEnd(2);
    QString out = sql.left(endPos);
    // "order by mot desc" becomes "order by mot desc, mot COLLATE BINARY desc". Repeating the
    // direction lets the index from createWordTable, which has the same two keys, be read
    // backwards instead of sorting.
    out += QStringLiteral(", ") + key + QStringLiteral(" COLLATE BINARY") + m.captured(2);
    out += sql.mid(endPos);
    return out;
}

// --- patterns ----------------------------------------------------------------

std::optional<Pattern> Pattern::compile(QStringView pattern)
{
    std::vector<char32_t> codes;
    codes.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size();)
        codes.push_back(nextUtf16(pattern, i));
    return compileCodes(codes);
}

std::optional<Pattern> Pattern::compileUtf8(const char* text, int bytes)
{
    std::vector<char32_t> codes;
    // A character takes at least one byte, so this is enough room for the whole pattern.
    codes.reserve(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + bytes;
    while (p < end)
        codes.push_back(nextUtf8(p, end));
    return compileCodes(codes);
}

std::optional<Pattern> Pattern::compileCodes(const std::vector<char32_t>& codes)
{
    Pattern pat;
    const std::size_t n = codes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = codes[i];
        if (c == '*') {
            // Consecutive stars are merged, as "**" accepts the same texts as "*".
            if (pat.tokens_.empty() || pat.tokens_.back().kind != Star)
                pat.tokens_.push_back({Star});
        } else if (c == '?') {
            pat.tokens_.push_back({AnyOne});
        } else if (c == '#') {
            pat.tokens_.push_back({Digit});
        } else if (c == '[') {
            std::size_t j = i + 1;
            bool negated = false;
            if (j < n && codes[j] == '!') {
                negated = true;
                ++j;
            }
            const std::size_t first = j;
            while (j < n && codes[j] != ']')
                ++j;
            if (j >= n)
                return std::nullopt; // unclosed set
            if (j == i + 1) {
                // "[]" stands for the empty string
                i = j;
                // i is on the closing bracket, and the loop's increment moves past it; no token is
                // added.
                continue;
            }
            Token t{negated ? NegSet : Set};
            // All sets share ranges_, and each token holds the half-open interval of its own
            // entries. Indexes stay right when the vector grows.
            t.setBegin = unsigned(pat.ranges_.size());
            // For "[a-cx-]" the ranges are a to c, then x alone, then the hyphen alone: nothing
            // follows that hyphen before the bracket, so it cannot form a range.
            for (std::size_t k = first; k < j; ++k) {
                const char32_t lo = codes[k];
                // A hyphen at either end of the set is itself.
                if (k + 2 < j && codes[k + 1] == '-') {
                    const char32_t hi = codes[k + 2];
                    if (hi < lo)
                        return std::nullopt; // descending range
                    pat.ranges_.push_back({lo, hi});
                    k += 2;
                } else {
                    pat.ranges_.push_back({lo, lo});
                }
            }
            t.setEnd = unsigned(pat.ranges_.size());
            pat.tokens_.push_back(t);
            i = j;
        } else {
            Token t{Literal};
            // Literals are folded once here because the text arrives folded at matchCodes. Set
            // ranges stay as written, and tokenMatches tries both cases against them.
            t.ch = fold(c);
            pat.tokens_.push_back(t);
        }
    }
    return pat;
}

bool Pattern::tokenMatches(const Token& t, char32_t c) const
{
    switch (t.kind) {
    case Literal:
        return c == t.ch;
    case AnyOne:
        return true;
    case Digit:
        return c >= '0' && c <= '9';
    case Set:
    case NegSet: {
        // c is folded; a range written in capitals must still take it.
        const char32_t upper = c < 0x80 ? ((c >= 'a' && c <= 'z') ? c - 32 : c) : QChar::toUpper(c);
        const char32_t lower = c < 0x80 ? c : QChar::toLower(c);
        bool in = false;
        for (unsigned r = t.setBegin; r < t.setEnd && !in; ++r) {
            const Range& rg = ranges_[r];
            in = (c >= rg.lo && c <= rg.hi) || (upper >= rg.lo && upper <= rg.hi) ||
                 (lower >= rg.lo && lower <= rg.hi);
        }
        // For "[!A-C]" and "b", the capital "B" falls in the range, so in is true and the excluded
        // set refuses it.
        return in != (t.kind == NegSet);
    }
    case Star:
        // matchCodes handles stars itself; a star reaching this function matches no character.
        break;
    }
    return false;
}

bool Pattern::matchCodes(const char32_t* text, std::size_t n) const
{
    // Every token but `*` takes exactly one character, so retrying from the
    // last star is enough.
    const std::size_t m = tokens_.size();
    const Token* tokens = tokens_.data();
    auto one = [&](const Token& t, char32_t c) {
        return t.kind == Literal ? c == t.ch : tokenMatches(t, c);
    };
    std::size_t ti = 0, si = 0;
    std::size_t starToken = std::size_t(-1), starText = 0;
    // A letter after a star: only its next occurrence can start the rest.
    auto skipToLiteral = [&] {
        // Returns true when there is no letter to look for. False means that the needed letter no
        // longer occurs in the rest of the text, so the whole match fails.
        if (ti >= m || tokens[ti].kind != Literal)
            return true;
        while (si < n && text[si] != tokens[ti].ch)
            ++si;
        return si < n;
    };
    while (si < n) {
        if (ti < m && tokens[ti].kind == Star) {
            starToken = ti++;
            if (!skipToLiteral())
                return false;
            starText = si;
        } else if (ti < m && one(tokens[ti], text[si])) {
            ++ti;
            ++si;
        } else if (starToken != std::size_t(-1)) {
            // The last star takes one more character and the rest is tried again. With "*ab" on
            // "aab", "b" fails against the second "a"; starText goes from 0 to 1, and "ab" then
            // matches to the end.
            ti = starToken + 1;
            si = ++starText;
            if (!skipToLiteral())
                return false;
            // skipToLiteral may have moved si forward; recording it keeps the next retry from
            // repeating starts already ruled out.
            starText = si;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars, which can take nothing, may remain: "ab*" matches "ab",
    // and "*" matches an empty text.
    while (ti < m && tokens[ti].kind == Star)
        ++ti;
    return ti == m;
}

bool Pattern::matches(QStringView text) const
{
    FoldedText folded;
    for (qsizetype i = 0; i < text.size();)
        folded.push(nextUtf16(text, i));
    return matchCodes(folded.data(), folded.size());
}

bool Pattern::matchesUtf8(const char* text, int bytes) const
{
    FoldedText folded;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + bytes;
    while (p < end) {
        if (*p < 0x80) {
            const char32_t c = *p++;
            // ASCII is folded on the spot and skips both the decoder and a second folding; other
            // bytes take the general path.
            folded.pushFolded((c >= 'A' && c <= 'Z') ? c + 32 : c);
        } else {
            folded.push(nextUtf8(p, end));
        }
    }
    return matchCodes(folded.data(), folded.size());
}

} // namespace jet
