#pragma once

#include "sending/analysis.h"
#include "sending/session.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class CodeTable;
class KeyingPort;
class QCheckBox;
class QChartView;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
struct Marking;

namespace engine {
class KeyLinePort;
class KeySound;
class SerialKeyReader;
} // namespace engine

namespace ui {

class KeyArea;

// "Exercices" → "Manipulation…": the learner keys with the keyboard, the
// mouse or a key or paddle on the serial port, hears the sidetone, sees the
// text decoded as it comes, and after each attempt its timing analysed and
// the text marked against a target.
class SendingWindow : public QWidget
{
    Q_OBJECT
public:
    // The stored choices, as their settings keep them.
    struct Choices
    {
        QString input = QStringLiteral("espace"); // espace, ctrl, souris, seriecle, seriepalettes
        QString mode = QStringLiteral("iambiqueb"); // iambiquea, iambiqueb, simple
        QString port = QStringLiteral("1");
        QString keyLine = QStringLiteral("cts");
        QString dotLine = QStringLiteral("dsr");
        QString dashLine = QStringLiteral("cts");
        bool transmitter = false;
    };

    // What an attempt gave, once finished.
    struct Result
    {
        QString target;
        QString keyed;
        sending::TimingAnalysis analysis;
    };

    SendingWindow(const CodeTable& table, engine::KeySound& sound, engine::KeyLinePort& port,
                  KeyingPort& transmitter, QWidget* parent = nullptr);
    ~SendingWindow() override;

    void setChoices(const Choices& choices);
    Choices choices() const;
    // The learner's tone and volume, and speed for the keyer (words per minute).
    void setSound(double frequency, double volume, double wpm);
    void setTarget(const QString& text);
    QString target() const;
    // What has been decoded of the attempt under way.
    QString keyedText() const;
    // Said under the controls (what went wrong, what was recorded).
    void say(const QString& message);
    QString lastMessage() const;

    // Ends the attempt under way: analysis, marking, a new attempt ready.
    void finishAttempt();

Q_SIGNALS:
    void choicesChanged();
    void exerciseTextRequested();
    void newTextRequested();
    void attemptFinished(const SendingWindow::Result& result, const Marking& marking);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double now() const;
    void newSession();
    void configureSession();
    void applyInput();
    void startInput();
    void stopInput();
    void onLine(sending::KeyLine line, bool down);
    void onKey(bool down);
    void schedule();
    void tick();
    void showAnalysis(const Result& result, const Marking& marking);
    void showChart(const sending::TimingAnalysis& analysis);
    bool serialInput() const;
    sending::SendingSession::Input sessionInput() const;

    const CodeTable& m_table;
    engine::KeySound& m_sound;
    engine::KeyLinePort& m_linePort;
    KeyingPort& m_transmitter;
    std::unique_ptr<sending::SendingSession> m_session;
    std::unique_ptr<engine::SerialKeyReader> m_reader;
    QElapsedTimer m_clock;
    QTimer m_tick;
    double m_wpm = 12;
    bool m_repeatSaid = false;
    bool m_transmitterFailed = false;

    QComboBox* m_input;
    QComboBox* m_mode;
    QComboBox* m_port;
    QComboBox* m_keyLine;
    QComboBox* m_dotLine;
    QComboBox* m_dashLine;
    QCheckBox* m_transmitterCheck;
    KeyArea* m_keyArea;
    QPlainTextEdit* m_decoded;
    QPlainTextEdit* m_target;
    QPushButton* m_exerciseText;
    QPushButton* m_newText;
    QPushButton* m_finish;
    QLabel* m_message;
    QTextBrowser* m_analysis;
    QTextBrowser* m_marking;
    QChartView* m_chart;
};

// The analysis as text, in French, for the window and its readers.
QString analysisText(const sending::TimingAnalysis& analysis);

} // namespace ui
