#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

struct sqlite3;
class QSqlDatabase;

// The comparison and pattern rules of the word database, given to every SQLite
// connection: Jet's `like` patterns, `len()`, a case-insensitive text collation
// for word columns, and the exact tie-break that keeps equal words neighbours.
namespace jet {

// Name of the case-insensitive collation word columns are declared with.
inline constexpr char kNoCase[] = "JETNOCASE";

// Registers like(), len() and the collation on a native connection.
bool install(sqlite3* handle, QString* error);

// Same, on the native handle of a QSQLITE connection.
bool install(const QSqlDatabase& db, QString* error);

// The native handle of an open QSQLITE connection, or null.
sqlite3* nativeHandle(const QSqlDatabase& db);

// The comparison of the collation (<0, 0, >0): letters first without their
// accents (so that "été" sorts among the e's), then accents; letter case never
// counts.
int compareNoCase(QStringView a, QStringView b);

// Same comparison on UTF-8 text.
int compareNoCaseUtf8(const char* a, int na, const char* b, int nb);
// True when the comparison gives 0 (quicker than comparing).
bool equalNoCaseUtf8(const char* a, int na, const char* b, int nb);

// The last key of a statement's final `order by`, when it is a plain column.
struct OrderKey
{
    QString column; // unquoted
    bool descending = false;
};
std::optional<OrderKey> finalOrderKey(const QString& sql);

// The statement with an exact tie-break after a final `order by <column>`, so
// that words equal but for letter case stay grouped by exact spelling.
QString withExactTieBreak(const QString& sql);

// A compiled Jet pattern: `*` any run, `?` one character, `#` one digit,
// `[abc]`, `[a-f]`, `[!abc]` sets; letter case is ignored.
class Pattern
{
public:
    // The compiled pattern, or nothing when it is malformed (unclosed set,
    // descending range).
    static std::optional<Pattern> compile(QStringView pattern);
    static std::optional<Pattern> compileUtf8(const char* text, int bytes);

    bool matches(QStringView text) const;
    // Matches UTF-8 text without building a QString.
    bool matchesUtf8(const char* text, int bytes) const;

private:
    enum Kind : unsigned char
    {
        Literal,
        AnyOne,
        Digit,
        Set,
        NegSet,
        Star
    };
    struct Token
    {
        Kind kind;
        char32_t ch = 0;       // Literal: folded character
        unsigned setBegin = 0; // Set, NegSet: range of `ranges`
        unsigned setEnd = 0;
    };
    struct Range
    {
        char32_t lo, hi; // folded bounds
    };

    static std::optional<Pattern> compileCodes(const std::vector<char32_t>& codes);
    bool tokenMatches(const Token& t, char32_t c) const;
    bool matchCodes(const char32_t* text, std::size_t n) const;

    std::vector<Token> tokens_;
    std::vector<Range> ranges_;
};

} // namespace jet
