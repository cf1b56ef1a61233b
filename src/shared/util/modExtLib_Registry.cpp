#include "shared/util/modExtLib_Registry.h"

namespace modExtLib {

namespace {

QVariant readValue(Registry::Root root, const QString &key, const QString &valueName)
{
    QVariant value;
    if (QueryRegValue(root, key, valueName, value) == Registry::NotFound)
        return QVariant();
    return value;
}

}

QVariant ReadRegValue(const QString &key, const QString &valueName)
{
    return readValue(Registry::Root::CurrentUser, key, valueName);
}

QVariant ReadUserRegValue(const QString &key, const QString &valueName)
{
    return readValue(Registry::Root::CurrentUser, key, valueName);
}

QVariant ReadClassesRegValue(const QString &key, const QString &valueName)
{
    return readValue(Registry::Root::ClassesRoot, key, valueName);
}

QVariant ReadMachineRegValue(const QString &key, const QString &valueName)
{
    return readValue(Registry::Root::LocalMachine, key, valueName);
}

qint32 QueryRegValue(Registry::Root root, const QString &key, const QString &valueName, QVariant &value)
{
    return Registry::query(root, key, valueName, value);
}

void WriteRegValue(const QString &key, const QString &valueName, const QVariant &value, qint32 type)
{
    SetRegValue(Registry::Root::CurrentUser, key, valueName, type, value);
}

void WriteMachineRegValue(const QString &key, const QString &valueName, const QVariant &value, qint32 type)
{
    SetRegValue(Registry::Root::LocalMachine, key, valueName, type, value);
}

qint32 SetRegValue(Registry::Root root, const QString &key, const QString &valueName, qint32 type,
                   const QVariant &value)
{
    if (type != Registry::String && type != Registry::DWord)
        return Registry::Success;
    Registry::write(root, key, valueName, value, type);
    return Registry::Success;
}

}
