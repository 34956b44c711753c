#pragma once

#include "engine/keyingport.h"
#include "ui/common/dialogs.h"

// A keying port that is never there.
class NoPort : public KeyingPort
{
public:
    void setPort(const QString& p) override { name = p; }
    QString port() const override { return name; }
    bool open(QString*) override { return false; }
    void close() override {}
    bool isOpen() const override { return false; }
    QString name;
};

// A measured run asks nothing; any message box stops it with its text.
class NoDialogs : public Dialogs
{
public:
    void message(const QString& text, const QString&) override { qFatal("%s", qPrintable(text)); }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
    bool question(const QString&, const QString&) override { return false; }
    std::optional<QString> openFile(const QString&, const QString&) override
    {
        return std::nullopt;
    }
};
