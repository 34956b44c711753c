#pragma once

#include "ui/common/mainpf.h"

#include <QList>
#include <QWidget>

class QCheckBox;

namespace ui {

// The three interference switches of the exercise panel (QRM1–QRM3): each
// starts and stops its interference with the exercise. It owns them; the
// playback reads and follows them through this class.
class InterferenceBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCount = 3;

    explicit InterferenceBox(QWidget* parent = nullptr);
    // A box made for the window and put in its options column.
    static InterferenceBox* addTo(MainPF& window);

    // Every control with its documented name, for the window's name list.
    QList<MainPF::NamedControl> namedControls();

    // Whether interference `which` (0 to 2) plays with the exercise.
    bool isChosen(int which) const;
    // The switches in the exercise panel's colours.
    void paint(const QColor& background, const QColor& text);

Q_SIGNALS:
    // A switch changed, by the learner or by the settings load.
    void toggled(int which, bool on);

private:
    QCheckBox* m_switches[kCount];
};

} // namespace ui
