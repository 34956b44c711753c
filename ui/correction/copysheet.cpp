/*
 * Builds the sheet on which a copy is typed, one labelled box per part. setParts replaces the
 * boxes and copies returns their texts in the same order, so entry i belongs to title i. A box
 * that refuses a paste reports it by signal, and the sheet shows the reason in its hint label.
 */
#include "ui/correction/copysheet.h"

#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void CopyBox::insertFromMimeData(const QMimeData* source)
{
    const qsizetype pasted = source->hasText() ? source->text().size() : 0;
    // The selection is left out because the paste replaces it: 100 characters with 40 selected and
    // 50 pasted make 110, not 150.
    const qsizetype kept = toPlainText().size() - textCursor().selectedText().size();
    if (kept + pasted > kMaxCharacters) {
        Q_EMIT refused(QStringLiteral("Ce texte est trop long pour une copie (%1 caractères) : une case "
                                      "en prend au plus %2.")
                           .arg(QLocale().toString(kept + pasted), QLocale().toString(kMaxCharacters)));
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

CopySheet::CopySheet(QWidget* parent) : QWidget(parent)
{
    hintLabel = new QLabel;
    hintLabel->setWordWrap(true);
    m_boxArea = new QWidget;
    new QVBoxLayout(m_boxArea);
    m_boxArea->layout()->setContentsMargins(0, 0, 0, 0);
    handInButton = new QPushButton(QStringLiteral("&Noter ma copie"));
    connect(handInButton, &QPushButton::clicked, this, &CopySheet::handedIn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hintLabel);
    layout->addWidget(m_boxArea, 1);
    layout->addWidget(handInButton, 0, Qt::AlignRight);
}

void CopySheet::setParts(const QStringList& titles)
{
    QLayout* layout = m_boxArea->layout();
    // A layout item does not own its widget, so both are deleted, the widget first because it is
    // reached through the item.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_boxes.clear();
    // Removes the red of an earlier refusal; the hint's text is left as it is.
    hintLabel->setStyleSheet(QString());
    QFont mono(QStringLiteral("Courier New"), 12);
    mono.setStyleHint(QFont::Monospace);
    for (const QString& title : titles) {
        auto* label = new QLabel(title);
        auto* box = new CopyBox;
        connect(box, &CopyBox::refused, this, [this](const QString& why) {
            hintLabel->setText(why);
            hintLabel->setStyleSheet(QStringLiteral("color:#c00000"));
        });
        box->setFont(mono);
        box->setTabChangesFocus(true);
        // Numbered before the box is appended, so the names run copie1, copie2 and so on.
        box->setObjectName(QStringLiteral("copie%1").arg(m_boxes.size() + 1));
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box);
        m_boxes << box;
    }
}

QStringList CopySheet::copies() const
{
    QStringList out;
    for (const QPlainTextEdit* box : m_boxes)
        out << box->toPlainText();
    return out;
}
