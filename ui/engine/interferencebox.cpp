/*
 * Builds a row of three checkboxes that report each change as an index from 0 to 2 with the new
 * state, and tells by the same index whether a box is ticked.
 */
#include "ui/engine/interferencebox.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace ui {

InterferenceBox::InterferenceBox(QWidget* parent) : QWidget(parent)
{
    auto* qrmRow = new QHBoxLayout(this);
    qrmRow->setContentsMargins(0, 0, 0, 0);
    const QString qrmTip = QStringLiteral("Démare/arrete le qrm automatiquement en début d'exercice");
    for (int i = 0; i < kCount; ++i) {
        auto* q = new QCheckBox(QStringLiteral("QRM%1").arg(i + 1));
        q->setObjectName(QStringLiteral("Q%1").arg(i + 1));
        q->setToolTip(qrmTip);
        qrmRow->addWidget(q);
        // The index is captured by value, because the loop variable no longer exists when the box
        // is toggled.
        connect(q, &QCheckBox::toggled, this, [this, i](bool on) { Q_EMIT toggled(i, on); });
        m_switches[i] = q;
    }
}

InterferenceBox* InterferenceBox::addTo(MainPF& window)
{
    auto* box = new InterferenceBox;
    window.setInterferenceBox(box, box, box->namedControls());
    return box;
}

QList<MainPF::NamedControl> InterferenceBox::namedControls()
{
    QList<MainPF::NamedControl> names;
    // These names must match the object names given in the constructor, since findChild looks the
    // boxes up by them.
    for (const char* name : {"Q1", "Q2", "Q3"})
        names.append({name, findChild<QCheckBox*>(QString::fromLatin1(name)), &QCheckBox::staticMetaObject});
    return names;
}

bool InterferenceBox::isChosen(int which) const
{
    return m_switches[which]->isChecked();
}

void InterferenceBox::paint(const QColor& background, const QColor& text)
{
    for (QCheckBox* q : m_switches) {
        QPalette p = q->palette();
        p.setColor(QPalette::Window, background);
        p.setColor(QPalette::WindowText, text);
        q->setPalette(p);
    }
}

} // namespace ui
