#pragma once

#include "main/shell/SimpleForm.h"

// "Response": the delivery service's answer, shown read-only.
class frmResponse : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmResponse(QWidget *parent = nullptr);

    QString Response;
};
