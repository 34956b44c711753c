#pragma once

#include <QProcess>
#include <QString>

// A folder made immutable (chattr +i) while the object lives, so that even
// root cannot write in it; made() is false where that is refused.
class ImmutableFolder
{
public:
    explicit ImmutableFolder(const QString& folder)
        : m_folder(folder), m_made(QProcess::execute("chattr", {"+i", folder}) == 0)
    {
    }
    ~ImmutableFolder()
    {
        if (m_made)
            QProcess::execute("chattr", {"-i", m_folder});
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool made() const { return m_made; }

private:
    QString m_folder;
    bool m_made;
};
