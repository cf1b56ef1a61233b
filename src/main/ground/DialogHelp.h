#pragma once

#include <QString>

#include <functional>

// Where a dialog's Help button and its F1 key take the user: the help topic in the viewer, or a
// test's hook that records the topic instead.
namespace DialogHelp {

using Hook = std::function<void(const QString &topic)>;

// Opens the topic, or hands it to the hook when one is set.
void Show(const Hook &hook, const QString &topic);

}
