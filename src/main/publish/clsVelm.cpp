#include "main/publish/clsVelm.h"

clsVelm::clsVelm(QObject *parent)
    : QObject(parent)
{
}
