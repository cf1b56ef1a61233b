// The main window's mailings: the publish command's e-mail step, proof copies and cards.

#include "main/shell/frmBrevant.h"

void frmBrevant::PublishIt(bool p_bPreview)
{
    Q_UNUSED(p_bPreview);
}
