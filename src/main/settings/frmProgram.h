#pragma once

#include "main/shell/SimpleForm.h"

// "Program Settings": the program's options and the way to the proxy settings. It loads and
// stores its own values; its caller only shows it.
class frmProgram : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmProgram(QWidget *parent = nullptr);
};
