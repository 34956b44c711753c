#pragma once

#include "sending/session.h"

#include <QFrame>

namespace ui {

// The place that takes the keyboard and the mouse as a key while it has the
// focus: Space held as a straight key, Left and Right Ctrl as the dot and dash
// paddles (what USB paddle adapters send), or the left mouse button as a
// straight key. The system's key repeat is left out.
class KeyArea : public QFrame
{
    Q_OBJECT
public:
    enum class Keys : quint8 { Space, Controls, Mouse, None };

    explicit KeyArea(QWidget* parent = nullptr);
    void setKeys(Keys keys);
    Keys keys() const { return m_keys; }
    // Lets go of whatever this area holds down.
    void releaseAll();

Q_SIGNALS:
    void lineChanged(sending::KeyLine line, bool down);
    void repeatIgnored();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool lineOf(const QKeyEvent* event, sending::KeyLine* line) const;
    void set(sending::KeyLine line, bool down);

    Keys m_keys = Keys::Space;
    bool m_down[3] = {false, false, false};
};

} // namespace ui
