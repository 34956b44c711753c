#pragma once

#include "engine/coderow.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>

// The program's view of table `ref`: the rows in "select * from ref order by
// car" order, looked up one character at a time. Like the database's text
// comparison, the lookup ignores letter case, and the first row wins.
class CodeTable
{
public:
    CodeTable() = default;
    explicit CodeTable(QList<CodeRow> rows);

    // The code of c ("." and "-"); empty when no row holds c.
    QString lookup(QChar c) const;
    // The whole row of c, or nullptr.
    const CodeRow* row(QChar c) const;

    const QList<CodeRow>& rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }

    // The key under which a `car` text is compared.
    static QString foldKey(const QString& car);

private:
    QList<CodeRow> m_rows;
    QHash<QString, qsizetype> m_index; // folded car -> first row
};
