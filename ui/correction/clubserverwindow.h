#pragma once

#include "correction/clubclient.h"
#include "correction/clubserver.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Paramètres → Serveur du club…": where the club keeps its shared history,
// the state of the connection (encrypted or not) and the attempts waiting
// to be sent. The password typed here is kept in memory only.
class ClubServerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ClubServerWindow(QWidget* parent = nullptr);

    void setServer(const correction::ClubServer& server);
    correction::ClubServer server() const; // as typed, with the password
    void showStatus(const correction::ClubStatus& status);
    // A French problem with what was typed, or a request such as the password; empty clears it.
    void setProblem(const QString& text);
    void askPassword(const QString& why);

    QString connectionText() const;
    QString waitingText() const;
    QString problemText() const;

Q_SIGNALS:
    void connectRequested(const correction::ClubServer& server);
    void sendRequested();

private:
    void requestConnection();

    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_learner;
    QLineEdit* m_password;
    QLabel* m_connection;
    QLabel* m_waiting;
    QLabel* m_problem;
    QPushButton* m_connect;
    QPushButton* m_send;
    QPushButton* m_close;
};
