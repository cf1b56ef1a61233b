#pragma once

// Named moments of a program's work where a test of what a crash leaves behind stops it: when
// the variable BREVANT_STOP_AT names the moment (one name, or several separated by commas), the
// program stops itself there (SIGSTOP), so that the test can kill it at exactly that moment and
// look at what it left. Without the variable nothing happens and nothing is read but the
// variable, once.
namespace StopPoint {

void reach(const char *name);

}
