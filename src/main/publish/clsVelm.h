#pragma once

#include <QObject>
#include <QString>

// The client of the online delivery service. Making one only sets its own starting values: no
// connection and no file. It reports how a post goes (Progress) and the service's answer
// (Response).
class clsVelm : public QObject
{
    Q_OBJECT

public:
    explicit clsVelm(QObject *parent = nullptr);

Q_SIGNALS:
    void Progress(int percent);
    void Response(const QString &text);
};
