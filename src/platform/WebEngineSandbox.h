#pragma once

// The browser views' sandbox. The web engine refuses to start its sandbox for the root user
// and then ends the whole program the moment the first browser view loads, taking any unsaved
// work with it. Containers and freshly installed machines often run everything as root, so a
// program that shows browser views calls prepare() before it makes its QApplication: for root
// the engine is told to run without its sandbox (one warning line says so); for any other user
// the sandbox stays.
namespace WebEngineSandbox {

// The variable the engine reads when its first profile is made.
inline constexpr char kVariable[] = "QTWEBENGINE_DISABLE_SANDBOX";

// For the effective user of this process.
void prepare();

// For a user that is or is not root: true when this call switched the sandbox off.
bool prepareFor(bool root);

}
