#pragma once

#include <QString>

#include <array>

// The texts the query builder appends to its query: ready-made conditions
// about column `mot` and the connectors between them.
namespace querybuilder {

enum class Clause
{
    And,
    Or,
    AtLeast,
    AtMost,
    ContainingLetters,
    NotContainingLetters,
    ContainingString,
    NotContainingString,
    StartingWith,
    EndingWith,
};

// A clause button of the builder window, in its order on the window.
struct ClauseButton
{
    const char* name; // objectName
    const char* caption;
    Clause clause;
};

inline constexpr std::array<ClauseButton, 10> kClauseButtons{{
    {"Command1", "ET", Clause::And},
    {"Command2", "OU", Clause::Or},
    {"Command3", "D' au moins ", Clause::AtLeast},
    {"Command4", "D' au plus", Clause::AtMost},
    {"Command5", "Contenant la ou les lettres", Clause::ContainingLetters},
    {"Command6", "Ne contenant pas la ou les lettres", Clause::NotContainingLetters},
    {"Command7", "Contenant la chaine", Clause::ContainingString},
    {"Command8", "Ne contenant pas la chaine", Clause::NotContainingString},
    {"Command9", "Qui commencent par la chaine", Clause::StartingWith},
    {"Command10", "Qui finissent par la chaine", Clause::EndingWith},
}};

// What "Accents et spéciaux" puts in the letters box.
inline constexpr char16_t kAccentsAndSigns[] = u"éèêëâàäïîôöûüùç€-";

// The filter that shows every row; an empty query stands for it.
inline constexpr char kEveryWord[] = "mot like '*'";

// The text a clause appends; `letters` is the letters box, `atLeast` and
// `atMost` the two length boxes, all as typed.
QString clauseText(Clause clause, const QString& letters, const QString& atLeast,
                   const QString& atMost);

// One character (a code point, so one or two UTF-16 units) written so that a
// like pattern matches it literally.
QString literalInPattern(const QString& character);

// Words of 1 to 26 characters made only of the progression's characters.
QString progressionQuery(const QString& progression);

// The query with a trailing "or ", then a trailing "and ", removed.
QString withoutTrailingConnector(QString query);

// The filter a query applies: an empty query shows every row.
QString filterOf(const QString& query);

} // namespace querybuilder
