#pragma once

#include "main/shell/SimpleForm.h"

// A list of simple items of one kind ("Author"), added, renamed and removed here.
class frmList : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmList(const QString &item, QWidget *parent = nullptr);

    QString Item() const { return m_sItem; }

private:
    QString m_sItem;
};
