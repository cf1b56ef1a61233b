#pragma once

#include "main/shell/SimpleForm.h"

// The list of mailing lists, with the way to each list's settings.
class frmMLList : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmMLList(QWidget *parent = nullptr);
};
