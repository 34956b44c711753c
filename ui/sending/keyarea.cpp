/*
 * Turns Space, the two Ctrl keys or the left mouse button into key lines going down and up. The
 * event handlers map an event to a line, then go through set, which keeps a held flag per line and
 * emits lineChanged only when that flag changes. A new choice of keys and the loss of focus both
 * release what is held.
 */
#include "ui/sending/keyarea.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {

namespace {
// X11 key symbols of the two Ctrl keys, which Qt reports alike.
constexpr quint32 kLeftControl = 0xffe3;
constexpr quint32 kRightControl = 0xffe4;
} // namespace

KeyArea::KeyArea(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(60);
}

void KeyArea::setKeys(Keys keys)
{
    // Released under the old choice: once m_keys changes, lineOf no longer recognises the old
    // key's release.
    releaseAll();
    m_keys = keys;
}

void KeyArea::releaseAll()
{
    for (sending::KeyLine line : {sending::KeyLine::Straight, sending::KeyLine::Dot, sending::KeyLine::Dash})
        set(line, false);
}

void KeyArea::set(sending::KeyLine line, bool down)
{
    bool& held = m_down[int(line)];
    // A release without a press emits nothing, so releaseAll can go over the three lines blindly.
    if (held == down)
        return;
    held = down;
    Q_EMIT lineChanged(line, down);
}

bool KeyArea::lineOf(const QKeyEvent* event, sending::KeyLine* line) const
{
    if (m_keys == Keys::Space && event->key() == Qt::Key_Space) {
        *line = sending::KeyLine::Straight;
        return true;
    }
    if (m_keys == Keys::Controls && event->key() == Qt::Key_Control) {
        const quint32 sym = event->nativeVirtualKey();
        *line = sym == kRightControl ? sending::KeyLine::Dash : sending::KeyLine::Dot;
        // Another native symbol leaves Ctrl unhandled although the line is already written;
        // callers read it only on true.
        return sym == kLeftControl || sym == kRightControl;
    }
    return false;
}

bool KeyArea::event(QEvent* event)
{
    // Tab still moves the focus; Space and Ctrl never reach a shortcut here.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        sending::KeyLine line;
        if (lineOf(key, &line)) {
            // An accepted override makes Qt deliver the key as an ordinary press, which
            // keyPressEvent then takes.
            event->accept();
            return true;
        }
    }
    return QFrame::event(event);
}

void KeyArea::keyPressEvent(QKeyEvent* event)
{
    sending::KeyLine line;
    if (!lineOf(event, &line)) {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) {
        Q_EMIT repeatIgnored();
        return;
    }
    set(line, true);
}

void KeyArea::keyReleaseEvent(QKeyEvent* event)
{
    sending::KeyLine line;
    if (!lineOf(event, &line)) {
        QFrame::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // While a key repeats, Qt can send release and press pairs; only the real release lifts the
    // line.
    if (!event->isAutoRepeat())
        set(line, false);
}

void KeyArea::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (m_keys == Keys::Mouse && event->button() == Qt::LeftButton) {
        set(sending::KeyLine::Straight, true);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void KeyArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_keys == Keys::Mouse && event->button() == Qt::LeftButton) {
        set(sending::KeyLine::Straight, false);
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void KeyArea::focusOutEvent(QFocusEvent* event)
{
    // A key let go elsewhere never comes back here: the key must not stay down.
    releaseAll();
    QFrame::focusOutEvent(event);
}

} // namespace ui
