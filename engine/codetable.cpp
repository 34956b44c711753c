/*
 * Indexes the code rows by case-folded character, so that a lookup is one hash access instead of a
 * scan of the list.
 */
#include "engine/codetable.h"

CodeTable::CodeTable(QList<CodeRow> rows) : m_rows(std::move(rows))
{
    m_index.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QString key = foldKey(m_rows[i].car);
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

QString CodeTable::foldKey(const QString& car)
{
    return car.toCaseFolded();
}

const CodeRow* CodeTable::row(QChar c) const
{
    const auto it = m_index.constFind(foldKey(QString(c)));
    // Points into m_rows, so the caller must not keep it longer than the table.
    return it == m_index.cend() ? nullptr : &m_rows[*it];
}

QString CodeTable::lookup(QChar c) const
{
    const CodeRow* r = row(c);
    return r ? r->cw : QString();
}
