/*
 * Builds the About dialog entirely in its constructor: icon, title, version, notice texts and the
 * buttons, placed in one grid. OK closes the dialog, while the other button runs StartSysInfo,
 * which looks for a program on the PATH and starts it. The Dialogs reference serves only to report
 * that this was not possible.
 */
#include "ui/window/about.h"

#include "ui/common/dialogs.h"
#include "shell/notices.h"
#include "shell/sysinfo.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

AboutBox::AboutBox(Dialogs& dialogs, QWidget* parent) : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Closing deletes the box, so it has to be created with new, and a plain pointer to it dangles
    // once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QApplication::applicationName();
    setWindowTitle(QStringLiteral("À propos de ") + title);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    // The labels are created without a parent; adding them to the grid below makes the dialog
    // their owner.
    auto label = [](const QString& name, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(name);
        l->setWordWrap(true);
        return l;
    };
    lblTitle = label(QStringLiteral("lblTitle"), title);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = label(QStringLiteral("lblVersion"), QStringLiteral("Version 3.2.5"));
    lblDescription =
        label(QStringLiteral("lblDescription"), QString::fromUtf8(notices::Description));
    distributionLabel = label(QStringLiteral("Label1"), QString::fromUtf8(notices::Distribution));
    lblDisclaimer = label(QStringLiteral("lblDisclaimer"), QString::fromUtf8(notices::Disclaimer));
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdSysInfo = new QPushButton(QStringLiteral("&Infos système..."));
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));

    // The texts keep to the left of the buttons' column and wrap there.
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblDescription, 2, 1);
    grid->addWidget(distributionLabel, 3, 0, 1, 2);
    grid->addWidget(lblDisclaimer, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch(1);
    // The buttons take rows 3 and 4 of column 2, beside the two notices that span columns 0 and 1;
    // the stretch under them keeps them at the top.
    grid->addLayout(buttons, 3, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(460);
    setMaximumWidth(720);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &AboutBox::StartSysInfo);
}

void AboutBox::StartSysInfo()
{
    const QString program = findSysInfoProgram(qEnvironmentVariable("PATH"));
    // An empty path stops the test before anything is started, so a program not found and one that
    // fails to start give the same message. Once started, the program runs on its own and outlives
    // this application.
    if (program.isEmpty() || !QProcess::startDetached(program, {}))
        m_dialogs.message(
            QStringLiteral("Les informations système ne sont pas disponibles actuellement"));
}
