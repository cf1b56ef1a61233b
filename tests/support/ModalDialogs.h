#pragma once

#include <QString>

#include <functional>
#include <vector>

class QDialog;

// Acts on the next modal dialog as soon as it is up, so that no test waits on a modal loop: the
// dialog goes to `act`, or is closed with Cancel when there is no act. `record`, when given,
// gets the dialog's name first. With `skipWorked`, a dialog already acted on and left open is
// passed over, so that the one it opens is the next. Gives up after `tries` looks 10 ms apart.
void OnNextModal(std::function<void(QDialog *)> act = {}, int tries = 300, std::vector<QString> *record = nullptr,
                 bool skipWorked = false);
