/*
 * Lets a learner enter the club server's address and login, and shows how the connection stands.
 * Values go in through setServer and come out through server; requestConnection checks them and
 * hands them on with connectRequested, so no connection is opened here. News comes back through
 * showStatus, while refusals and input errors share one problem label filled by setProblem and
 * askPassword.
 */
#include "ui/correction/clubserverwindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace correction;

namespace {

// Builds the field without a parent: the window becomes its owner when the form holding it is
// added to the window's layout.
QLineEdit* lineEdit(const char* name, const QString& accessible)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(accessible);
    return e;
}

QLabel* stateLabel(const char* name, const QString& accessible)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setAccessibleName(accessible);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Has to follow setTextInteractionFlags, which sets the focus policy to click focus for text
    // selectable by keyboard; set earlier, this policy would be overwritten and Tab would skip the
    // label.
    l->setFocusPolicy(Qt::TabFocus); // read by a screen reader from the keyboard
    return l;
}

} // namespace

ClubServerWindow::ClubServerWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("clubServerWindow"));
    setWindowTitle(QStringLiteral("Serveur du club"));
    m_host = lineEdit("clubhote", QStringLiteral("Hôte du serveur du club"));
    m_host->setAccessibleDescription(QStringLiteral(
        "Nom ou adresse du serveur PostgreSQL, ou dossier de son socket. Vide : pas de serveur "
        "de club, l'historique reste sur cet ordinateur."));
    m_port = new QSpinBox;
    m_port->setObjectName(QStringLiteral("clubport"));
    m_port->setAccessibleName(QStringLiteral("Port du serveur du club"));
    // Port 0 is excluded, and setValue clamps to these bounds, so a stored port of 0 would show as
    // 1. 5432 is PostgreSQL's usual port.
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    m_database = lineEdit("clubbase", QStringLiteral("Base du club"));
    m_learner = lineEdit("clubapprenant", QStringLiteral("Nom d'apprenant sur le serveur"));
    m_learner->setAccessibleDescription(
        QStringLiteral("Le rôle PostgreSQL que l'administrateur du club a créé "
                       "pour vous."));
    m_password = lineEdit("clubmotdepasse", QStringLiteral("Mot de passe du serveur du club"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleDescription(
        QStringLiteral("Jamais enregistré : gardé en mémoire jusqu'à la fin du "
                       "programme."));
    m_connection =
        stateLabel("clubconnexion", QStringLiteral("État de la connexion au serveur du club"));
    m_waiting = stateLabel("clubattente", QStringLiteral("Copies en attente d'envoi"));
    m_problem = stateLabel("clubprobleme", QStringLiteral("Problème"));
    m_problem->hide();
    m_connect = new QPushButton(QStringLiteral("&Se connecter"));
    m_connect->setObjectName(QStringLiteral("clubconnecter"));
    m_connect->setAccessibleName(QStringLiteral("Enregistrer et se connecter au serveur du club"));
    m_connect->setDefault(true);
    m_send = new QPushButton(QStringLiteral("&Envoyer maintenant"));
    m_send->setObjectName(QStringLiteral("clubenvoyer"));
    m_send->setAccessibleName(QStringLiteral("Envoyer maintenant les copies en attente"));
    m_close = new QPushButton(QStringLiteral("&Fermer"));
    m_close->setObjectName(QStringLiteral("clubfermer"));
    m_close->setAccessibleName(QStringLiteral("Fermer la fenêtre du serveur du club"));

    auto* form = new QFormLayout;
    // The buddy makes the caption's underlined letter move the focus to its field. The letters H,
    // O, B, N and P are distinct from each other and from S, E and F on the buttons; a new caption
    // needs a free one.
    auto row = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("&Hôte ou dossier du socket :"), m_host);
    row(QStringLiteral("P&ort :"), m_port);
    row(QStringLiteral("&Base :"), m_database);
    row(QStringLiteral("&Nom d'apprenant :"), m_learner);
    row(QStringLiteral("Mot de &passe :"), m_password);
    auto* hint = new QLabel(QStringLiteral("Le mot de passe n'est jamais enregistré par Tavelin : "
                                           "il est gardé en mémoire jusqu'à la fin du "
                                           "programme. Laissez-le vide s'il est dans votre fichier "
                                           "~/.pgpass. Laissez l'hôte vide pour garder "
                                           "l'historique sur cet ordinateur seulement."));
    hint->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_connect);
    buttons->addWidget(m_send);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(m_problem);
    layout->addWidget(m_connection);
    layout->addWidget(m_waiting);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(m_connect, &QPushButton::clicked, this, &ClubServerWindow::requestConnection);
    // The window is a plain QWidget, without a dialog's handling of Enter, so Enter in the
    // password field is wired to the same check as the button.
    connect(m_password, &QLineEdit::returnPressed, this, &ClubServerWindow::requestConnection);
    connect(m_send, &QPushButton::clicked, this, &ClubServerWindow::sendRequested);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

// Fills the fields without checking them or asking for a connection; the problem label is left as
// it was.
void ClubServerWindow::setServer(const ClubServer& server)
{
    m_host->setText(server.host);
    m_port->setValue(server.port);
    m_database->setText(server.database);
    m_learner->setText(server.learner);
    m_password->setText(server.password);
}

// Host and database are trimmed, so a host made of spaces counts as no server. The learner's name
// and the password are returned exactly as typed, because a space there may be part of the value
// or has to be judged by roleNameProblem.
ClubServer ClubServerWindow::server() const
{
    ClubServer s;
    s.host = m_host->text().trimmed();
    s.port = m_port->value();
    s.database = m_database->text().trimmed();
    s.learner = m_learner->text();
    s.password = m_password->text();
    return s;
}

// An empty host is a valid choice, meaning no server: the other fields then go unchecked and the
// request is still emitted. Otherwise the first problem found stops the request and puts the focus
// on the field to correct.
void ClubServerWindow::requestConnection()
{
    const ClubServer s = server();
    if (!s.host.isEmpty()) {
        if (s.database.isEmpty()) {
            setProblem(QStringLiteral("Il faut la base du club."));
            m_database->setFocus();
            return;
        }
        const QString problem = roleNameProblem(s.learner);
        if (!problem.isEmpty()) {
            setProblem(problem);
            m_learner->setFocus();
            return;
        }
    }
    // Cleared before the signal: a slot called directly may set a new problem, which clearing
    // afterwards would erase.
    setProblem({});
    Q_EMIT connectRequested(s);
}

void ClubServerWindow::showStatus(const ClubStatus& status)
{
    m_connection->setText(statusText(status));
    // Qualified because the member waitingText() hides the function of the same name in the
    // namespace.
    m_waiting->setText(correction::waitingText(status.waiting));
    // Sending needs both a configured server and something queued: 3 copies waiting without a
    // server leave the button disabled.
    m_send->setEnabled(status.configured && status.waiting > 0);
}

// The label is visible exactly when it has text, so an empty problem takes no room in the layout.
void ClubServerWindow::setProblem(const QString& text)
{
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
}

// Drops the refused password but keeps the other fields, so typing a new one and pressing Enter
// repeats the request with the same server.
void ClubServerWindow::askPassword(const QString& why)
{
    setProblem(
        QStringLiteral("Connexion refusée : %1. Tapez votre mot de passe, puis « Se connecter ».")
            .arg(why));
    m_password->clear();
    m_password->setFocus();
}

QString ClubServerWindow::connectionText() const
{
    return m_connection->text();
}

QString ClubServerWindow::waitingText() const
{
    return m_waiting->text();
}

QString ClubServerWindow::problemText() const
{
    return m_problem->text();
}
