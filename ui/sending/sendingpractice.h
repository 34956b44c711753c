#pragma once

#include "ui/sending/sendingwindow.h"

#include <QObject>
#include <QPointer>

#include <memory>

class MainPF;
class QAction;
struct Marking;

namespace engine {
class KeyLinePort;
class KeySound;
} // namespace engine

namespace ui {

// The sending practice on the main window: its entry in "Exercices", its
// window with the learner's tone, volume and speed, the choices kept per
// user, and each attempt recorded in the history.
class SendingPractice : public QObject
{
    Q_OBJECT
public:
    // The sound and the port are the real ones in the program, fakes in tests.
    SendingPractice(MainPF& window, engine::KeySound* sound, std::unique_ptr<engine::KeyLinePort> port);
    ~SendingPractice() override;

    QAction* entry;

    void open();
    // The open window, or null.
    SendingWindow* window() const { return m_window; }

private:
    SendingWindow::Choices storedChoices() const;
    void storeChoices();
    void record(const SendingWindow::Result& result, const Marking& marking);

    MainPF& m_main;
    engine::KeySound* m_sound;
    std::unique_ptr<engine::KeyLinePort> m_port;
    QPointer<SendingWindow> m_window;
};

} // namespace ui
