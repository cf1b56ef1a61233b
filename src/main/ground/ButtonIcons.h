#pragma once

#include <QIcon>

// The pictures of the panes' New and Remove buttons, drawn in full colour so that an enabled
// button never looks like a disabled one; the disabled state is the style's greyed copy.
namespace ButtonIcons {

// A page with a green plus: adds a new item.
QIcon New();
// A red cross: removes or deletes the selected item.
QIcon Remove();

}
